#include "store/folder_store.hpp"

#include "common/text.hpp"

namespace quorvel::service::store {

std::vector<std::string> listCustomFolders(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare("SELECT path FROM folders WHERE mailbox_id = ? ORDER BY path");
  statement.bind(mailboxId);
  std::vector<std::string> paths;
  while (statement.step()) paths.push_back(statement.textAt(0));
  return paths;
}

bool customFolderExists(Connection& db, const std::string& mailboxId, const std::string& path) {
  auto statement = db.prepare("SELECT 1 FROM folders WHERE mailbox_id = ? AND path = ?");
  statement.bind(mailboxId, path);
  return statement.step();
}

void insertCustomFolder(Connection& db, const std::string& mailboxId, const std::string& path,
                        std::int64_t at) {
  db.prepare("INSERT OR IGNORE INTO folders (mailbox_id, path, created_at) VALUES (?, ?, ?)")
      .bind(mailboxId, path, at)
      .run();
}

void renameCustomFolder(Connection& db, const std::string& mailboxId, const std::string& from,
                        const std::string& to) {
  std::string childPattern = text::escapeLike(from) + "/%";
  auto offset = static_cast<std::int64_t>(from.size()) + 1;
  db.prepare(
        "UPDATE folders SET path = ? || substr(path, ?) WHERE mailbox_id = ? AND "
        "(path = ? OR path LIKE ? ESCAPE '\\')")
      .bind(to, offset, mailboxId, from, childPattern)
      .run();
  db.prepare(
        "UPDATE messages SET folder = ? || substr(folder, ?) WHERE mailbox_id = ? AND "
        "(folder = ? COLLATE NOCASE OR folder LIKE ? ESCAPE '\\')")
      .bind(to, offset, mailboxId, from, childPattern)
      .run();
}

void deleteCustomFolder(Connection& db, const std::string& mailboxId, const std::string& path) {
  db.prepare("DELETE FROM folders WHERE mailbox_id = ? AND (path = ? OR path LIKE ? ESCAPE '\\')")
      .bind(mailboxId, path, text::escapeLike(path) + "/%")
      .run();
}

}  // namespace quorvel::service::store
