#include "store/block_store.hpp"

namespace quorvel::service::store {

namespace {

BlockRecord readBlock(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.textAt(3), s.int64At(4)};
}

}  // namespace

std::vector<BlockRecord> listBlocks(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(
      "SELECT id, mailbox_id, block_type, value, created_at FROM blocked_senders "
      "WHERE mailbox_id = ? ORDER BY created_at, id");
  statement.bind(mailboxId);
  std::vector<BlockRecord> out;
  while (statement.step()) out.push_back(readBlock(statement));
  return out;
}

std::optional<BlockRecord> findBlock(Connection& db, const std::string& id) {
  auto statement = db.prepare(
      "SELECT id, mailbox_id, block_type, value, created_at FROM blocked_senders WHERE id = ?");
  statement.bind(id);
  if (!statement.step()) return std::nullopt;
  return readBlock(statement);
}

bool blockExists(Connection& db, const std::string& mailboxId, const std::string& blockType,
                 const std::string& value) {
  auto statement = db.prepare(
      "SELECT 1 FROM blocked_senders WHERE mailbox_id = ? AND block_type = ? AND value = ?");
  statement.bind(mailboxId, blockType, value);
  return statement.step();
}

void insertBlock(Connection& db, const BlockRecord& b) {
  db.prepare(
        "INSERT INTO blocked_senders (id, mailbox_id, block_type, value, created_at) "
        "VALUES (?,?,?,?,?)")
      .bind(b.id, b.mailboxId, b.blockType, b.value, b.createdAt)
      .run();
}

void deleteBlock(Connection& db, const std::string& id) {
  db.prepare("DELETE FROM blocked_senders WHERE id = ?").bind(id).run();
}

}  // namespace quorvel::service::store
