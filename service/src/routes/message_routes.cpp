#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "feed/change_feed.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerMessageRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = kMailbox;
  const std::string message = base + "/messages/:id";

  // Reading.
  router.add("GET", base + "/messages", Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(
        service.reader.listMessages(request.mailboxId(), request.query("folder").value_or("INBOX"),
                                    request.queryInt("page", 1), request.queryInt("perPage", 50)));
  });
  router.add("GET", base + "/message", Access::MailRead, [&](RequestContext& request) {
    auto id = request.query("id");
    if (!id || id->empty()) throw badRequest("Missing query parameter: id");
    return Reply::ok(
        service.reader.getMessage(request.mailboxId(), *id, request.queryFlag("peek")));
  });
  router.add("GET", message + "/raw", Access::MailRead, [&](RequestContext& request) {
    return Reply::bytes(service.reader.rawMessage(request.mailboxId(), request.param("id")),
                        "message/rfc822");
  });
  router.add("GET", base + "/changes", Access::MailRead, [&](RequestContext& request) {
    std::int64_t limit = request.queryInt("limit", feed::kDefaultChangeLimit);
    if (limit < 1) throw badRequest("limit must be 1 or more");
    auto since = request.query("since");
    return Reply::ok(service.db.read([&](store::Connection& db) {
      return feed::changesSince(db, request.mailboxId(), since,
                                std::min<std::int64_t>(limit, 5000));
    }));
  });
  router.add("POST", base + "/search", Access::MailRead, [&](RequestContext& request) {
    const auto& body = request.body();
    std::string text = fields::optString(body, "q").value_or("");
    std::string folder = fields::optString(body, "folder").value_or("anywhere");
    std::int64_t limit = fields::optInt(body, "limit").value_or(100);
    std::int64_t page = fields::optInt(body, "page").value_or(1);
    return Reply::ok(service.search.search(request.mailboxId(), text, folder, limit, page));
  });
  router.add("GET", base + "/threads/:thread", Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.reader.thread(request.mailboxId(), request.param("thread")));
  });
  router.add("GET", base + "/message-by-ref", Access::MailRead, [&](RequestContext& request) {
    auto messageId = request.query("messageId");
    if (!messageId || text::trim(*messageId).empty()) {
      throw badRequest("Missing query parameter: messageId");
    }
    return Reply::ok(service.reader.messageByRef(request.mailboxId(), *messageId));
  });
  router.add("GET", base + "/snoozed", Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.reader.snoozed(request.mailboxId()));
  });

  // Changing.
  router.add("PUT", message + "/read", Access::MailRead, [&](RequestContext& request) {
    bool read = fields::requireBool(request.body(), "read");
    return Reply::ok(service.actions.setRead(request.mailboxId(), request.param("id"), read),
                     read ? "Marked as read" : "Marked as unread");
  });
  router.add("PUT", message + "/star", Access::MailRead, [&](RequestContext& request) {
    const auto& body = request.body();
    if (body.contains("variant")) {
      auto variant = fields::optString(body, "variant");
      if (variant && text::trim(*variant).empty()) variant.reset();
      return Reply::ok(
          service.actions.setStarVariant(request.mailboxId(), request.param("id"), variant),
          "Star updated");
    }
    bool starred = fields::requireBool(body, "starred");
    return Reply::ok(service.actions.setStarred(request.mailboxId(), request.param("id"), starred),
                     starred ? "Starred" : "Unstarred");
  });
  router.add("PUT", message + "/move", Access::MailDelete, [&](RequestContext& request) {
    std::string folder = fields::requireNonEmptyString(request.body(), "folder");
    return Reply::confirmation(
        "Message moved", service.actions.move(request.mailboxId(), request.param("id"), folder));
  });
  router.add("DELETE", message, Access::MailDelete, [&](RequestContext& request) {
    auto removal = service.actions.remove(request.mailboxId(), request.param("id"));
    return Reply::confirmation(removal.message, {{"permanent", removal.permanent}});
  });
  router.add("POST", message + "/labels", Access::MailLabels, [&](RequestContext& request) {
    std::string slug = fields::requireNonEmptyString(request.body(), "slug");
    service.actions.applyLabel(request.mailboxId(), request.param("id"), slug);
    return Reply::confirmation("Label applied", {{"slug", slug}});
  });
  router.add("DELETE", message + "/labels/:slug", Access::MailLabels, [&](RequestContext& request) {
    service.actions.removeLabel(request.mailboxId(), request.param("id"), request.param("slug"));
    return Reply::confirmation("Label removed", {{"slug", request.param("slug")}});
  });
  router.add("POST", message + "/snooze", Access::MailRead, [&](RequestContext& request) {
    std::string when = fields::requireNonEmptyString(request.body(), "awakenAtIso");
    auto wakeAt = timefmt::parseIso8601Millis(when);
    if (!wakeAt) throw badRequest("awakenAtIso must be a date and time in ISO 8601 form");
    return Reply::confirmation(
        "Message snoozed",
        service.actions.snooze(request.mailboxId(), request.param("id"), *wakeAt / 1000));
  });
  router.add("POST", message + "/unsnooze", Access::MailRead, [&](RequestContext& request) {
    return Reply::confirmation("Message unsnoozed",
                               service.actions.unsnooze(request.mailboxId(), request.param("id")));
  });
}

}  // namespace quorvel::service::routes
