#include "common/json_fields.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerAuthRoutes(http::Router& router, app::ServiceContext& service) {
  router.add("POST", "/api/mail/auth/login", Access::Public, [&](RequestContext& request) {
    const auto& body = request.body();
    std::string email = fields::requireNonEmptyString(body, "email");
    std::string password = fields::requireString(body, "password");
    return Reply::ok(service.accounts.login(email, password, request.clientAddress()), "Signed in");
  });

  router.add(
      "POST", "/api/mail/auth/change-password", Access::Signed, [&](RequestContext& request) {
        const auto& body = request.body();
        std::string current = fields::requireString(body, "currentPassword");
        std::string replacement = fields::requireString(body, "newPassword");
        return Reply::ok(
            service.accounts.changePassword(request.claims().mailboxId, current, replacement),
            "Password updated");
      });
}

}  // namespace quorvel::service::routes
