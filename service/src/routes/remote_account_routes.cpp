#include <cctype>

#include "auth/secret_box.hpp"
#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mime/mail_address.hpp"
#include "routes/routes.hpp"
#include "store/remote_account_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

// The record as clients see it: everything but the password.
nlohmann::json accountJson(const store::RemoteAccountRecord& a) {
  return {{"_id", a.id},
          {"id", a.id},
          {"name", a.name},
          {"email", a.email},
          {"host", a.host},
          {"port", a.port},
          {"protocol", a.protocol},
          {"security", a.security},
          {"username", a.username},
          {"hasPassword", !a.passwordSealed.empty()},
          {"leaveOnServer", a.leaveOnServer},
          {"enabled", a.enabled},
          {"lastPollAt", a.lastPollAt ? nlohmann::json(timefmt::isoUtc(*a.lastPollAt)) : nullptr},
          {"lastError", a.lastError ? nlohmann::json(*a.lastError) : nullptr},
          {"createdAt", timefmt::isoUtc(a.createdAt)}};
}

void applyFields(const nlohmann::json& body, store::RemoteAccountRecord& a,
                 const auth::SecretKey& key) {
  if (auto email = fields::optString(body, "email")) {
    a.email = text::trim(*email);
    if (!mime::isValidEmail(a.email)) throw badRequest("Invalid email address: " + a.email);
  }
  if (auto name = fields::optString(body, "name")) a.name = text::trim(*name);
  if (auto host = fields::optString(body, "host")) {
    a.host = text::toLower(text::trim(*host));
    bool valid = !a.host.empty() && a.host.size() <= 253;
    for (char c : a.host) {
      valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                        c == ':' || c == '[' || c == ']');
    }
    if (!valid) throw badRequest("Invalid server name: " + *host);
  }
  if (auto port = fields::optInt(body, "port")) {
    if (*port < 1 || *port > 65535) throw badRequest("The port must be between 1 and 65535");
    a.port = *port;
  }
  if (auto protocol = fields::optString(body, "protocol")) {
    if (*protocol != "imap" && *protocol != "pop3") {
      throw badRequest("protocol must be \"imap\" or \"pop3\"");
    }
    a.protocol = *protocol;
  }
  if (auto security = fields::optString(body, "security")) {
    if (*security != "ssl" && *security != "tls" && *security != "none") {
      throw badRequest("security must be \"ssl\", \"tls\" or \"none\"");
    }
    a.security = *security;
  }
  if (auto username = fields::optString(body, "username")) a.username = text::trim(*username);
  if (auto password = fields::optString(body, "password")) {
    if (password->empty()) throw badRequest("Missing field: password");
    a.passwordSealed = auth::seal(key, *password);
  }
  if (auto leave = fields::optBool(body, "leaveOnServer")) a.leaveOnServer = *leave;
  if (auto enabled = fields::optBool(body, "enabled")) a.enabled = *enabled;
  if (a.name.empty()) a.name = a.email;
  if (a.username.empty()) a.username = a.email;
}

store::RemoteAccountRecord requireAccount(store::Connection& db, const std::string& mailboxId,
                                          const std::string& id) {
  auto account = store::findRemoteAccount(db, mailboxId, id);
  if (!account) throw notFound("Remote account not found");
  return *account;
}

}  // namespace

void registerRemoteAccountRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/remote-accounts";

  router.add("GET", base, Access::Mailbox, [&](RequestContext& request) {
    auto list = nlohmann::json::array();
    service.db.read([&](store::Connection& db) {
      for (const auto& account : store::listRemoteAccounts(db, request.mailboxId())) {
        list.push_back(accountJson(account));
      }
    });
    return Reply::ok({{"accounts", list}});
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    fields::requireNonEmptyString(body, "email");
    fields::requireNonEmptyString(body, "host");
    fields::requireNonEmptyString(body, "password");
    store::RemoteAccountRecord account;
    account.id = newId("rma");
    account.mailboxId = request.mailboxId();
    account.createdAt = account.updatedAt = service.clock.nowSeconds();
    applyFields(body, account, service.remoteAccountKey);
    service.db.write([&](store::Connection& db) { store::insertRemoteAccount(db, account); });
    return Reply::created({{"account", accountJson(account)}}, "Remote account added");
  });

  router.add("PUT", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    auto account = service.db.write([&](store::Connection& db) {
      auto current = requireAccount(db, request.mailboxId(), request.param("id"));
      applyFields(body, current, service.remoteAccountKey);
      current.updatedAt = service.clock.nowSeconds();
      store::updateRemoteAccount(db, current);
      return current;
    });
    return Reply::ok({{"account", accountJson(account)}}, "Remote account updated");
  });

  router.add("DELETE", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    service.db.write([&](store::Connection& db) {
      auto account = requireAccount(db, request.mailboxId(), request.param("id"));
      store::deleteRemoteAccount(db, account.mailboxId, account.id);
    });
    return Reply::confirmation("Remote account deleted");
  });

  // This service makes no connections to other mail servers: the account is
  // kept, and a poll says plainly that nothing was fetched.
  router.add("POST", base + "/:id/poll", Access::Mailbox, [&](RequestContext& request) -> Reply {
    const std::string reason = "Fetching mail from other servers is not available on this service";
    service.db.write([&](store::Connection& db) {
      auto account = requireAccount(db, request.mailboxId(), request.param("id"));
      account.lastPollAt = service.clock.nowSeconds();
      account.lastError = reason;
      store::updateRemoteAccount(db, account);
    });
    throw ApiError(501, reason);
  });
}

}  // namespace quorvel::service::routes
