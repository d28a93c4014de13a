#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mime/mail_address.hpp"
#include "routes/routes.hpp"
#include "store/delegation_store.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

nlohmann::json permissionsJson(const store::DelegatePermissions& p) {
  return {
      {"read", p.read}, {"send", p.send}, {"delete", p.remove}, {"manageLabels", p.manageLabels}};
}

nlohmann::json delegateJson(const store::DelegationRecord& d) {
  return {{"_id", d.id},
          {"id", d.id},
          {"mailboxId", d.mailboxId},
          {"delegateEmail", d.delegateEmail},
          {"delegateMailboxId", d.delegateMailboxId},
          {"status", d.status},
          {"permissions", permissionsJson(d.permissions)},
          {"createdAt", timefmt::isoUtc(d.createdAt)},
          {"updatedAt", timefmt::isoUtc(d.updatedAt)}};
}

// {read, send, delete, manageLabels} booleans, or a list of those names.
store::DelegatePermissions readPermissions(const nlohmann::json& body) {
  store::DelegatePermissions permissions;
  auto it = body.find("permissions");
  if (it == body.end() || it->is_null()) return permissions;
  if (it->is_object()) {
    permissions.read = fields::optBool(*it, "read").value_or(permissions.read);
    permissions.send = fields::optBool(*it, "send").value_or(permissions.send);
    permissions.remove = fields::optBool(*it, "delete").value_or(permissions.remove);
    permissions.manageLabels = fields::optBool(*it, "manageLabels").value_or(false);
    return permissions;
  }
  if (it->is_array()) {
    permissions = {false, false, false, false};
    for (const auto& name : *it) {
      std::string key = name.is_string() ? name.get<std::string>() : "";
      if (key == "read")
        permissions.read = true;
      else if (key == "send")
        permissions.send = true;
      else if (key == "delete")
        permissions.remove = true;
      else if (key == "manageLabels")
        permissions.manageLabels = true;
      else
        throw badRequest("Unknown permission: " + key);
    }
    return permissions;
  }
  throw badRequest("Field permissions must be a record or a list");
}

}  // namespace

bool delegationPermits(app::ServiceContext& service, const std::string& actorId,
                       const std::string& mailboxId, http::Access needed) {
  auto grant = service.db.read(
      [&](store::Connection& db) { return store::activeDelegation(db, mailboxId, actorId); });
  if (!grant) return false;
  switch (needed) {
    case Access::MailRead:
      return grant->permissions.read;
    case Access::MailSend:
      return grant->permissions.send;
    case Access::MailDelete:
      return grant->permissions.remove;
    case Access::MailLabels:
      return grant->permissions.manageLabels;
    default:
      return false;
  }
}

void registerDelegateRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/delegates";

  router.add("GET", base, Access::Mailbox, [&](RequestContext& request) {
    auto list = nlohmann::json::array();
    service.db.read([&](store::Connection& db) {
      for (const auto& delegation : store::delegationsOfMailbox(db, request.mailboxId())) {
        list.push_back(delegateJson(delegation));
      }
    });
    return Reply::ok(list);
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    std::string email =
        text::toLower(text::trim(fields::requireNonEmptyString(body, "delegateEmail")));
    if (!mime::isValidEmail(email)) throw badRequest("Invalid email address: " + email);
    auto permissions = readPermissions(body);
    auto created = service.db.write([&](store::Connection& db) {
      auto delegate = store::findMailboxByAddress(db, email);
      if (!delegate) throw notFound("No mailbox of this service has the address " + email);
      if (delegate->id == request.mailboxId()) {
        throw badRequest("A mailbox cannot be delegated to itself");
      }
      for (const auto& existing : store::delegationsOfMailbox(db, request.mailboxId())) {
        if (existing.delegateMailboxId == delegate->id && existing.status != "revoked") {
          throw conflict("This address is already a delegate");
        }
      }
      store::DelegationRecord delegation;
      delegation.id = newId("dlg");
      delegation.mailboxId = request.mailboxId();
      delegation.delegateEmail = delegate->address;
      delegation.delegateMailboxId = delegate->id;
      delegation.permissions = permissions;
      delegation.createdAt = delegation.updatedAt = service.clock.nowSeconds();
      store::insertDelegation(db, delegation);
      return delegation;
    });
    return Reply::created({{"delegate", delegateJson(created)}}, "Delegate invited");
  });

  // Either side may end a delegation.
  router.add("POST", "/api/mail/delegates/:id/revoke", Access::Signed,
             [&](RequestContext& request) {
               auto revoked = service.db.write([&](store::Connection& db) {
                 auto delegation = store::findDelegation(db, request.param("id"));
                 const std::string& caller = request.claims().mailboxId;
                 if (!delegation ||
                     (delegation->mailboxId != caller && delegation->delegateMailboxId != caller)) {
                   throw notFound("Delegate not found");
                 }
                 if (delegation->status == "revoked")
                   throw conflict("The delegation was already revoked");
                 delegation->status = "revoked";
                 delegation->updatedAt = service.clock.nowSeconds();
                 store::updateDelegationStatus(db, delegation->id, delegation->status,
                                               delegation->updatedAt);
                 return *delegation;
               });
               return Reply::ok({{"delegate", delegateJson(revoked)}}, "Delegate revoked");
             });

  router.add("POST", "/api/mail/delegates/:id/accept", Access::Signed,
             [&](RequestContext& request) {
               auto accepted = service.db.write([&](store::Connection& db) {
                 auto delegation = store::findDelegation(db, request.param("id"));
                 if (!delegation || delegation->delegateMailboxId != request.claims().mailboxId) {
                   throw notFound("Delegation not found");
                 }
                 if (delegation->status == "revoked") throw conflict("The delegation was revoked");
                 if (delegation->status == "pending") {
                   delegation->status = "active";
                   delegation->updatedAt = service.clock.nowSeconds();
                   store::updateDelegationStatus(db, delegation->id, delegation->status,
                                                 delegation->updatedAt);
                 }
                 return *delegation;
               });
               return Reply::ok({{"delegate", delegateJson(accepted)}}, "Delegation accepted");
             });

  router.add("GET", "/api/mail/me/delegated-mailboxes", Access::Signed,
             [&](RequestContext& request) {
               auto active = nlohmann::json::array();
               auto invitations = nlohmann::json::array();
               service.db.read([&](store::Connection& db) {
                 for (const auto& d : store::delegationsToMailbox(db, request.claims().mailboxId)) {
                   if (d.status == "revoked") continue;
                   auto owner = store::findMailboxById(db, d.mailboxId);
                   if (!owner) continue;
                   nlohmann::json entry = {{"delegateId", d.id},
                                           {"mailboxId", owner->id},
                                           {"fullAddress", owner->address},
                                           {"displayName", owner->displayName},
                                           {"status", d.status},
                                           {"permissions", permissionsJson(d.permissions)}};
                   (d.status == "active" ? active : invitations).push_back(std::move(entry));
                 }
               });
               return Reply::ok({{"delegatedMailboxes", active}, {"invitations", invitations}});
             });
}

}  // namespace quorvel::service::routes
