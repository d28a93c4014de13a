#include "demo_message_parser.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

namespace quorvel::demo::testing {
namespace {

struct Unref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

void ensureGMime() {
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string text(const char* value) {
  return value != nullptr ? value : "";
}

std::vector<ParsedAddress> addresses(InternetAddressList* list) {
  std::vector<ParsedAddress> out;
  for (int i = 0; list != nullptr && i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
    out.push_back({text(internet_address_get_name(address)),
                   text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
  }
  return out;
}

std::string mimeType(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  char* name = g_mime_content_type_get_mime_type(type);
  std::string out = lower(text(name));
  g_free(name);
  return out;
}

void walk(GMimeObject* object, ParsedMessage& message) {
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    message.multipartTypes.push_back(mimeType(object));
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
      walk(g_mime_multipart_get_part(multipart, i), message);
    }
    return;
  }
  ParsedPart part;
  part.contentType = mimeType(object);
  part.disposition = lower(text(g_mime_object_get_disposition(object)));
  part.contentId = text(g_mime_object_get_content_id(object));
  GMimeParamList* parameters =
      g_mime_content_type_get_parameters(g_mime_object_get_content_type(object));
  for (int i = 0; parameters != nullptr && i < g_mime_param_list_length(parameters); ++i) {
    GMimeParam* parameter = g_mime_param_list_get_parameter_at(parameters, i);
    part.typeParameters[lower(text(g_mime_param_get_name(parameter)))] =
        text(g_mime_param_get_value(parameter));
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* embedded = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (embedded != nullptr) {
      message.embeddedMessageIds.push_back(text(g_mime_message_get_message_id(embedded)));
    }
    part.filename = text(g_mime_object_get_content_disposition_parameter(object, "filename"));
  } else if (GMIME_IS_PART(object)) {
    part.filename = text(g_mime_part_get_filename(GMIME_PART(object)));
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (content != nullptr) {
      Owned<GMimeStream> stream(g_mime_stream_mem_new());
      g_mime_data_wrapper_write_to_stream(content, stream.get());
      GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
      part.content.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    }
  }
  message.parts.push_back(std::move(part));
}

}  // namespace

std::optional<ParsedMessage> parseMessage(std::string_view raw) {
  ensureGMime();
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!parsed) return std::nullopt;
  GMimeMessage* message = parsed.get();
  GMimeObject* object = GMIME_OBJECT(message);

  ParsedMessage out;
  out.subject = text(g_mime_message_get_subject(message));
  out.from = addresses(g_mime_message_get_from(message));
  out.to = addresses(g_mime_message_get_to(message));
  out.cc = addresses(g_mime_message_get_cc(message));
  if (GDateTime* date = g_mime_message_get_date(message)) out.date = g_date_time_to_unix(date);
  out.messageId = text(g_mime_message_get_message_id(message));
  if (const char* inReplyTo = g_mime_object_get_header(object, "In-Reply-To")) {
    char* id = g_mime_utils_decode_message_id(inReplyTo);
    out.inReplyTo = text(id);
    g_free(id);
  }
  if (const char* references = g_mime_object_get_header(object, "References")) {
    GMimeReferences* list = g_mime_references_parse(nullptr, references);
    for (int i = 0; list != nullptr && i < g_mime_references_length(list); ++i) {
      out.references.push_back(text(g_mime_references_get_message_id(list, i)));
    }
    if (list != nullptr) g_mime_references_free(list);
  }
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    out.rawHeaders[lower(text(g_mime_header_get_name(header)))] =
        text(g_mime_header_get_raw_value(header));
  }
  if (GMimeObject* body = g_mime_message_get_mime_part(message)) {
    out.topContentType = mimeType(body);
    walk(body, out);
  }
  return out;
}

}  // namespace quorvel::demo::testing
