#include "common/json_fields.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerReceiptRoutes(http::Router& router, app::ServiceContext& service) {
  router.add(
      "POST", std::string(kMailbox) + "/mdn/send", Access::MailSend, [&](RequestContext& request) {
        const auto& body = request.body();
        return Reply::confirmation(
            "Receipt sent",
            service.sending.sendReadReceipt(
                request.mailboxId(), fields::requireNonEmptyString(body, "originalMessageId"),
                fields::requireNonEmptyString(body, "dispositionNotificationTo"),
                fields::optString(body, "originalSubject").value_or("")));
      });
}

}  // namespace quorvel::service::routes
