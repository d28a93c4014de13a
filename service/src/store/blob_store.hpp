#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// An uploaded file waiting to be attached to a message.
struct BlobRecord {
  std::string id;
  std::string mailboxId;
  std::string filename;
  std::string contentType;
  std::int64_t size = 0;
  std::string data;
  std::int64_t createdAt = 0;
};

void insertBlob(Connection& db, const BlobRecord& blob);
std::optional<BlobRecord> findBlob(Connection& db, const std::string& mailboxId,
                                   const std::string& id);
void deleteBlobsBefore(Connection& db, std::int64_t cutoff);

}  // namespace quorvel::service::store
