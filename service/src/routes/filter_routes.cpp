#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "routes/routes.hpp"
#include "sieve/filter_xml.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerFilterRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/filters";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok({{"filters", service.rules.list(request.mailboxId())}});
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    return Reply::created({{"filter", service.rules.create(request.mailboxId(), request.body())}},
                          "Filter created");
  });

  // Filters by identifier belong to the caller's own mailbox only.
  router.add("PUT", "/api/mail/filters/:id", Access::Signed, [&](RequestContext& request) {
    auto filter =
        service.rules.update(request.claims().mailboxId, request.param("id"), request.body());
    return Reply::ok({{"filter", filter}}, "Filter updated");
  });

  router.add("DELETE", "/api/mail/filters/:id", Access::Signed, [&](RequestContext& request) {
    service.rules.remove(request.claims().mailboxId, request.param("id"));
    return Reply::confirmation("Filter deleted");
  });

  router.add("POST", base + "/import", Access::Mailbox, [&](RequestContext& request) {
    std::string xml = fields::requireString(request.body(), "xml");
    auto result = service.rules.importRecords(request.mailboxId(), sieve::filtersFromXml(xml));
    return Reply::ok(result, "Rules imported");
  });

  router.add("GET", base + "/export", Access::MailRead, [&](RequestContext& request) {
    std::vector<nlohmann::json> records;
    for (auto record : service.rules.list(request.mailboxId())) {
      record.erase("_id");
      record.erase("id");
      records.push_back(std::move(record));
    }
    auto reply = Reply::bytes(sieve::filtersToXml(records), "application/xml; charset=utf-8");
    reply.headers.push_back({"Content-Disposition", "attachment; filename=\"mailFilters.xml\""});
    return reply;
  });

  router.add("GET", std::string(kMailbox) + "/sieve", Access::MailRead,
             [&](RequestContext& request) {
               return Reply::ok({{"content", service.rules.script(request.mailboxId())}});
             });

  router.add("PUT", std::string(kMailbox) + "/sieve", Access::Mailbox,
             [&](RequestContext& request) {
               std::string content = fields::requireString(request.body(), "content");
               service.rules.saveScript(request.mailboxId(), content);
               return Reply::confirmation("Sieve script updated",
                                          {{"content", service.rules.script(request.mailboxId())}});
             });
}

}  // namespace quorvel::service::routes
