#include "store/correspondents.hpp"

#include "common/text.hpp"

namespace quorvel::service::store {

std::vector<Correspondent> matchCorrespondents(Connection& db, const std::string& mailboxId,
                                               const std::string& query, int limit) {
  const std::string pattern = "%" + text::escapeLike(query) + "%";
  // Received mail gives its sender; sent mail gives every recipient, and only
  // rows whose stored recipient text matches are unpacked. With MAX(), SQLite
  // takes each address's name from its most recent row.
  auto statement = db.prepare(
      "WITH sent AS ("
      "  SELECT to_json, cc_json, bcc_json, received_at FROM messages"
      "  WHERE mailbox_id = ?1 AND folder = 'Sent'"
      "    AND (recipients_text LIKE ?2 ESCAPE '\\' OR bcc_json LIKE ?2 ESCAPE '\\')"
      "), found AS ("
      "  SELECT from_addr AS addr, from_name AS name, received_at AS at FROM messages"
      "  WHERE mailbox_id = ?1 AND folder NOT IN ('Sent', 'Drafts', 'Junk', 'Trash')"
      "    AND (from_addr LIKE ?2 ESCAPE '\\' OR from_name LIKE ?2 ESCAPE '\\')"
      "  UNION ALL SELECT json_extract(r.value, '$.email'), json_extract(r.value, '$.name'),"
      "    s.received_at FROM sent s, json_each(s.to_json) r"
      "  UNION ALL SELECT json_extract(r.value, '$.email'), json_extract(r.value, '$.name'),"
      "    s.received_at FROM sent s, json_each(s.cc_json) r"
      "  UNION ALL SELECT json_extract(r.value, '$.email'), json_extract(r.value, '$.name'),"
      "    s.received_at FROM sent s, json_each(s.bcc_json) r"
      ")"
      "SELECT lower(addr) AS address, coalesce(name, '') AS name, MAX(at) AS last FROM found"
      " WHERE addr IS NOT NULL AND addr <> ''"
      "   AND (addr LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\')"
      " GROUP BY address ORDER BY last DESC, address LIMIT ?3");
  statement.bind(mailboxId, pattern, static_cast<std::int64_t>(limit));
  std::vector<Correspondent> out;
  while (statement.step()) {
    out.push_back({statement.textAt(0), statement.textAt(1), statement.int64At(2)});
  }
  return out;
}

}  // namespace quorvel::service::store
