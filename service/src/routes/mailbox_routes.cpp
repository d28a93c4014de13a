#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerMailboxRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = kMailbox;

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.profile.getMailbox(request.mailboxId()));
  });
  router.add("PUT", base, Access::Mailbox, [&](RequestContext& request) {
    return Reply::ok(service.profile.updateMailbox(request.mailboxId(), request.body()),
                     "Mailbox updated");
  });
  router.add("GET", base + "/settings", Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.profile.getSettings(request.mailboxId()));
  });
  router.add("PUT", base + "/settings", Access::Mailbox, [&](RequestContext& request) {
    return Reply::ok(service.profile.updateSettings(request.mailboxId(), request.body()),
                     "Settings saved");
  });
  router.add("GET", base + "/quota", Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.sending.quota(request.mailboxId()));
  });
}

}  // namespace quorvel::service::routes
