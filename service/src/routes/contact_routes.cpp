#include <algorithm>

#include "mail/address_suggestions.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

constexpr std::int64_t kDefaultLimit = 10;
constexpr std::int64_t kMaxLimit = 50;

}  // namespace

void registerContactRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/contacts";

  router.add("GET", base + "/autocomplete", Access::MailRead, [&](RequestContext& request) {
    const std::string query = request.query("q").value_or("");
    const int limit = static_cast<int>(
        std::clamp<std::int64_t>(request.queryInt("limit", kDefaultLimit), 1, kMaxLimit));
    auto contacts = service.db.read([&](store::Connection& db) {
      return mail::suggestAddresses(db, request.mailboxId(), query, limit);
    });
    return Reply::ok({{"contacts", contacts}});
  });
}

}  // namespace quorvel::service::routes
