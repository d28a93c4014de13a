#include "store/seed_marks.hpp"

namespace quorvel::service::store {

bool markSeeded(Connection& db, const std::string& mailboxId, const std::string& kind) {
  db.prepare("INSERT OR IGNORE INTO demo_seeds (mailbox_id, kind) VALUES (?, ?)")
      .bind(mailboxId, kind)
      .run();
  return db.changes() > 0;
}

}  // namespace quorvel::service::store
