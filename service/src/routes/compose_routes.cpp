#include <cctype>

#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "routes/routes.hpp"
#include "store/blob_store.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

namespace {

constexpr std::size_t kMaxAttachmentBytes = 25 * 1024 * 1024;

// Content-Disposition with an ASCII fallback name and the exact UTF-8 name.
std::string contentDisposition(const std::string& filename) {
  std::string fallback;
  std::string encoded;
  for (unsigned char c : filename) {
    bool plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '%' && c != ';';
    fallback.push_back(plain ? static_cast<char>(c) : '_');
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded.push_back(static_cast<char>(c));
    } else {
      static const char* kHex = "0123456789ABCDEF";
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  if (fallback.empty()) fallback = "attachment";
  return "attachment; filename=\"" + fallback + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace

void registerComposeRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = kMailbox;

  router.add("POST", base + "/draft", Access::MailSend, [&](RequestContext& request) {
    return Reply::ok(
        service.sending.saveDraft(request.mailboxId(), request.body(), request.claims().mailboxId),
        "Draft saved");
  });
  router.add("POST", base + "/send", Access::MailSend, [&](RequestContext& request) {
    return Reply::ok(
        service.sending.send(request.mailboxId(), request.body(), request.claims().mailboxId),
        "Email sent");
  });
  router.add("POST", base + "/send-scheduled", Access::MailSend, [&](RequestContext& request) {
    return Reply::ok(service.sending.sendScheduled(request.mailboxId(), request.body(),
                                                   request.claims().mailboxId),
                     "Email scheduled");
  });
  router.add("GET", base + "/submissions", Access::MailSend, [&](RequestContext& request) {
    return Reply::ok(service.sending.listScheduled(request.mailboxId()));
  });
  router.add("POST", base + "/submissions/:id/cancel", Access::MailSend,
             [&](RequestContext& request) {
               return Reply::confirmation(
                   "Submission cancelled",
                   service.sending.cancel(request.mailboxId(), request.param("id")));
             });

  router.add("POST", base + "/attachments", Access::MailSend, [&](RequestContext& request) {
    const auto& http = request.http();
    if (!http.is_multipart_form_data() || !http.has_file("file")) {
      throw badRequest("Send the file as multipart form data in a part named file");
    }
    auto file = http.get_file_value("file");
    if (file.content.size() > kMaxAttachmentBytes) {
      throw ApiError(413, "The attachment is too large (at most 25 MB)");
    }
    store::BlobRecord blob;
    blob.id = newId("blob");
    blob.mailboxId = request.mailboxId();
    blob.filename = file.filename.empty() ? "attachment" : file.filename;
    blob.contentType = text::trim(file.content_type).empty() ? "application/octet-stream"
                                                             : text::trim(file.content_type);
    blob.size = static_cast<std::int64_t>(file.content.size());
    blob.data = std::move(file.content);
    blob.createdAt = service.clock.nowSeconds();
    service.db.write([&](store::Connection& db) { store::insertBlob(db, blob); });
    return Reply::created({{"blobId", blob.id},
                           {"type", blob.contentType},
                           {"size", blob.size},
                           {"name", blob.filename}},
                          "Attachment uploaded");
  });
  router.add("GET", base + "/attachments/:id/download", Access::MailRead,
             [&](RequestContext& request) {
               auto content = service.reader.attachment(request.mailboxId(), request.param("id"));
               std::string name = request.query("name").value_or(content.filename);
               Reply reply = Reply::bytes(std::move(content.data), content.contentType.empty()
                                                                       ? "application/octet-stream"
                                                                       : content.contentType);
               reply.headers.emplace_back("Content-Disposition",
                                          contentDisposition(name.empty() ? "attachment" : name));
               return reply;
             });
}

}  // namespace quorvel::service::routes
