#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "routes/routes.hpp"
#include "store/template_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

constexpr std::size_t kMaxTemplateBytes = 1024 * 1024;

nlohmann::json templateJson(const store::TemplateRecord& record) {
  return {{"id", record.id},
          {"_id", record.id},
          {"name", record.name},
          {"subject", record.subject},
          {"html", record.html},
          {"createdAt", timefmt::isoUtc(record.createdAt)},
          {"updatedAt", timefmt::isoUtc(record.updatedAt)}};
}

void applyFields(const nlohmann::json& body, store::TemplateRecord& record) {
  if (auto name = fields::optString(body, "name")) record.name = text::trim(*name);
  if (auto subject = fields::optString(body, "subject")) record.subject = *subject;
  if (auto html = fields::optString(body, "html")) record.html = *html;
  if (record.html.size() + record.subject.size() > kMaxTemplateBytes) {
    throw ApiError(413, "The template is too large");
  }
  if (record.name.empty()) {
    record.name =
        text::trim(record.subject).empty() ? "Untitled template" : text::trim(record.subject);
  }
}

store::TemplateRecord requireTemplate(store::Connection& db, const std::string& mailboxId,
                                      const std::string& id) {
  auto record = store::findTemplate(db, mailboxId, id);
  if (!record) throw notFound("Template not found");
  return *record;
}

}  // namespace

void registerTemplateRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/templates";

  router.add("GET", base, Access::MailSend, [&](RequestContext& request) {
    auto records = service.db.read(
        [&](store::Connection& db) { return store::listTemplates(db, request.mailboxId()); });
    auto list = nlohmann::json::array();
    for (const auto& record : records) list.push_back(templateJson(record));
    return Reply::ok({{"templates", list}});
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    store::TemplateRecord record;
    record.id = newId("tpl");
    record.mailboxId = request.mailboxId();
    record.createdAt = record.updatedAt = service.clock.nowSeconds();
    applyFields(request.body(), record);
    service.db.write([&](store::Connection& db) { store::insertTemplate(db, record); });
    return Reply::created({{"template", templateJson(record)}}, "Template created");
  });

  router.add("PUT", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    return Reply::ok(service.db.write([&](store::Connection& db) {
      auto record = requireTemplate(db, request.mailboxId(), request.param("id"));
      applyFields(body, record);
      record.updatedAt = service.clock.nowSeconds();
      store::updateTemplate(db, record);
      return nlohmann::json{{"template", templateJson(record)}};
    }),
                     "Template updated");
  });

  router.add("DELETE", base + "/:id", Access::Mailbox, [&](RequestContext& request) {
    service.db.write([&](store::Connection& db) {
      auto record = requireTemplate(db, request.mailboxId(), request.param("id"));
      store::deleteTemplate(db, record.mailboxId, record.id);
    });
    return Reply::confirmation("Template deleted");
  });
}

}  // namespace quorvel::service::routes
