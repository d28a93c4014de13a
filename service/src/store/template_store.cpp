#include "store/template_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kTemplateColumns =
    "id, mailbox_id, name, subject, html, created_at, updated_at";

TemplateRecord readTemplate(const Statement& s) {
  return {s.textAt(0), s.textAt(1),  s.textAt(2), s.textAt(3),
          s.textAt(4), s.int64At(5), s.int64At(6)};
}

}  // namespace

std::vector<TemplateRecord> listTemplates(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kTemplateColumns +
                              " FROM templates WHERE mailbox_id = ? ORDER BY created_at, id");
  statement.bind(mailboxId);
  std::vector<TemplateRecord> out;
  while (statement.step()) out.push_back(readTemplate(statement));
  return out;
}

std::optional<TemplateRecord> findTemplate(Connection& db, const std::string& mailboxId,
                                           const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kTemplateColumns +
                              " FROM templates WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return readTemplate(statement);
}

void insertTemplate(Connection& db, const TemplateRecord& t) {
  db.prepare(std::string("INSERT INTO templates (") + kTemplateColumns + ") VALUES (?,?,?,?,?,?,?)")
      .bind(t.id, t.mailboxId, t.name, t.subject, t.html, t.createdAt, t.updatedAt)
      .run();
}

void updateTemplate(Connection& db, const TemplateRecord& t) {
  db.prepare(
        "UPDATE templates SET name = ?, subject = ?, html = ?, updated_at = ? "
        "WHERE mailbox_id = ? AND id = ?")
      .bind(t.name, t.subject, t.html, t.updatedAt, t.mailboxId, t.id)
      .run();
}

void deleteTemplate(Connection& db, const std::string& mailboxId, const std::string& id) {
  db.prepare("DELETE FROM templates WHERE mailbox_id = ? AND id = ?").bind(mailboxId, id).run();
}

}  // namespace quorvel::service::store
