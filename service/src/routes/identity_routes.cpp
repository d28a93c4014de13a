#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mime/mail_address.hpp"
#include "routes/routes.hpp"
#include "store/identity_store.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

nlohmann::json identityJson(const store::IdentityRecord& identity) {
  return {{"id", identity.id},
          {"_id", identity.id},
          {"email", identity.email},
          {"name", identity.name},
          {"replyTo", identity.replyTo},
          {"signature", identity.signature},
          {"isPrimary", identity.isPrimary}};
}

// A mailbox may send as its own address, or as another address of its domain
// that is not some other mailbox of this service.
void checkSenderAddress(store::Connection& db, const std::string& mailboxId,
                        const std::string& email) {
  if (!mime::isValidEmail(email)) throw badRequest("Invalid email address: " + email);
  auto mailbox = store::findMailboxById(db, mailboxId);
  if (!mailbox) throw notFound("Mailbox not found");
  if (text::equalsIgnoreCase(email, mailbox->address)) return;
  auto owner = store::findMailboxByAddress(db, email);
  if (mime::emailDomain(email) != text::toLower(mailbox->domain) || owner) {
    throw forbidden("This mailbox cannot send as " + email);
  }
}

void applyFields(store::Connection& db, const nlohmann::json& body,
                 store::IdentityRecord& identity) {
  if (auto email = fields::optString(body, "email")) {
    std::string trimmed = text::trim(*email);
    checkSenderAddress(db, identity.mailboxId, trimmed);
    identity.email = trimmed;
  }
  if (auto name = fields::optString(body, "name")) identity.name = text::trim(*name);
  if (auto replyTo = fields::optString(body, "replyTo")) {
    std::string trimmed = text::trim(*replyTo);
    if (!trimmed.empty() && !mime::isValidEmail(trimmed)) {
      throw badRequest("Invalid reply-to address: " + trimmed);
    }
    identity.replyTo = trimmed;
  }
  if (auto signature = fields::optString(body, "signature")) identity.signature = *signature;
  if (auto primary = fields::optBool(body, "isPrimary")) identity.isPrimary = *primary;
}

store::IdentityRecord requireIdentity(store::Connection& db, const std::string& mailboxId,
                                      const std::string& id) {
  auto identity = store::findIdentity(db, mailboxId, id);
  if (!identity) throw notFound("Identity not found");
  return *identity;
}

}  // namespace

void registerIdentityRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/identities";

  router.add("GET", base, Access::MailSend, [&](RequestContext& request) {
    auto identities = service.db.read(
        [&](store::Connection& db) { return store::listIdentities(db, request.mailboxId()); });
    auto list = nlohmann::json::array();
    for (const auto& identity : identities) list.push_back(identityJson(identity));
    return Reply::ok({{"identities", list}});
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    fields::requireNonEmptyString(body, "email");
    return Reply::created(service.db.write([&](store::Connection& db) {
      store::IdentityRecord identity;
      identity.id = newId("idn");
      identity.mailboxId = request.mailboxId();
      identity.createdAt = service.clock.nowSeconds();
      applyFields(db, body, identity);
      if (store::listIdentities(db, identity.mailboxId).empty()) identity.isPrimary = true;
      store::insertIdentity(db, identity);
      if (identity.isPrimary) store::setPrimaryIdentity(db, identity.mailboxId, identity.id);
      return nlohmann::json{{"identity", identityJson(identity)}};
    }),
                          "Identity created");
  });

  router.add("PUT", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    return Reply::ok(service.db.write([&](store::Connection& db) {
      auto identity = requireIdentity(db, request.mailboxId(), request.param("id"));
      applyFields(db, body, identity);
      store::updateIdentity(db, identity);
      if (identity.isPrimary) store::setPrimaryIdentity(db, identity.mailboxId, identity.id);
      return nlohmann::json{{"identity", identityJson(identity)}};
    }),
                     "Identity updated");
  });

  router.add("DELETE", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    service.db.write([&](store::Connection& db) {
      auto identity = requireIdentity(db, request.mailboxId(), request.param("id"));
      store::deleteIdentity(db, identity.mailboxId, identity.id);
      auto rest = store::listIdentities(db, identity.mailboxId);
      if (identity.isPrimary && !rest.empty()) {
        store::setPrimaryIdentity(db, identity.mailboxId, rest.front().id);
      }
    });
    return Reply::confirmation("Identity deleted");
  });
}

}  // namespace quorvel::service::routes
