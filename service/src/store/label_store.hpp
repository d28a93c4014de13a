#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

struct LabelRecord {
  std::string id;
  std::string mailboxId;
  std::string slug;
  std::string displayName;
  std::string colorJson = R"({"bg":"#e2e8f0","fg":"#0f172a"})";
  std::optional<std::string> parentSlug;
  std::string visibility = "show";
  bool showInMessageList = true;
  bool showInImap = true;
  std::int64_t sortOrder = 0;
  std::int64_t createdAt = 0;
};

std::vector<LabelRecord> listLabels(Connection& db, const std::string& mailboxId);
std::optional<LabelRecord> findLabel(Connection& db, const std::string& mailboxId,
                                     const std::string& id);
std::optional<LabelRecord> findLabelBySlug(Connection& db, const std::string& mailboxId,
                                           const std::string& slug);
void insertLabel(Connection& db, const LabelRecord& label);
void updateLabel(Connection& db, const LabelRecord& label);
void deleteLabel(Connection& db, const std::string& mailboxId, const std::string& id);

}  // namespace quorvel::service::store
