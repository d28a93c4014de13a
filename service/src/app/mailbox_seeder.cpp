#include "app/mailbox_seeder.hpp"

#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mail/delivery.hpp"
#include "mail/folder_names.hpp"
#include "mail/label_slug.hpp"
#include "mime/message_parser.hpp"
#include "store/contact_store.hpp"
#include "store/folder_store.hpp"
#include "store/label_store.hpp"
#include "store/mailbox_store.hpp"
#include "store/seed_marks.hpp"

namespace quorvel::service::app {

namespace {

std::string storedFolder(store::Connection& db, const std::string& mailboxId,
                         const std::string& folder, std::int64_t now) {
  if (auto system = mail::systemFolderFor(folder)) return *system;
  if (text::equalsIgnoreCase(folder, mail::kSnoozed)) return mail::kSnoozed;
  std::string path = text::trim(folder);
  std::string prefix;
  for (const auto& segment : text::split(path, '/')) {
    if (!prefix.empty()) prefix += '/';
    prefix += text::trim(segment);
    store::insertCustomFolder(db, mailboxId, prefix, now);
  }
  return prefix;
}

void fill(ServiceContext& service, const store::MailboxRecord& mailbox,
          const SeedMailboxInput& input) {
  std::int64_t now = service.clock.nowSeconds();
  service.db.write([&](store::Connection& db) {
    for (const auto& folder : input.customFolders) storedFolder(db, mailbox.id, folder, now);
    std::int64_t order = 0;
    for (const auto& label : input.labels) {
      std::string slug =
          mail::isValidLabelSlug(label.slug) ? label.slug : mail::labelSlugFromName(label.name);
      if (slug.empty() || store::findLabelBySlug(db, mailbox.id, slug)) continue;
      store::LabelRecord record;
      record.id = newId("lbl");
      record.mailboxId = mailbox.id;
      record.slug = slug;
      record.displayName = label.name.empty() ? slug : label.name;
      if (!label.color.empty()) {
        record.colorJson = nlohmann::json({{"bg", label.color}, {"fg", "#0f172a"}}).dump();
      }
      record.sortOrder = order++;
      record.createdAt = now;
      store::insertLabel(db, record);
    }
    for (const auto& message : input.messages) {
      auto parsed = mime::parseMessage(message.raw);
      if (!parsed) continue;
      mail::Placement placement;
      placement.folder = storedFolder(db, mailbox.id, message.folder, now);
      placement.flags = {message.seen, message.flagged, message.answered, message.draft};
      for (const auto& slug : message.labels) {
        if (mail::isValidLabelSlug(slug)) placement.labels.push_back(slug);
      }
      placement.receivedAt = message.receivedAt > 0 ? message.receivedAt : now;
      placement.trashedAt = message.trashedAt;
      if (placement.folder == mail::kTrash && !placement.trashedAt) placement.trashedAt = now;
      placement.snoozeUntil = message.snoozeUntil;
      mail::storeParsedMessage(db, mailbox.id, message.raw, *parsed, placement, now,
                               service.options);
    }
    for (const auto& scheduled : input.scheduled) {
      service.sending.scheduleRaw(db, mailbox, scheduled.raw, scheduled.sendAt, now);
    }
  });
}

}  // namespace

bool seedAddressBookOnce(ServiceContext& service, const std::string& address,
                         const std::vector<SeedContactInput>& contacts) {
  const std::int64_t now = service.clock.nowSeconds();
  return service.db.write([&](store::Connection& db) {
    auto mailbox = store::findMailboxByAddress(db, address);
    if (!mailbox || !store::markSeeded(db, mailbox->id, "contacts")) return false;
    for (const auto& input : contacts) {
      store::ContactRecord contact{newId("ct"),          mailbox->id,
                                   text::trim(input.firstName), text::trim(input.lastName),
                                   text::trim(input.name),      text::trim(input.email),
                                   text::trim(input.company),   text::trim(input.phone),
                                   now,                         now};
      if (contact.name.empty()) contact.name = text::trim(contact.firstName + " " + contact.lastName);
      store::insertContact(db, contact);
    }
    return true;
  });
}

std::vector<std::string> missingMailboxes(ServiceContext& service,
                                          const std::vector<std::string>& addresses) {
  std::vector<std::string> missing;
  service.db.read([&](store::Connection& db) {
    for (const auto& address : addresses) {
      if (!store::findMailboxByAddress(db, address)) missing.push_back(address);
    }
  });
  return missing;
}

std::vector<std::string> seedMailboxes(ServiceContext& service,
                                       const std::vector<SeedMailboxInput>& mailboxes,
                                       const std::string& password) {
  std::vector<std::string> created;
  for (const auto& input : mailboxes) {
    bool exists = service.db.read([&](store::Connection& db) {
      return store::findMailboxByAddress(db, input.address).has_value();
    });
    if (exists) continue;
    auth::NewMailbox request;
    request.address = input.address;
    request.displayName = input.displayName;
    request.password = password;
    auto mailbox = service.accounts.createMailbox(request);
    fill(service, mailbox, input);
    created.push_back(mailbox.address);
  }
  return created;
}

}  // namespace quorvel::service::app
