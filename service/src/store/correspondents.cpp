#include "store/correspondents.hpp"

#include "common/text.hpp"

namespace quorvel::service::store {

std::vector<Correspondent> matchCorrespondents(Connection& db, const std::string& mailboxId,
                                               const std::string& query, int limit) {
  const std::string pattern = "%" + text::escapeLike(query) + "%";
  // The table is one row per address, so a scan of it stays small however
  // much mail the mailbox holds.
  auto statement = db.prepare(
      "SELECT address, name, last_seen FROM correspondents"
      " WHERE mailbox_id = ?1 AND (address LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\')"
      " ORDER BY last_seen DESC, address LIMIT ?3");
  statement.bind(mailboxId, pattern, static_cast<std::int64_t>(limit));
  std::vector<Correspondent> out;
  while (statement.step()) {
    out.push_back({statement.textAt(0), statement.textAt(1), statement.int64At(2)});
  }
  return out;
}

}  // namespace quorvel::service::store
