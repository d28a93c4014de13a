#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mail/delivery.hpp"
#include "mail/folder_names.hpp"
#include "mime/message_parser.hpp"
#include "routes/routes.hpp"
#include "store/folder_store.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

bool isLoopback(const std::string& address) {
  return text::startsWith(address, "127.") || address == "::1" ||
         text::startsWith(address, "::ffff:127.");
}

void requireLoopback(const RequestContext& request) {
  if (!isLoopback(request.clientAddress())) {
    throw forbidden("Test controls answer only on the loopback interface");
  }
}

store::MailboxRecord requireMailboxByAddress(store::Connection& db, const std::string& address) {
  auto mailbox = store::findMailboxByAddress(db, text::trim(address));
  if (!mailbox) throw notFound("No mailbox has the address " + address);
  return *mailbox;
}

}  // namespace

void registerTestRoutes(http::Router& router, app::ServiceContext& service, TestControls controls) {
  router.add("POST", "/__test/deliver", Access::Public, [&service](RequestContext& request) {
    requireLoopback(request);
    const auto& body = request.body();
    std::string to = fields::requireNonEmptyString(body, "to");
    std::string raw = fields::requireNonEmptyString(body, "raw");
    auto folder = fields::optString(body, "folder");
    if (!folder || text::trim(*folder).empty()) {
      // Arrives like mail from outside: block list and rules.
      auto mailbox = service.db.read(
          [&](store::Connection& db) { return requireMailboxByAddress(db, to); });
      auto parsed = mime::parseMessage(raw);
      if (!parsed) throw badRequest("The message source is not a valid Internet message");
      auto copies = service.incoming.deliver(service.db, mailbox, raw, *parsed, service.clock);
      if (copies.empty()) {
        return Reply::created({{"id", nullptr}, {"threadId", nullptr}, {"copies", 0}},
                              "Discarded by the mailbox's rules");
      }
      return Reply::created({{"id", copies.front().wireId},
                             {"threadId", copies.front().threadId},
                             {"copies", copies.size()}},
                            "Delivered");
    }
    auto stored = service.db.write([&](store::Connection& db) -> nlohmann::json {
      auto mailbox = requireMailboxByAddress(db, to);
      std::int64_t now = service.clock.nowSeconds();
      mail::Placement placement;
      auto target = mail::resolveFolder(db, mailbox.id, *folder);
      if (target.kind != mail::FolderTarget::Kind::Stored) {
        throw badRequest("Mail cannot be delivered to " + *folder);
      }
      placement.folder = target.folder;
      if (placement.folder == mail::kTrash) placement.trashedAt = now;
      if (placement.folder == mail::kSent || placement.folder == mail::kDrafts) {
        placement.flags.seen = true;
        placement.flags.draft = placement.folder == mail::kDrafts;
      }
      auto one = mail::storeMessage(db, mailbox.id, raw, placement, now, service.options);
      return {{"id", one.wireId}, {"threadId", one.threadId}, {"copies", 1}};
    });
    return Reply::created(stored, "Delivered");
  });

  router.add("POST", "/__test/clock", Access::Public,
             [&service, controls](RequestContext& request) {
               requireLoopback(request);
               auto seconds = fields::optInt(request.body(), "advanceSeconds");
               if (!seconds) throw badRequest("Missing field: advanceSeconds");
               if (*seconds < 0) throw badRequest("The clock only moves forward");
               service.clock.advanceSeconds(*seconds);
               controls.worker.runNow();
               return Reply::ok({{"now", timefmt::isoUtcMillis(service.clock.nowMillis())}});
             });

  router.add("GET", "/__test/clock", Access::Public, [&service](RequestContext& request) {
    requireLoopback(request);
    return Reply::ok({{"now", timefmt::isoUtcMillis(service.clock.nowMillis())}});
  });

  router.add("POST", "/__test/faults", Access::Public, [controls](RequestContext& request) {
    requireLoopback(request);
    const auto& body = request.body();
    testctl::FaultRule rule;
    rule.method = text::trim(fields::optString(body, "method").value_or("*"));
    if (rule.method.empty()) rule.method = "*";
    rule.pathPrefix = fields::requireNonEmptyString(body, "pathPrefix");
    if (auto status = fields::optInt(body, "status")) {
      if (*status < 100 || *status > 599) throw badRequest("status must be an HTTP status");
      rule.status = static_cast<int>(*status);
    }
    auto delay = fields::optInt(body, "delayMs").value_or(0);
    if (delay < 0 || delay > 120000) throw badRequest("delayMs must be between 0 and 120000");
    rule.delayMs = static_cast<int>(delay);
    if (auto times = fields::optInt(body, "times")) {
      if (*times < 1) throw badRequest("times must be 1 or more");
      rule.times = static_cast<int>(*times);
    }
    if (auto message = fields::optString(body, "message")) rule.message = *message;
    if (!rule.status && rule.delayMs == 0) throw badRequest("Give a status, a delayMs or both");
    controls.faults.add(rule);
    return Reply::created({{"method", rule.method}, {"pathPrefix", rule.pathPrefix}},
                          "Fault added");
  });

  router.add("DELETE", "/__test/faults", Access::Public, [controls](RequestContext& request) {
    requireLoopback(request);
    controls.faults.clear();
    return Reply::confirmation("Faults cleared");
  });

  router.add("POST", "/__test/limits", Access::Public, [&service](RequestContext& request) {
    requireLoopback(request);
    const auto& body = request.body();
    std::string address = fields::requireNonEmptyString(body, "address");
    auto limitBytes = fields::optInt(body, "limitBytes");
    bool setsDaily = body.contains("emailsPerDay");
    auto emailsPerDay = fields::optInt(body, "emailsPerDay");
    service.db.write([&](store::Connection& db) {
      auto mailbox = requireMailboxByAddress(db, address);
      store::updateMailboxLimits(db, mailbox.id, limitBytes.value_or(mailbox.quotaBytes),
                                 setsDaily ? emailsPerDay : mailbox.emailsPerDay);
    });
    return Reply::confirmation("Limits updated");
  });
}

}  // namespace quorvel::service::routes
