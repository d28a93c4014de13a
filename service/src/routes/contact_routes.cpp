#include <algorithm>

#include "common/api_error.hpp"
#include "mail/address_suggestions.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

constexpr std::int64_t kDefaultSuggestions = 10;
constexpr std::int64_t kMaxSuggestions = 50;

}  // namespace

void registerContactRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/contacts";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    const std::string query = request.query("q").value_or("");
    const std::int64_t limit = request.queryInt("limit", -1);
    if (request.query("limit") && limit < 1) {
      throw badRequest("Query parameter limit must be at least 1");
    }
    const int rows = limit < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(limit, INT32_MAX));
    return Reply::ok(service.contacts.list(request.mailboxId(), query, rows));
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    auto contact = service.contacts.create(request.mailboxId(), request.body());
    return Reply::created({{"contact", contact}}, "Contact added");
  });

  router.add("GET", base + "/autocomplete", Access::MailRead, [&](RequestContext& request) {
    const std::string query = request.query("q").value_or("");
    const int limit = static_cast<int>(std::clamp<std::int64_t>(
        request.queryInt("limit", kDefaultSuggestions), 1, kMaxSuggestions));
    auto contacts = service.db.read([&](store::Connection& db) {
      return mail::suggestAddresses(db, request.mailboxId(), query, limit);
    });
    return Reply::ok({{"contacts", contacts}});
  });

  // The contact's own path names no mailbox: only the owner's token reaches it,
  // and another mailbox's contact is not found.
  router.add("PUT", "/api/mail/contacts/:id", Access::Signed, [&](RequestContext& request) {
    auto contact =
        service.contacts.update(request.claims().mailboxId, request.param("id"), request.body());
    return Reply::ok({{"contact", contact}}, "Contact updated");
  });

  router.add("DELETE", "/api/mail/contacts/:id", Access::Signed, [&](RequestContext& request) {
    service.contacts.remove(request.claims().mailboxId, request.param("id"));
    return Reply::confirmation("Contact deleted");
  });
}

}  // namespace quorvel::service::routes
