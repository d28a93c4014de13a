/*
 * Turns raw message bytes into a ParsedMessage, and reads parts back out of those bytes, using
 * GMime. parseRaw builds the GMime tree. parseMessage reads the top-level headers and walks the
 * leaf parts with forEachLeaf: it takes the first plain and HTML bodies and describes each other
 * leaf as a PartInfo numbered by its depth-first position. extractPart and removeHeader parse the
 * same bytes again, and extractPart counts leaves the same way, so its index names the same leaf
 * as parseMessage's numbering. Strings taken from GMime go through safe, which turns null into an
 * empty string and sanitises UTF-8.
 */
#include "mime/message_parser.hpp"

#include <functional>

#include "common/text.hpp"
#include "mime/address_parser.hpp"
#include "mime/gmime_ptr.hpp"
#include "mime/html_text.hpp"

namespace quorvel::service::mime {

namespace {

std::string safe(const char* value) {
  return value ? text::sanitizeUtf8(value) : std::string();
}

GPtr<GMimeMessage> parseRaw(std::string_view raw) {
  ensureGMime();
  // Input whose first 4096 bytes are blank is treated as no message, and the parser is not run.
  // Content after those bytes is not looked at by this check.
  if (text::trim(raw.substr(0, 4096)).empty()) return nullptr;
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  return message;
}

AddressList readAddresses(InternetAddressList* list) {
  AddressList out;
  if (!list) return out;
  // Groups are flattened recursively, so "Team: a@x, b@x;" yields two plain entries and the group
  // name is lost.
  std::function<void(InternetAddressList*)> visit = [&](InternetAddressList* current) {
    int count = internet_address_list_length(current);
    for (int i = 0; i < count; ++i) {
      InternetAddress* address = internet_address_list_get_address(current, i);
      if (INTERNET_ADDRESS_IS_GROUP(address)) {
        visit(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
      } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
        out.push_back({text::trim(safe(internet_address_get_name(address))),
                       text::trim(safe(
                           internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))))});
      }
    }
  };
  visit(list);
  return out;
}

std::string mimeTypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return "application/octet-stream";
  GCharPtr mime(g_mime_content_type_get_mime_type(type));
  // The MIME type is lower-cased, so comparisons with text/plain and text/html hold whatever case
  // the header used.
  return text::toLower(mime ? mime.get() : "application/octet-stream");
}

std::string stripBrackets(std::string value) {
  value = text::trim(value);
  // Only one pair of surrounding angle brackets is removed, after trimming, so " <id@x> " becomes
  // id@x.
  if (value.size() >= 2 && value.front() == '<' && value.back() == '>') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Visits the leaf parts depth first; an attached message counts as one leaf.
void forEachLeaf(GMimeObject* object, const std::function<void(GMimeObject*)>& visit) {
  if (!object) return;
  // An attached message is not a multipart, so the descent stops there and the message is visited
  // whole.
  if (GMIME_IS_MULTIPART(object)) {
    auto* multipart = GMIME_MULTIPART(object);
    int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) forEachLeaf(g_mime_multipart_get_part(multipart, i), visit);
    return;
  }
  visit(object);
}

std::string leafFilename(GMimeObject* leaf) {
  if (GMIME_IS_PART(leaf)) {
    const char* name = g_mime_part_get_filename(GMIME_PART(leaf));
    if (name) return safe(name);
  }
  if (GMIME_IS_MESSAGE_PART(leaf)) {
    const char* name = g_mime_object_get_content_disposition_parameter(leaf, "filename");
    if (name) return safe(name);
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(leaf));
    std::string subject = inner ? safe(g_mime_message_get_subject(inner)) : "";
    // An attached message without a filename is named after its subject, for example Minutes.eml,
    // or message.eml when the subject is empty.
    return (subject.empty() ? std::string("message") : subject) + ".eml";
  }
  return {};
}

// Writes the decoded content of a leaf to `stream`; returns false when it has none.
bool writeLeaf(GMimeObject* leaf, GMimeStream* stream) {
  if (GMIME_IS_MESSAGE_PART(leaf)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(leaf));
    if (!inner) return false;
    // For an attached message the whole inner message is written, headers included, which gives
    // the bytes of an .eml file.
    return g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream) >= 0;
  }
  if (!GMIME_IS_PART(leaf)) return false;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(leaf));
  // A part with no content counts as present and empty: its size is 0 and extraction yields no
  // bytes.
  if (!content) return true;
  return g_mime_data_wrapper_write_to_stream(content, stream) >= 0;
}

std::int64_t decodedSize(GMimeObject* leaf) {
  GPtr<GMimeStream> counter(g_mime_stream_null_new());
  if (!writeLeaf(leaf, counter.get())) return 0;
  // The null stream only counts the bytes written, so the decoded size is found without keeping
  // the data in memory.
  return static_cast<std::int64_t>(GMIME_STREAM_NULL(counter.get())->written);
}

std::string textOf(GMimeObject* leaf) {
  // Only reached for leaves that parseMessage has checked with GMIME_IS_TEXT_PART.
  GCharPtr text(g_mime_text_part_get_text(GMIME_TEXT_PART(leaf)));
  return safe(text.get());
}

}  // namespace

std::string ParsedMessage::readableText() const {
  // A text body made only of whitespace counts as missing, and the HTML body is converted instead.
  if (!text::trim(text).empty()) return text;
  return htmlToText(html);
}

int ParsedMessage::attachmentCount() const {
  int count = 0;
  for (const auto& part : attachments) {
    // Only parts that are both inline and have a Content-ID, such as images the HTML embeds, are
    // left out of the count.
    if (part.disposition != "inline" || part.contentId.empty()) ++count;
  }
  return count;
}

std::optional<ParsedMessage> parseMessage(std::string_view raw) {
  GPtr<GMimeMessage> message = parseRaw(raw);
  if (!message) return std::nullopt;
  GMimeObject* object = GMIME_OBJECT(message.get());

  ParsedMessage parsed;
  parsed.subject = text::trim(safe(g_mime_message_get_subject(message.get())));
  parsed.messageId = stripBrackets(safe(g_mime_message_get_message_id(message.get())));
  auto inReplyTo = extractMessageIds(safe(g_mime_object_get_header(object, "In-Reply-To")));
  // Only the first id of In-Reply-To is kept, while References keeps every id in order.
  if (!inReplyTo.empty()) parsed.inReplyTo = inReplyTo.front();
  parsed.references = extractMessageIds(safe(g_mime_object_get_header(object, "References")));
  parsed.from = readAddresses(g_mime_message_get_from(message.get()));
  parsed.to = readAddresses(g_mime_message_get_to(message.get()));
  parsed.cc = readAddresses(g_mime_message_get_cc(message.get()));
  parsed.bcc = readAddresses(g_mime_message_get_bcc(message.get()));
  parsed.replyTo = readAddresses(g_mime_message_get_reply_to(message.get()));
  if (GDateTime* date = g_mime_message_get_date(message.get())) {
    parsed.date = g_date_time_to_unix(date);
  }

  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  int headerCount = headers ? g_mime_header_list_get_count(headers) : 0;
  for (int i = 0; i < headerCount; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    std::string name = safe(g_mime_header_get_name(header));
    std::string value = text::trim(safe(g_mime_header_get_value(header)));
    parsed.headers.emplace_back(name, value);
    if (text::equalsIgnoreCase(name, "Disposition-Notification-To") &&
        parsed.dispositionNotificationTo.empty()) {
      auto receipt = parseRecipientText(value);
      parsed.dispositionNotificationTo =
          receipt.addresses.empty() ? value : receipt.addresses.front().email;
    }
  }

  bool haveText = false;
  bool haveHtml = false;
  int index = 0;
  forEachLeaf(g_mime_message_get_mime_part(message.get()), [&](GMimeObject* leaf) {
    // Every leaf takes a number, the bodies included, so attachment indices skip the bodies. In
    // the order plain, html, pdf the pdf gets index 2.
    int position = index++;
    std::string type = mimeTypeOf(leaf);
    const char* dispositionValue = g_mime_object_get_disposition(leaf);
    std::string disposition = text::toLower(dispositionValue ? dispositionValue : "");
    std::string filename = leafFilename(leaf);
    // A filename alone makes a leaf an attachment even without a disposition, so a named text part
    // is never taken as a body.
    bool attachment = disposition == "attachment" || !filename.empty();
    if (GMIME_IS_TEXT_PART(leaf) && !attachment) {
      // Only the first text/plain and the first text/html leaf become bodies; a second one of
      // either type is listed as an attachment.
      if (type == "text/plain" && !haveText) {
        parsed.text = textOf(leaf);
        haveText = true;
        return;
      }
      if (type == "text/html" && !haveHtml) {
        parsed.html = textOf(leaf);
        haveHtml = true;
        return;
      }
    }
    PartInfo part;
    part.index = position;
    part.filename = filename;
    part.contentType = type;
    part.contentId = stripBrackets(safe(g_mime_object_get_content_id(leaf)));
    // With no disposition, a Content-ID alone makes the part inline; any other value becomes
    // attachment.
    part.disposition = disposition == "inline" || (disposition.empty() && !part.contentId.empty())
                           ? "inline"
                           : "attachment";
    part.size = decodedSize(leaf);
    parsed.attachments.push_back(std::move(part));
  });
  return parsed;
}

std::optional<ExtractedPart> extractPart(std::string_view raw, int index) {
  GPtr<GMimeMessage> message = parseRaw(raw);
  // Each call parses the message again. A negative index, or one past the last leaf, gives
  // nothing.
  if (!message || index < 0) return std::nullopt;
  std::optional<ExtractedPart> found;
  int position = 0;
  forEachLeaf(g_mime_message_get_mime_part(message.get()), [&](GMimeObject* leaf) {
    // Counting goes on after a match, but only the leaf at the index is written.
    if (position++ != index || found) return;
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    // A leaf that cannot be written leaves found empty, so the result is nothing.
    if (!writeLeaf(leaf, stream.get())) return;
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    ExtractedPart part;
    part.data.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    part.contentType = mimeTypeOf(leaf);
    part.filename = leafFilename(leaf);
    found = std::move(part);
  });
  return found;
}

std::string removeHeader(std::string_view raw, const char* name) {
  GPtr<GMimeMessage> message = parseRaw(raw);
  if (!message) return std::string(raw);
  GMimeObject* object = GMIME_OBJECT(message.get());
  // A message without the header is returned byte for byte instead of being serialised again.
  if (!g_mime_object_get_header(object, name)) return std::string(raw);
  // Removal repeats until no copy is left, since a header may occur more than once.
  while (g_mime_object_remove_header(object, name)) {
  }
  GCharPtr serialized(g_mime_object_to_string(object, nullptr));
  // If serialising fails, the original bytes are returned unchanged.
  return serialized ? std::string(serialized.get()) : std::string(raw);
}

}  // namespace quorvel::service::mime
