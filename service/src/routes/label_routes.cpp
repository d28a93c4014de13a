#include <set>

#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mail/label_slug.hpp"
#include "mail/message_json.hpp"
#include "routes/routes.hpp"
#include "store/change_log.hpp"
#include "store/label_store.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

constexpr std::size_t kMaxLabelName = 200;

nlohmann::json labelJson(store::Connection& db, const store::LabelRecord& label) {
  auto color = nlohmann::json::parse(label.colorJson, nullptr, false);
  return {
      {"_id", label.id},
      {"id", label.id},
      {"mailboxId", label.mailboxId},
      {"slug", label.slug},
      {"displayName", label.displayName},
      {"name", label.displayName},
      {"color", color.is_object() ? color : nlohmann::json({{"bg", "#e2e8f0"}, {"fg", "#0f172a"}})},
      {"parentSlug", label.parentSlug ? nlohmann::json(*label.parentSlug) : nullptr},
      {"visibility", label.visibility},
      {"showInMessageList", label.showInMessageList},
      {"showInImap", label.showInImap},
      {"sortOrder", label.sortOrder},
      {"unreadCount", store::unreadWithLabel(db, label.mailboxId, label.slug)}};
}

// A colour as a {bg, fg} record: a text becomes the background.
std::string colorJson(const nlohmann::json& value) {
  if (value.is_string()) {
    std::string bg = text::trim(value.get<std::string>());
    return nlohmann::json({{"bg", bg.empty() ? "#e2e8f0" : bg}, {"fg", "#0f172a"}}).dump();
  }
  if (value.is_object()) {
    auto pick = [&](const char* key, const char* fallback) {
      auto it = value.find(key);
      return it != value.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
    };
    return nlohmann::json({{"bg", pick("bg", "#e2e8f0")}, {"fg", pick("fg", "#0f172a")}}).dump();
  }
  throw badRequest("Field color must be a colour text or a {bg, fg} record");
}

// Applies the fields of `body` that are present to `label`.
void applyFields(store::Connection& db, const nlohmann::json& body, store::LabelRecord& label) {
  auto displayName = fields::optString(body, "displayName");
  if (!displayName) displayName = fields::optString(body, "name");
  if (displayName) {
    std::string trimmed = text::trim(*displayName);
    if (trimmed.empty()) throw badRequest("Missing field: displayName");
    if (trimmed.size() > kMaxLabelName) throw badRequest("The label name is too long");
    label.displayName = trimmed;
  }
  if (auto slug = fields::optString(body, "slug")) {
    if (!mail::isValidLabelSlug(*slug)) {
      throw badRequest("Invalid label slug: use up to 60 of a-z, 0-9, -, _ and /");
    }
    label.slug = *slug;
  }
  if (body.contains("color") && !body["color"].is_null())
    label.colorJson = colorJson(body["color"]);
  if (body.contains("parentSlug")) {
    auto parent = fields::optString(body, "parentSlug");
    if (parent && parent->empty()) parent.reset();
    if (parent) {
      if (*parent == label.slug) throw badRequest("A label cannot be its own parent");
      auto ancestor = store::findLabelBySlug(db, label.mailboxId, *parent);
      if (!ancestor) throw badRequest("Parent label not found: " + *parent);
      // Walking up from the new parent must never reach this label, or the
      // whole branch would lose its way to the top level.
      std::set<std::string> seen;
      while (ancestor) {
        if (!label.id.empty() && ancestor->id == label.id) {
          throw badRequest("A label cannot be nested under one of its own sub-labels");
        }
        if (!ancestor->parentSlug || !seen.insert(ancestor->id).second) break;
        ancestor = store::findLabelBySlug(db, label.mailboxId, *ancestor->parentSlug);
      }
    }
    label.parentSlug = parent;
  }
  if (auto visibility = fields::optString(body, "visibility")) {
    if (*visibility != "show" && *visibility != "hide" && *visibility != "show-if-unread") {
      throw badRequest("visibility must be show, hide or show-if-unread");
    }
    label.visibility = *visibility;
  }
  if (auto show = fields::optBool(body, "showInMessageList")) label.showInMessageList = *show;
  if (auto show = fields::optBool(body, "showInImap")) label.showInImap = *show;
  if (auto order = fields::optInt(body, "sortOrder")) label.sortOrder = *order;
}

store::LabelRecord requireLabel(store::Connection& db, const std::string& mailboxId,
                                const std::string& id) {
  auto label = store::findLabel(db, mailboxId, id);
  if (!label) throw notFound("Label not found");
  return *label;
}

void recordMessagesChanged(store::Connection& db, const std::vector<std::int64_t>& rows,
                           const std::string& mailboxId, const mail::MailOptions& options,
                           std::int64_t now) {
  for (auto rowId : rows) {
    if (auto row = store::findByRowId(db, rowId)) {
      store::recordChange(db, mailboxId, mail::wireId(*row, options), store::ChangeKind::Updated,
                          now);
    }
  }
}

}  // namespace

void registerLabelRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/labels";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.db.read([&](store::Connection& db) {
      auto list = nlohmann::json::array();
      for (const auto& label : store::listLabels(db, request.mailboxId())) {
        list.push_back(labelJson(db, label));
      }
      return nlohmann::json{{"labels", list}};
    }));
  });

  router.add("POST", base, Access::MailLabels, [&](RequestContext& request) {
    const auto& body = request.body();
    return Reply::created(service.db.write([&](store::Connection& db) {
      store::LabelRecord label;
      label.id = newId("lbl");
      label.mailboxId = request.mailboxId();
      label.createdAt = service.clock.nowSeconds();
      label.sortOrder = static_cast<std::int64_t>(store::listLabels(db, label.mailboxId).size());
      applyFields(db, body, label);
      if (label.displayName.empty()) {
        if (label.slug.empty()) throw badRequest("Missing field: displayName");
        label.displayName = label.slug;
      }
      if (label.slug.empty()) label.slug = mail::labelSlugFromName(label.displayName);
      if (label.slug.empty())
        throw badRequest("The label name has no letters or digits for a slug");
      if (store::findLabelBySlug(db, label.mailboxId, label.slug)) {
        throw conflict("A label with this slug already exists");
      }
      store::insertLabel(db, label);
      return nlohmann::json{{"label", labelJson(db, label)}};
    }),
                          "Label created");
  });

  router.add("PUT", base + "/:id", Access::MailLabels, [&](RequestContext& request) {
    const auto& body = request.body();
    return Reply::ok(service.db.write([&](store::Connection& db) {
      auto label = requireLabel(db, request.mailboxId(), request.param("id"));
      std::string oldSlug = label.slug;
      applyFields(db, body, label);
      if (label.slug != oldSlug) {
        if (store::findLabelBySlug(db, label.mailboxId, label.slug)) {
          throw conflict("A label with this slug already exists");
        }
        auto rows = store::messagesWithLabel(db, label.mailboxId, oldSlug);
        store::renameLabelOnMessages(db, label.mailboxId, oldSlug, label.slug);
        for (auto& child : store::listLabels(db, label.mailboxId)) {
          if (child.parentSlug == oldSlug) {
            child.parentSlug = label.slug;
            store::updateLabel(db, child);
          }
        }
        recordMessagesChanged(db, rows, label.mailboxId, service.options,
                              service.clock.nowSeconds());
      }
      store::updateLabel(db, label);
      return nlohmann::json{{"label", labelJson(db, label)}};
    }),
                     "Label updated");
  });

  router.add("DELETE", base + "/:id", Access::MailLabels, [&](RequestContext& request) {
    service.db.write([&](store::Connection& db) {
      auto label = requireLabel(db, request.mailboxId(), request.param("id"));
      auto rows = store::messagesWithLabel(db, label.mailboxId, label.slug);
      for (auto rowId : rows) store::removeLabel(db, rowId, label.slug);
      for (auto& child : store::listLabels(db, label.mailboxId)) {
        if (child.parentSlug == label.slug) {
          child.parentSlug.reset();
          store::updateLabel(db, child);
        }
      }
      store::deleteLabel(db, label.mailboxId, label.id);
      recordMessagesChanged(db, rows, label.mailboxId, service.options, service.clock.nowSeconds());
    });
    return Reply::confirmation("Label deleted");
  });
}

}  // namespace quorvel::service::routes
