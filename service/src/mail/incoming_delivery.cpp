#include "mail/incoming_delivery.hpp"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mail/folder_names.hpp"
#include "mail/label_slug.hpp"
#include "mail/sender_blocks.hpp"
#include "sieve/filter_rules.hpp"
#include "sieve/mailbox_rules.hpp"
#include "store/folder_store.hpp"
#include "store/label_store.hpp"

namespace quorvel::service::mail {

namespace {

struct Copy {
  store::MessageFlags flags;
  std::vector<std::string> labels;
};

void logKeptInInbox(const store::MailboxRecord& mailbox, const std::string& why) {
  std::cerr << "[sieve] mail for " << mailbox.address << " kept in the Inbox: " << why << "\n";
}

// The stored folder a script names, created when it asked for that; nothing
// when it cannot be used.
std::optional<std::string> targetFolder(store::Connection& db, const std::string& mailboxId,
                                        const std::string& name, bool create,
                                        std::int64_t now) {
  if (name.empty() || sieve::hasControlCharacter(name)) return std::nullopt;
  if (auto system = systemFolderFor(name)) {
    if (*system == kSnoozed) return std::nullopt;
    return system;
  }
  try {
    auto target = resolveFolder(db, mailboxId, name);
    if (target.kind != FolderTarget::Kind::Stored || target.folder == kSnoozed) return std::nullopt;
    return target.folder;
  } catch (const ApiError&) {
    // Not there yet.
  }
  if (!create || isReservedFolderName(name)) return std::nullopt;
  std::string path;
  for (const auto& part : text::split(name, '/')) {
    std::string trimmed = text::trim(part);
    if (trimmed.empty()) return std::nullopt;
    path += (path.empty() ? "" : "/") + trimmed;
    if (!store::customFolderExists(db, mailboxId, path)) {
      store::insertCustomFolder(db, mailboxId, path, now);
    }
  }
  return path;
}

std::string labelFor(store::Connection& db, const std::string& mailboxId,
                     const std::string& keyword, std::int64_t now) {
  std::string slug = isValidLabelSlug(keyword) ? keyword : labelSlugFromName(keyword);
  if (slug.empty()) return {};
  if (!store::findLabelBySlug(db, mailboxId, slug)) {
    store::LabelRecord label;
    label.id = newId("lbl");
    label.mailboxId = mailboxId;
    label.slug = slug;
    label.displayName = keyword;
    label.sortOrder = static_cast<std::int64_t>(store::listLabels(db, mailboxId).size());
    label.createdAt = now;
    store::insertLabel(db, label);
  }
  return slug;
}

void addFlag(store::Connection& db, const std::string& mailboxId, const std::string& flag,
             Copy& copy, std::int64_t now) {
  std::string lower = text::toLower(flag);
  if (lower == "\\seen") {
    copy.flags.seen = true;
  } else if (lower == "\\flagged") {
    copy.flags.flagged = true;
  } else if (lower == "\\answered") {
    copy.flags.answered = true;
  } else if (!lower.empty() && lower.front() != '\\') {
    std::string slug = labelFor(db, mailboxId, flag, now);
    if (!slug.empty() && std::find(copy.labels.begin(), copy.labels.end(), slug) == copy.labels.end()) {
      copy.labels.push_back(slug);
    }
  }
}

}  // namespace

IncomingDelivery::IncomingDelivery(sieve::SieveEngine& engine, MailOptions options)
    : engine_(engine), options_(options) {}

IncomingDelivery::Verdict IncomingDelivery::judge(const std::optional<std::string>& script,
                                                  const store::MailboxRecord& mailbox,
                                                  const std::string& raw) {
  Verdict verdict;
  if (!script) return verdict;
  try {
    verdict.run = engine_.evaluate(*script, raw, mailbox.address);
  } catch (const std::exception& failure) {
    logKeptInInbox(mailbox, failure.what());
  }
  return verdict;
}

std::vector<StoredMessage> IncomingDelivery::deliver(store::Connection& db,
                                                     const store::MailboxRecord& mailbox,
                                                     const std::string& raw,
                                                     const mime::ParsedMessage& parsed,
                                                     std::int64_t now) {
  std::string sender = parsed.from.empty() ? std::string() : parsed.from.front().email;
  Verdict verdict;
  verdict.blocked = isBlockedSender(db, mailbox.id, sender);
  if (!verdict.blocked) {
    verdict = judge(sieve::MailboxRules::activeScript(db, mailbox.id), mailbox, raw);
  }
  return carryOut(db, mailbox, raw, parsed, verdict, now);
}

std::vector<StoredMessage> IncomingDelivery::deliver(store::Database& database,
                                                     const store::MailboxRecord& mailbox,
                                                     const std::string& raw,
                                                     const mime::ParsedMessage& parsed,
                                                     const ServiceClock& clock) {
  std::string sender = parsed.from.empty() ? std::string() : parsed.from.front().email;
  auto [blocked, script] = database.read([&](store::Connection& db) {
    bool isBlocked = isBlockedSender(db, mailbox.id, sender);
    return std::make_pair(isBlocked, isBlocked ? std::nullopt
                                               : sieve::MailboxRules::activeScript(db, mailbox.id));
  });
  Verdict verdict;
  verdict.blocked = blocked;
  if (!blocked) verdict = judge(script, mailbox, raw);
  return database.write([&](store::Connection& db) {
    return carryOut(db, mailbox, raw, parsed, verdict, clock.nowSeconds());
  });
}

std::vector<StoredMessage> IncomingDelivery::carryOut(store::Connection& db,
                                                      const store::MailboxRecord& mailbox,
                                                      const std::string& raw,
                                                      const mime::ParsedMessage& parsed,
                                                      const Verdict& verdict, std::int64_t now) {
  auto keep = [&](const std::string& folder, const Copy& copy) {
    Placement placement;
    placement.folder = folder;
    placement.flags = copy.flags;
    placement.labels = copy.labels;
    placement.receivedAt = now;
    if (folder == kTrash) placement.trashedAt = now;
    // New mail of a conversation the user muted goes past the Inbox.
    fileMutedConversation(db, mailbox.id, parsed, placement);
    return storeParsedMessage(db, mailbox.id, raw, parsed, placement, now, options_);
  };
  if (verdict.blocked) return {keep(kJunk, {})};
  if (!verdict.run) return {keep(kInbox, {})};
  const sieve::DryRun& run = *verdict.run;

  // One copy per folder, whatever number of rules filed into it.
  std::vector<std::string> order;
  std::map<std::string, Copy> copies;
  for (const auto& action : run.stores) {
    auto folder = targetFolder(db, mailbox.id, action.folder, action.create, now);
    if (!folder) {
      logKeptInInbox(mailbox, "the folder \"" + action.folder + "\" cannot take mail");
      folder = kInbox;
    }
    if (!copies.count(*folder)) order.push_back(*folder);
    Copy& copy = copies[*folder];
    for (const auto& flag : action.flags) addFlag(db, mailbox.id, flag, copy, now);
  }

  bool undelivered = false;
  for (const auto& address : run.redirects) {
    try {
      undelivered = !(redirector_ && redirector_(db, mailbox, raw, parsed, address, now)) ||
                    undelivered;
    } catch (const std::exception& failure) {
      std::cerr << "[sieve] redirect from " << mailbox.address << " to " << address
                << " failed: " << failure.what() << "\n";
      undelivered = true;
    }
  }
  // A message sent on nowhere and filed nowhere would be lost.
  if (undelivered && order.empty()) {
    logKeptInInbox(mailbox, "it could not be sent on");
    order.push_back(kInbox);
  }

  std::vector<StoredMessage> stored;
  for (const auto& folder : order) stored.push_back(keep(folder, copies[folder]));
  return stored;
}

}  // namespace quorvel::service::mail
