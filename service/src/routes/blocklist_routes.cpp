#include <cctype>

#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mime/mail_address.hpp"
#include "routes/routes.hpp"
#include "store/block_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

nlohmann::json blockJson(const store::BlockRecord& block) {
  nlohmann::json entry = {
      {"_id", block.id}, {"id", block.id}, {"blockType", block.blockType}, {"value", block.value}};
  entry[block.blockType == "email" ? "address" : "domain"] = block.value;
  return entry;
}

// "example.org", also written as "@example.org" or "*@example.org".
std::string normalDomain(const std::string& value) {
  std::string domain = text::toLower(text::trim(value));
  if (text::startsWith(domain, "*@"))
    domain.erase(0, 2);
  else if (text::startsWith(domain, "@"))
    domain.erase(0, 1);
  bool letter = false;
  for (char c : domain) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) {
      throw badRequest("Invalid domain: " + value);
    }
    letter = letter || std::isalpha(static_cast<unsigned char>(c));
  }
  if (domain.empty() || !letter || domain.front() == '.' || domain.back() == '.' ||
      domain.find("..") != std::string::npos) {
    throw badRequest("Invalid domain: " + value);
  }
  return domain;
}

}  // namespace

void registerBlocklistRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/blocklist";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    auto emails = nlohmann::json::array();
    auto domains = nlohmann::json::array();
    service.db.read([&](store::Connection& db) {
      for (const auto& block : store::listBlocks(db, request.mailboxId())) {
        (block.blockType == "email" ? emails : domains).push_back(blockJson(block));
      }
    });
    return Reply::ok({{"blockedEmails", emails}, {"blockedDomains", domains}});
  });

  router.add("POST", base, Access::Mailbox, [&](RequestContext& request) {
    const auto& body = request.body();
    std::string type = fields::requireNonEmptyString(body, "blockType");
    std::string value = fields::requireNonEmptyString(body, "value");
    store::BlockRecord block;
    block.id = newId("blk");
    block.mailboxId = request.mailboxId();
    block.blockType = type;
    if (type == "email") {
      block.value = text::toLower(text::trim(value));
      if (!mime::isValidEmail(block.value)) throw badRequest("Invalid email address: " + value);
    } else if (type == "domain") {
      block.value = normalDomain(value);
    } else {
      throw badRequest("blockType must be \"email\" or \"domain\"");
    }
    block.createdAt = service.clock.nowSeconds();
    service.db.write([&](store::Connection& db) {
      if (store::blockExists(db, block.mailboxId, block.blockType, block.value)) {
        throw conflict("Already blocked");
      }
      store::insertBlock(db, block);
    });
    return Reply::created({{"block", blockJson(block)}}, "Blocked");
  });

  router.add("DELETE", "/api/mail/blocklist/:id", Access::Signed, [&](RequestContext& request) {
    service.db.write([&](store::Connection& db) {
      auto block = store::findBlock(db, request.param("id"));
      if (!block || block->mailboxId != request.claims().mailboxId) {
        throw notFound("Block not found");
      }
      store::deleteBlock(db, block->id);
    });
    return Reply::confirmation("Unblocked");
  });
}

}  // namespace quorvel::service::routes
