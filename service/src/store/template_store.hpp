#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// A reusable message saved on the service.
struct TemplateRecord {
  std::string id;
  std::string mailboxId;
  std::string name;
  std::string subject;
  std::string html;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

std::vector<TemplateRecord> listTemplates(Connection& db, const std::string& mailboxId);
std::optional<TemplateRecord> findTemplate(Connection& db, const std::string& mailboxId,
                                           const std::string& id);
void insertTemplate(Connection& db, const TemplateRecord& record);
void updateTemplate(Connection& db, const TemplateRecord& record);
void deleteTemplate(Connection& db, const std::string& mailboxId, const std::string& id);

}  // namespace quorvel::service::store
