#include "store/label_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, slug, display_name, color_json, parent_slug, visibility, "
    "show_in_message_list, show_in_imap, sort_order, created_at";

LabelRecord readLabel(const Statement& s) {
  LabelRecord label;
  label.id = s.textAt(0);
  label.mailboxId = s.textAt(1);
  label.slug = s.textAt(2);
  label.displayName = s.textAt(3);
  label.colorJson = s.textAt(4);
  label.parentSlug = s.optTextAt(5);
  label.visibility = s.textAt(6);
  label.showInMessageList = s.boolAt(7);
  label.showInImap = s.boolAt(8);
  label.sortOrder = s.int64At(9);
  label.createdAt = s.int64At(10);
  return label;
}

}  // namespace

std::vector<LabelRecord> listLabels(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM labels WHERE mailbox_id = ? ORDER BY sort_order, created_at");
  statement.bind(mailboxId);
  std::vector<LabelRecord> labels;
  while (statement.step()) labels.push_back(readLabel(statement));
  return labels;
}

std::optional<LabelRecord> findLabel(Connection& db, const std::string& mailboxId,
                                     const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM labels WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return readLabel(statement);
}

std::optional<LabelRecord> findLabelBySlug(Connection& db, const std::string& mailboxId,
                                           const std::string& slug) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns +
                              " FROM labels WHERE mailbox_id = ? AND slug = ?");
  statement.bind(mailboxId, slug);
  if (!statement.step()) return std::nullopt;
  return readLabel(statement);
}

void insertLabel(Connection& db, const LabelRecord& l) {
  db.prepare(std::string("INSERT INTO labels (") + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)")
      .bind(l.id, l.mailboxId, l.slug, l.displayName, l.colorJson, l.parentSlug, l.visibility,
            l.showInMessageList, l.showInImap, l.sortOrder, l.createdAt)
      .run();
}

void updateLabel(Connection& db, const LabelRecord& l) {
  db.prepare(
        "UPDATE labels SET slug = ?, display_name = ?, color_json = ?, parent_slug = ?, "
        "visibility = ?, show_in_message_list = ?, show_in_imap = ?, sort_order = ? "
        "WHERE mailbox_id = ? AND id = ?")
      .bind(l.slug, l.displayName, l.colorJson, l.parentSlug, l.visibility, l.showInMessageList,
            l.showInImap, l.sortOrder, l.mailboxId, l.id)
      .run();
}

void deleteLabel(Connection& db, const std::string& mailboxId, const std::string& id) {
  db.prepare("DELETE FROM labels WHERE mailbox_id = ? AND id = ?").bind(mailboxId, id).run();
}

}  // namespace quorvel::service::store
