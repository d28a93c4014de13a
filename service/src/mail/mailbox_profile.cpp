#include "mail/mailbox_profile.hpp"

#include "auth/account_service.hpp"
#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/text.hpp"
#include "mail/settings_checks.hpp"
#include "mail/settings_defaults.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::size_t kMaxDisplayName = 200;
constexpr std::size_t kMaxSignature = 64 * 1024;
constexpr int kMaxUndoSendSeconds = 120;

store::MailboxRecord requireMailbox(store::Connection& db, const std::string& mailboxId) {
  auto mailbox = store::findMailboxById(db, mailboxId);
  if (!mailbox) throw notFound("Mailbox not found");
  return *mailbox;
}

nlohmann::json storedSettings(const store::MailboxRecord& mailbox) {
  auto stored = nlohmann::json::parse(mailbox.settingsJson, nullptr, false);
  return stored.is_object() ? stored : nlohmann::json::object();
}

}  // namespace

nlohmann::json MailboxProfile::getMailbox(const std::string& mailboxId) {
  auto mailbox = db_.read([&](store::Connection& db) { return requireMailbox(db, mailboxId); });
  return {{"mailbox", auth::AccountService::mailboxJson(mailbox)}};
}

nlohmann::json MailboxProfile::updateMailbox(const std::string& mailboxId,
                                             const nlohmann::json& changes) {
  auto displayName = fields::optString(changes, "displayName");
  auto signature = fields::optString(changes, "signature");
  auto signatureMode = fields::optString(changes, "signatureMode");
  if (displayName && displayName->size() > kMaxDisplayName) {
    throw badRequest("The display name is too long");
  }
  if (signature && signature->size() > kMaxSignature) throw badRequest("The signature is too long");
  if (signatureMode && *signatureMode != "auto" && *signatureMode != "manual") {
    throw badRequest("signatureMode must be \"auto\" or \"manual\"");
  }
  auto mailbox = db_.write([&](store::Connection& db) {
    auto current = requireMailbox(db, mailboxId);
    if (displayName) current.displayName = text::trim(*displayName);
    if (signature) current.signature = *signature;
    if (signatureMode) current.signatureMode = *signatureMode;
    store::updateMailboxProfile(db, mailboxId, current.displayName, current.signature,
                                current.signatureMode);
    return current;
  });
  return {{"mailbox", auth::AccountService::mailboxJson(mailbox)}};
}

nlohmann::json MailboxProfile::getSettings(const std::string& mailboxId) {
  auto mailbox = db_.read([&](store::Connection& db) { return requireMailbox(db, mailboxId); });
  return {{"settings", overlaySettings(defaultSettings(), storedSettings(mailbox))}};
}

nlohmann::json MailboxProfile::updateSettings(const std::string& mailboxId,
                                              const nlohmann::json& changes) {
  if (!changes.is_object()) throw badRequest("Settings must be a JSON object");
  checkSettingsChanges(changes);
  nlohmann::json accepted = changes;
  accepted.erase("offline");
  accepted.erase("mailboxId");
  auto merged = db_.write([&](store::Connection& db) {
    auto mailbox = requireMailbox(db, mailboxId);
    nlohmann::json stored = overlaySettings(storedSettings(mailbox), accepted);
    store::updateMailboxSettings(
        db, mailboxId, stored.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return stored;
  });
  return {{"settings", overlaySettings(defaultSettings(), merged)}};
}

int MailboxProfile::undoSendSeconds(const std::string& mailboxId) {
  auto settings = getSettings(mailboxId)["settings"];
  auto value = settings.find("undoSendSeconds");
  int fallback = defaultSettings()["undoSendSeconds"].get<int>();
  if (value == settings.end() || !value->is_number()) return fallback;
  double seconds = value->get<double>();
  if (!(seconds >= 0) || seconds > kMaxUndoSendSeconds) return fallback;
  return static_cast<int>(seconds);
}

}  // namespace quorvel::service::mail
