#include "store/blob_store.hpp"

namespace quorvel::service::store {

void insertBlob(Connection& db, const BlobRecord& b) {
  db.prepare(
        "INSERT INTO blobs (id, mailbox_id, filename, content_type, size, data, created_at) "
        "VALUES (?,?,?,?,?,?,?)")
      .bind(b.id, b.mailboxId, b.filename, b.contentType, b.size,
            Blob{b.data.data(), b.data.size()}, b.createdAt)
      .run();
}

std::optional<BlobRecord> findBlob(Connection& db, const std::string& mailboxId,
                                   const std::string& id) {
  auto statement = db.prepare(
      "SELECT id, mailbox_id, filename, content_type, size, data, created_at FROM blobs "
      "WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return BlobRecord{statement.textAt(0), statement.textAt(1),  statement.textAt(2),
                    statement.textAt(3), statement.int64At(4), statement.blobAt(5),
                    statement.int64At(6)};
}

void deleteBlobsBefore(Connection& db, std::int64_t cutoff) {
  db.prepare("DELETE FROM blobs WHERE created_at < ?").bind(cutoff).run();
}

}  // namespace quorvel::service::store
