#include "sending/compose_request.hpp"

#include <set>

#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/text.hpp"
#include "mime/address_parser.hpp"

namespace quorvel::service::sending {

namespace {

constexpr std::size_t kMaxSubject = 2000;
constexpr std::size_t kMaxRecipients = 500;

mime::AddressList recipients(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string() && !it->is_array()) {
    throw badRequest(std::string("Field ") + key + " must be a text or a list of addresses");
  }
  auto parsed = mime::parseRecipients(*it);
  if (!parsed.invalid.empty()) {
    throw badRequest("Invalid recipient address: " + parsed.invalid.front());
  }
  return parsed.addresses;
}

std::vector<std::string> messageIds(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  std::vector<std::string> ids;
  if (it->is_string()) return mime::extractMessageIds(it->get<std::string>());
  if (it->is_array()) {
    for (const auto& item : *it) {
      if (!item.is_string()) continue;
      auto found = mime::extractMessageIds(item.get<std::string>());
      if (found.empty() && !text::trim(item.get<std::string>()).empty()) {
        found.push_back(text::trim(item.get<std::string>()));
      }
      ids.insert(ids.end(), found.begin(), found.end());
    }
    return ids;
  }
  throw badRequest(std::string("Field ") + key + " must be a text");
}

// The References chain as the writer gave it, each id once (its first place
// wins), ending with the answered message so that receivers that only read
// the last id still find the parent.
std::vector<std::string> threadChain(const std::vector<std::string>& given,
                                     const std::string& inReplyTo) {
  std::vector<std::string> chain;
  std::set<std::string> seen;
  for (const auto& id : given) {
    if (id == inReplyTo || !seen.insert(id).second) continue;
    chain.push_back(id);
  }
  if (!inReplyTo.empty()) chain.push_back(inReplyTo);
  return chain;
}

}  // namespace

ComposeRequest parseComposeRequest(const nlohmann::json& body) {
  if (!body.is_object()) throw badRequest("Request body must be a JSON object");
  ComposeRequest request;
  request.to = recipients(body, "to");
  request.cc = recipients(body, "cc");
  request.bcc = recipients(body, "bcc");
  if (request.to.size() + request.cc.size() + request.bcc.size() > kMaxRecipients) {
    throw badRequest("Too many recipients");
  }
  request.subject = fields::optString(body, "subject").value_or("");
  if (request.subject.size() > kMaxSubject) throw badRequest("The subject is too long");
  request.html = fields::optString(body, "html");
  request.text = fields::optString(body, "text").value_or("");
  request.requestReadReceipt = fields::optBool(body, "requestReadReceipt").value_or(false);
  request.identityId = fields::optString(body, "identityId");
  if (request.identityId && text::trim(*request.identityId).empty()) request.identityId.reset();
  request.oldDraftId = fields::optString(body, "oldDraftId");
  if (request.oldDraftId && request.oldDraftId->empty()) request.oldDraftId.reset();
  request.sendAt = fields::optString(body, "sendAt");

  auto inReplyTo = messageIds(body, "inReplyTo");
  if (!inReplyTo.empty()) request.inReplyTo = inReplyTo.front();
  request.references = threadChain(messageIds(body, "references"), request.inReplyTo);

  auto attachments = body.find("attachments");
  if (attachments != body.end() && !attachments->is_null()) {
    if (!attachments->is_array()) throw badRequest("Field attachments must be a list");
    for (const auto& item : *attachments) {
      if (!item.is_object()) throw badRequest("Each attachment must be a record with a blobId");
      AttachmentRef ref;
      ref.blobId = fields::requireNonEmptyString(item, "blobId");
      ref.name = fields::optString(item, "name").value_or("");
      ref.type = fields::optString(item, "type").value_or("");
      request.attachments.push_back(std::move(ref));
    }
  }
  return request;
}

}  // namespace quorvel::service::sending
