#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// A sender address or a whole domain whose mail goes to Junk.
struct BlockRecord {
  std::string id;
  std::string mailboxId;
  std::string blockType;  // "email" or "domain"
  std::string value;      // lower case
  std::int64_t createdAt = 0;
};

std::vector<BlockRecord> listBlocks(Connection& db, const std::string& mailboxId);
std::optional<BlockRecord> findBlock(Connection& db, const std::string& id);
bool blockExists(Connection& db, const std::string& mailboxId, const std::string& blockType,
                 const std::string& value);
void insertBlock(Connection& db, const BlockRecord& block);
void deleteBlock(Connection& db, const std::string& id);

}  // namespace quorvel::service::store
