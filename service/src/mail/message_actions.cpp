#include "mail/message_actions.hpp"

#include "common/api_error.hpp"
#include "mail/folder_names.hpp"
#include "mail/label_slug.hpp"
#include "mail/message_json.hpp"
#include "mail/message_lookup.hpp"
#include "store/change_log.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::int64_t kTrashRetentionSeconds = 30 * 24 * 3600;

void recordUpdate(store::Connection& db, const std::string& mailboxId, const std::string& id,
                  std::int64_t now) {
  store::recordChange(db, mailboxId, id, store::ChangeKind::Updated, now);
}

}  // namespace

MessageActions::MessageActions(store::Database& db, ServiceClock& clock, MailOptions options)
    : db_(db), clock_(clock), options_(options) {}

std::string MessageActions::changeFlags(store::Connection& db, const std::string& mailboxId,
                                        const store::MessageRow& row,
                                        const store::MessageFlags& flags, std::int64_t now) {
  std::string before = wireId(row, options_);
  std::string after = wireId(row.uid, flags, options_);
  store::updateFlags(db, row.rowId, flags);
  if (before == after) {
    recordUpdate(db, mailboxId, after, now);
  } else {
    store::recordChange(db, mailboxId, before, store::ChangeKind::Destroyed, now);
    store::recordChange(db, mailboxId, after, store::ChangeKind::Created, now);
  }
  return after;
}

nlohmann::json MessageActions::flagAnswer(const std::string& requestedId,
                                          const std::string& newId) const {
  nlohmann::json answer = nlohmann::json::object();
  if (options_.renameOnFlagChange || newId != requestedId) answer["newFilename"] = newId;
  return answer;
}

nlohmann::json MessageActions::setRead(const std::string& mailboxId, const std::string& id,
                                       bool read) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (row.flags.seen == read) return flagAnswer(id, wireId(row, options_));
    auto flags = row.flags;
    flags.seen = read;
    return flagAnswer(id, changeFlags(db, mailboxId, row, flags, clock_.nowSeconds()));
  });
}

nlohmann::json MessageActions::setStarred(const std::string& mailboxId, const std::string& id,
                                          bool starred) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (!starred && row.starVariant) store::updateStarVariant(db, row.rowId, std::nullopt);
    if (row.flags.flagged == starred) return flagAnswer(id, wireId(row, options_));
    auto flags = row.flags;
    flags.flagged = starred;
    return flagAnswer(id, changeFlags(db, mailboxId, row, flags, clock_.nowSeconds()));
  });
}

nlohmann::json MessageActions::setStarVariant(const std::string& mailboxId, const std::string& id,
                                              const std::optional<std::string>& variant) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    std::int64_t now = clock_.nowSeconds();
    store::updateStarVariant(db, row.rowId, variant);
    auto flags = row.flags;
    flags.flagged = variant.has_value();
    if (flags.flagged == row.flags.flagged) {
      recordUpdate(db, mailboxId, wireId(row, options_), now);
      return flagAnswer(id, wireId(row, options_));
    }
    return flagAnswer(id, changeFlags(db, mailboxId, row, flags, now));
  });
}

void MessageActions::place(store::Connection& db, const std::string& mailboxId,
                           const store::MessageRow& row, const std::string& folder,
                           std::optional<std::int64_t> snoozeUntil, std::int64_t now) {
  std::optional<std::int64_t> trashedAt;
  if (folder == kTrash) trashedAt = row.folder == kTrash && row.trashedAt ? row.trashedAt : now;
  store::updatePlacement(db, row.rowId, folder, trashedAt, snoozeUntil);
  recordUpdate(db, mailboxId, wireId(row, options_), now);
}

nlohmann::json MessageActions::move(const std::string& mailboxId, const std::string& id,
                                    const std::string& targetFolder) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    auto target = resolveFolder(db, mailboxId, targetFolder);
    if (target.kind != FolderTarget::Kind::Stored || target.folder == kSnoozed) {
      throw badRequest("Messages cannot be moved to " + targetFolder);
    }
    place(db, mailboxId, row, target.folder, std::nullopt, clock_.nowSeconds());
    return nlohmann::json{{"folder", target.folder}, {"filename", wireId(row, options_)}};
  });
}

MessageActions::Removal MessageActions::remove(const std::string& mailboxId,
                                               const std::string& id) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    std::int64_t now = clock_.nowSeconds();
    if (row.folder == kTrash || row.folder == kJunk) {
      store::deleteMessage(db, row.rowId);
      store::recordChange(db, mailboxId, wireId(row, options_), store::ChangeKind::Destroyed, now);
      return Removal{true, "Message deleted"};
    }
    place(db, mailboxId, row, kTrash, std::nullopt, now);
    return Removal{false, "Message moved to Trash"};
  });
}

void MessageActions::applyLabel(const std::string& mailboxId, const std::string& id,
                                const std::string& slug) {
  if (!isValidLabelSlug(slug)) throw badRequest("Invalid label slug: " + slug);
  db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (store::addLabel(db, row.rowId, slug)) {
      recordUpdate(db, mailboxId, wireId(row, options_), clock_.nowSeconds());
    }
  });
}

void MessageActions::removeLabel(const std::string& mailboxId, const std::string& id,
                                 const std::string& slug) {
  db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (store::removeLabel(db, row.rowId, slug)) {
      recordUpdate(db, mailboxId, wireId(row, options_), clock_.nowSeconds());
    }
  });
}

nlohmann::json MessageActions::snooze(const std::string& mailboxId, const std::string& id,
                                      std::int64_t wakeAt) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (row.folder == kTrash || row.folder == kJunk || row.folder == kDrafts) {
      throw badRequest("Messages in " + row.folder + " cannot be snoozed");
    }
    place(db, mailboxId, row, kSnoozed, wakeAt, clock_.nowSeconds());
    return nlohmann::json{{"filename", wireId(row, options_)}, {"folder", kSnoozed}};
  });
}

nlohmann::json MessageActions::unsnooze(const std::string& mailboxId, const std::string& id) {
  return db_.write([&](store::Connection& db) {
    auto row = requireMessage(db, mailboxId, id);
    if (row.folder != kSnoozed) throw conflict("Message is not snoozed");
    place(db, mailboxId, row, kInbox, std::nullopt, clock_.nowSeconds());
    return nlohmann::json{{"filename", wireId(row, options_)}, {"folder", kInbox}};
  });
}

int MessageActions::wakeSnoozed(std::int64_t now) {
  return db_.write([&](store::Connection& db) {
    int woken = 0;
    for (const auto& key : store::snoozedDue(db, now)) {
      auto row = store::findByRowId(db, key.rowId);
      if (!row) continue;
      std::string id = wireId(*row, options_);
      if (row->folder == kSnoozed) {
        store::updatePlacement(db, row->rowId, kInbox, std::nullopt, std::nullopt);
        recordUpdate(db, key.mailboxId, id, now);
        if (row->flags.seen) {
          auto flags = row->flags;
          flags.seen = false;
          changeFlags(db, key.mailboxId, *row, flags, now);
        }
      } else {
        // Moved away by hand while snoozed: forget the wake-up, leave it where it is.
        store::updatePlacement(db, row->rowId, row->folder, row->trashedAt, std::nullopt);
      }
      ++woken;
    }
    return woken;
  });
}

int MessageActions::purgeTrash(std::int64_t now) {
  return db_.write([&](store::Connection& db) {
    int purged = 0;
    for (const auto& key : store::trashedBefore(db, now - kTrashRetentionSeconds)) {
      auto row = store::findByRowId(db, key.rowId);
      if (!row) continue;
      store::deleteMessage(db, row->rowId);
      store::recordChange(db, key.mailboxId, wireId(*row, options_), store::ChangeKind::Destroyed,
                          now);
      ++purged;
    }
    return purged;
  });
}

}  // namespace quorvel::service::mail
