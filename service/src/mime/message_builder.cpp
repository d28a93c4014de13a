/*
 * Serialises an outgoing message into MIME bytes through GMime. buildMessage sets the headers and
 * builds the body part. It then wraps that body in related and mixed multiparts as inline and
 * attached files require, encodes the result for 7-bit transport and writes it out. textPart,
 * binaryPart and wrap each make one part and return it as an owned GPtr<GMimeObject>.
 */
#include "mime/message_builder.hpp"

#include "common/random_id.hpp"
#include "common/text.hpp"
#include "mime/gmime_ptr.hpp"
#include "mime/html_text.hpp"

namespace quorvel::service::mime {

namespace {

void addAddresses(GMimeMessage* message, GMimeAddressType type, const AddressList& list) {
  for (const auto& address : list) {
    // An empty display name is passed as null, so the mailbox is written as a bare address.
    g_mime_message_add_mailbox(message, type, address.name.empty() ? nullptr : address.name.c_str(),
                               address.email.c_str());
  }
}

GPtr<GMimeObject> textPart(const char* subtype, const std::string& content) {
  GPtr<GMimeTextPart> part(g_mime_text_part_new_with_subtype(subtype));
  g_mime_text_part_set_text(part.get(), content.c_str());
  // The typed pointer is released into the returned object pointer, so exactly one owned reference
  // moves to the caller.
  return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

GPtr<GMimeObject> binaryPart(const OutgoingAttachment& attachment) {
  std::string type =
      attachment.contentType.empty() ? "application/octet-stream" : attachment.contentType;
  auto slash = type.find('/');
  std::string major = slash == std::string::npos ? "application" : type.substr(0, slash);
  std::string minor = slash == std::string::npos ? "octet-stream" : type.substr(slash + 1);
  auto semicolon = minor.find(';');
  // Parameters after a semicolon are dropped from the subtype, so "text/csv; charset=utf-8" gives
  // major text and minor csv. A type with no slash falls back to application/octet-stream.
  if (semicolon != std::string::npos) minor = text::trim(minor.substr(0, semicolon));
  GPtr<GMimePart> part(g_mime_part_new_with_type(major.c_str(), minor.c_str()));
  GPtr<GMimeStream> stream(
      g_mime_stream_mem_new_with_buffer(attachment.data.data(), attachment.data.size()));
  GPtr<GMimeDataWrapper> content(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part.get(), content.get());
  // Files are always sent in base64, whatever their content.
  g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
  // A Content-ID marks a part that the HTML embeds, so it is shown inline; any other file is an
  // attachment.
  if (!attachment.contentId.empty()) {
    g_mime_object_set_content_id(GMIME_OBJECT(part.get()), attachment.contentId.c_str());
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "inline");
  } else {
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
  }
  // Set after the disposition, which would otherwise replace the filename parameter.
  if (!attachment.filename.empty())
    g_mime_part_set_filename(part.get(), attachment.filename.c_str());
  return GPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

GPtr<GMimeObject> wrap(const char* subtype, std::vector<GPtr<GMimeObject>> parts) {
  GPtr<GMimeMultipart> multipart(g_mime_multipart_new_with_subtype(subtype));
  // Each child stays alive through the multipart's own reference after the GPtrs in parts are
  // destroyed when wrap returns.
  for (auto& part : parts) g_mime_multipart_add(multipart.get(), part.get());
  return GPtr<GMimeObject>(GMIME_OBJECT(multipart.release()));
}

std::string bracketed(const std::string& id) {
  return "<" + id + ">";
}

}  // namespace

std::string newMessageId(const std::string& domain) {
  // Without a domain the id falls back to quorvel.local.
  return randomHex(12) + "@" + (domain.empty() ? std::string("quorvel.local") : domain);
}

std::string buildMessage(const OutgoingMessage& outgoing) {
  ensureGMime();
  GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
  GMimeObject* object = GMIME_OBJECT(message.get());

  // from is a single address, so it is wrapped in a one-item list for addAddresses.
  addAddresses(message.get(), GMIME_ADDRESS_TYPE_FROM, {outgoing.from});
  if (outgoing.sender) addAddresses(message.get(), GMIME_ADDRESS_TYPE_SENDER, {*outgoing.sender});
  addAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, outgoing.to);
  addAddresses(message.get(), GMIME_ADDRESS_TYPE_CC, outgoing.cc);
  addAddresses(message.get(), GMIME_ADDRESS_TYPE_BCC, outgoing.bcc);
  addAddresses(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, outgoing.replyTo);
  g_mime_message_set_subject(message.get(), outgoing.subject.c_str(), "utf-8");
  DateTimePtr date(g_date_time_new_from_unix_utc(outgoing.date));
  g_mime_message_set_date(message.get(), date.get());
  g_mime_message_set_message_id(message.get(), outgoing.messageId.c_str());
  if (!outgoing.inReplyTo.empty()) {
    // In-Reply-To and References are set as raw header text, so each id is bracketed here.
    // References are joined with single spaces, for example <a@x> <b@x>.
    g_mime_object_set_header(object, "In-Reply-To", bracketed(outgoing.inReplyTo).c_str(), nullptr);
  }
  if (!outgoing.references.empty()) {
    std::string references;
    for (const auto& id : outgoing.references) {
      if (!references.empty()) references += " ";
      references += bracketed(id);
    }
    g_mime_object_set_header(object, "References", references.c_str(), nullptr);
  }
  if (outgoing.dispositionNotificationTo) {
    g_mime_object_set_header(object, "Disposition-Notification-To",
                             outgoing.dispositionNotificationTo->c_str(), nullptr);
  }
  for (const auto& [name, value] : outgoing.extraHeaders) {
    g_mime_object_set_header(object, name.c_str(), value.c_str(), "utf-8");
  }

  std::string plain = outgoing.text;
  // When there is HTML but no plain text, the plain part is derived from the HTML, so every body
  // carries text/plain.
  if (plain.empty() && outgoing.html) plain = htmlToText(*outgoing.html);

  GPtr<GMimeObject> body;
  // HTML or a calendar makes the body multipart/alternative, with plain text first. For example,
  // HTML with one cid image and one PDF gives mixed[related[alternative[plain, html], image],
  // pdf]. Without HTML or a calendar the body is a single text/plain part.
  if (outgoing.html || outgoing.calendar) {
    std::vector<GPtr<GMimeObject>> alternatives;
    alternatives.push_back(textPart("plain", plain));
    if (outgoing.html) alternatives.push_back(textPart("html", *outgoing.html));
    if (outgoing.calendar) {
      auto calendar = textPart("calendar", outgoing.calendar->ics);
      // The iTIP method is also carried as a Content-Type parameter, giving for example
      // text/calendar; method=REQUEST.
      g_mime_object_set_content_type_parameter(calendar.get(), "method",
                                               outgoing.calendar->method.c_str());
      alternatives.push_back(std::move(calendar));
    }
    body = wrap("alternative", std::move(alternatives));
  } else {
    body = textPart("plain", plain);
  }

  std::vector<GPtr<GMimeObject>> inlineParts;
  std::vector<GPtr<GMimeObject>> attachedParts;
  for (const auto& attachment : outgoing.attachments) {
    (attachment.contentId.empty() ? attachedParts : inlineParts).push_back(binaryPart(attachment));
  }
  if (!inlineParts.empty()) {
    std::vector<GPtr<GMimeObject>> related;
    related.push_back(std::move(body));
    for (auto& part : inlineParts) related.push_back(std::move(part));
    body = wrap("related", std::move(related));
  }
  if (!attachedParts.empty()) {
    std::vector<GPtr<GMimeObject>> mixed;
    mixed.push_back(std::move(body));
    for (auto& part : attachedParts) mixed.push_back(std::move(part));
    // The mixed wrapper is applied last, so attachments sit outside the related part and the body
    // stays its first child.
    body = wrap("mixed", std::move(mixed));
  }
  g_mime_message_set_mime_part(message.get(), body.get());
  // The 7-bit constraint makes GMime choose transfer encodings for 8-bit content before
  // serialisation.
  g_mime_object_encode(object, GMIME_ENCODING_CONSTRAINT_7BIT);

  GCharPtr serialized(g_mime_object_to_string(object, nullptr));
  // A failed serialisation yields an empty string rather than an error.
  return serialized ? std::string(serialized.get()) : std::string();
}

}  // namespace quorvel::service::mime
