/*
 * Turns envelopes and body descriptions into Internet header blocks and MIME body entities through
 * GMime, which is initialised once per process before the first writer builds its format options.
 * Headers are assembled field by field: address and subject fields come from GMime and are cached
 * in fields_, while Date, Message-ID, In-Reply-To and References are formatted as plain text.
 * Bodies are built bottom-up from leaf parts (text, files, calendar, forwarded message) nested in
 * multipart containers, then serialised with CRLF line ends. GMime objects created here are held
 * in owning pointers and passed on with release() when they become part of a larger object.
 */
#include "mime_writer.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "civil_time.hpp"

namespace quorvel::demo {
namespace {

// g_mime_init() counts its callers, so taking one reference for the life of the process is
// harmless whether or not the service initialised GMime first.
void ensureGMime() {
  // The function-local static runs its initialiser exactly once, even when first callers race, and
  // later calls only read the flag.
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
}

// Adopts the GLib-allocated string and copies it into a std::string; a null result from GMime
// gives an empty string.
std::string takeString(char* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// Text is handed to GMime with LF line ends; the writer emits CRLF for every line.
std::string withUnixLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR of a CR LF pair is dropped, so "a\r\nb" becomes "a\nb" while a lone CR is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// The bytes are wrapped in a memory stream and marked as not yet transfer-encoded, so GMime
// applies the part's content encoding when the part is written.
void setContent(GMimePart* part, std::string_view data) {
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.data(), data.size()));
  GObjectPtr<GMimeDataWrapper> wrapper(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, wrapper.get());
}

// GMime inspects the part's content and picks a transfer encoding that meets the 7-bit constraint,
// so the written entity stays 7-bit.
void useBestTextEncoding(GMimePart* part) {
  g_mime_part_set_content_encoding(
      part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
}

// Builds a text/<subtype> leaf labelled utf-8; release() moves the single reference into the
// returned pointer, upcast to GMimeObject.
GObjectPtr<GMimeObject> textPart(const char* subtype, std::string_view text) {
  GObjectPtr<GMimePart> part(g_mime_part_new_with_type("text", subtype));
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "utf-8");
  setContent(part.get(), withUnixLineEnds(text));
  useBestTextEncoding(part.get());
  return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

GObjectPtr<GMimeObject> filePart(const MimeFile& file, bool inlinePart) {
  // The media type splits at the first slash, so "application/pdf" gives type "application" and
  // subtype "pdf"; a type without a slash throws before any GMime object is made.
  const std::size_t slash = file.mediaType.find('/');
  if (slash == std::string::npos) throw std::invalid_argument("media type without subtype");
  const std::string type = file.mediaType.substr(0, slash);
  const std::string subtype = file.mediaType.substr(slash + 1);
  GObjectPtr<GMimePart> part(g_mime_part_new_with_type(type.c_str(), subtype.c_str()));
  GMimeObject* object = GMIME_OBJECT(part.get());
  // Text files get the same charset, line-end and encoding treatment as body text; every other
  // type is forced to base64 whatever its content.
  if (type == "text") {
    g_mime_object_set_content_type_parameter(object, "charset", "utf-8");
    setContent(part.get(), withUnixLineEnds(file.data));
    useBestTextEncoding(part.get());
  } else {
    setContent(part.get(), file.data);
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
  }
  // The name goes both into the Content-Type name parameter and the disposition filename; inline
  // is used for the related parts the HTML refers to by Content-ID.
  g_mime_object_set_content_type_parameter(object, "name", file.filename.c_str());
  g_mime_object_set_disposition(object, inlinePart ? "inline" : "attachment");
  g_mime_part_set_filename(part.get(), file.filename.c_str());
  // An empty contentId leaves the Content-ID header out.
  if (!file.contentId.empty()) g_mime_part_set_content_id(part.get(), file.contentId.c_str());
  return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

GObjectPtr<GMimeObject> calendarPart(std::string_view calendar) {
  GObjectPtr<GMimePart> part(g_mime_part_new_with_type("text", "calendar"));
  GMimeObject* object = GMIME_OBJECT(part.get());
  g_mime_object_set_content_type_parameter(object, "charset", "utf-8");
  // method=REQUEST in the Content-Type marks the iCalendar data as an invitation request; the part
  // is always attached under the fixed name invite.ics.
  g_mime_object_set_content_type_parameter(object, "method", "REQUEST");
  g_mime_object_set_content_type_parameter(object, "name", "invite.ics");
  setContent(part.get(), withUnixLineEnds(calendar));
  useBestTextEncoding(part.get());
  g_mime_object_set_disposition(object, "attachment");
  g_mime_part_set_filename(part.get(), "invite.ics");
  return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

// Parses the raw source into a GMimeMessage and wraps it as a message/rfc822 part; a source that
// does not parse throws std::invalid_argument and nothing is attached.
GObjectPtr<GMimeObject> forwardedPart(std::string_view raw, const std::string& filename) {
  GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!message) throw std::invalid_argument("forwarded message does not parse");
  GObjectPtr<GMimeMessagePart> part(g_mime_message_part_new_with_message("rfc822", message.get()));
  GMimeObject* object = GMIME_OBJECT(part.get());
  g_mime_object_set_disposition(object, "attachment");
  g_mime_object_set_content_disposition_parameter(object, "filename", filename.c_str());
  return GObjectPtr<GMimeObject>(GMIME_OBJECT(part.release()));
}

// Owns a multipart container while parts are added; finish() hands that ownership to the caller,
// after which multipart_ is empty and the builder must not be used again.
class MultipartBuilder {
 public:
  // An explicit boundary replaces one GMime would choose; body() passes names derived from its
  // tag.
  MultipartBuilder(const char* subtype, std::string boundary)
      : multipart_(g_mime_multipart_new_with_subtype(subtype)) {
    g_mime_multipart_set_boundary(multipart_.get(), boundary.c_str());
  }
  void add(const GObjectPtr<GMimeObject>& part) {
    g_mime_multipart_add(multipart_.get(), part.get());
  }
  void setParameter(const char* name, const char* value) {
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(multipart_.get()), name, value);
  }
  GObjectPtr<GMimeObject> finish() {
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(multipart_.release()));
  }

 private:
  GObjectPtr<GMimeMultipart> multipart_;
};

void addAddresses(InternetAddressList* list, const std::vector<MailAddress>& addresses) {
  for (const MailAddress& address : addresses) {
    // An empty display name is passed as null, so the field holds the bare address; the utf-8
    // charset applies when the name has to be encoded.
    GObjectPtr<InternetAddress> mailbox(internet_address_mailbox_new(
        address.name.empty() ? nullptr : address.name.c_str(), address.email.c_str()));
    internet_address_set_charset(mailbox.get(), "utf-8");
    internet_address_list_add(list, mailbox.get());
  }
}

// Adds the angle brackets that Envelope and BodyContent identifiers are stored without.
std::string angle(std::string_view id) {
  return "<" + std::string(id) + ">";
}

}  // namespace

// The comma expression initialises GMime before g_mime_format_options_new runs inside the member
// initialiser; the DOS newline format makes GMime write CRLF line ends.
MimeWriter::MimeWriter() : format_((ensureGMime(), g_mime_format_options_new())) {
  g_mime_format_options_set_newline_format(format_.get(), GMIME_NEWLINE_FORMAT_DOS);
}

const std::string& MimeWriter::addressField(const char* name,
                                            const std::vector<MailAddress>& addresses) const {
  // The cache key is the field name followed by one line per address holding name, tab and email,
  // so the same addresses under another field name, or in another order, are cached separately.
  std::string key(name);
  for (const MailAddress& address : addresses) {
    key += '\n' + address.name + '\t' + address.email;
  }
  auto found = fields_.find(key);
  // Results are references into fields_; std::unordered_map keeps element references valid across
  // later insertions, so a later cache miss does not invalidate an earlier result.
  if (found != fields_.end()) return found->second;

  // A throwaway message serves only as a header container, so that GMime's own header writer
  // produces the folded field text.
  GObjectPtr<GMimeMessage> message(g_mime_message_new(FALSE));
  GObjectPtr<InternetAddressList> list(internet_address_list_new());
  addAddresses(list.get(), addresses);
  const std::string value =
      takeString(internet_address_list_to_string(list.get(), format_.get(), TRUE));
  // Set as a raw value: GMime folds the encoded address list without encoding it again.
  g_mime_object_set_header(GMIME_OBJECT(message.get()), name, value.c_str(), nullptr);
  return fields_
      .emplace(std::move(key),
               takeString(g_mime_object_get_headers(GMIME_OBJECT(message.get()), format_.get())))
      .first->second;
}

// The "Subject\n" prefix keeps subject keys apart from the address keys; passing charset utf-8
// lets GMime encode non-ASCII subjects.
const std::string& MimeWriter::subjectField(const std::string& subject) const {
  const std::string key = "Subject\n" + subject;
  auto found = fields_.find(key);
  if (found != fields_.end()) return found->second;
  GObjectPtr<GMimeMessage> message(g_mime_message_new(FALSE));
  g_mime_message_set_subject(message.get(), subject.c_str(), "utf-8");
  return fields_
      .emplace(key,
               takeString(g_mime_object_get_headers(GMIME_OBJECT(message.get()), format_.get())))
      .first->second;
}

std::string MimeWriter::formatDate(std::int64_t date, int utcOffset) {
  static constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Adding the offset before converting gives the local wall-clock time; the zone is built from
  // the offset's magnitude, so 7200 gives "+0200" and -16200 gives "-0430".
  const CivilTime t = civilFromUnix(date + utcOffset);
  const int magnitude = utcOffset < 0 ? -utcOffset : utcOffset;
  char buffer[48];
  // weekday counts from Sunday as 0 and month is 1-based, hence the -1.
  std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                kWeekdays[t.weekday], t.day, kMonths[t.month - 1], t.year, t.hour, t.minute,
                t.second, utcOffset < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
  return buffer;
}

std::string MimeWriter::headers(const Envelope& envelope) const {
  std::string out;
  out.reserve(512);
  // From is always written, wrapped in a one-element list; To, Cc and Reply-To appear only when
  // non-empty, in this fixed order.
  out += addressField("From", {envelope.from});
  if (!envelope.to.empty()) out += addressField("To", envelope.to);
  if (!envelope.cc.empty()) out += addressField("Cc", envelope.cc);
  if (!envelope.replyTo.empty()) out += addressField("Reply-To", envelope.replyTo);
  out += subjectField(envelope.subject);
  out += "Date: " + formatDate(envelope.date, envelope.utcOffset) + "\r\n";
  out += "Message-ID: " + angle(envelope.messageId) + "\r\n";
  if (!envelope.inReplyTo.empty()) out += "In-Reply-To: " + angle(envelope.inReplyTo) + "\r\n";
  if (!envelope.references.empty()) {
    // One identifier per line after the first keeps every line short, however long the chain.
    out += "References:";
    // Identifiers a, b and c give "References: <a>" followed by " <b>" and " <c>" on continuation
    // lines.
    for (std::size_t i = 0; i < envelope.references.size(); ++i) {
      out += i == 0 ? " " : "\r\n ";
      out += angle(envelope.references[i]);
    }
    out += "\r\n";
  }
  if (!envelope.dispositionNotificationTo.empty()) {
    out += addressField("Disposition-Notification-To", envelope.dispositionNotificationTo);
  }
  // Extra headers are copied verbatim, with no encoding or folding, after the standard fields.
  for (const auto& [name, value] : envelope.extraHeaders) out += name + ": " + value + "\r\n";
  // MIME-Version ends the block because body() begins with the entity's own header lines, so
  // message(headers, body) yields one continuous header section.
  out += "MIME-Version: 1.0\r\n";
  return out;
}

std::string MimeWriter::body(const BodyContent& content, std::string_view boundaryTag) const {
  int boundaries = 0;
  // Boundaries are numbered in creation order: with tag "t", a body with related images, plain
  // text and attachments gets "=_qv_t_1" for related, "=_qv_t_2" for alternative and "=_qv_t_3"
  // for mixed.
  const auto nextBoundary = [&] {
    return "=_qv_" + std::string(boundaryTag) + "_" + std::to_string(++boundaries);
  };

  GObjectPtr<GMimeObject> htmlPart;
  if (!content.html.empty()) {
    htmlPart = textPart("html", content.html);
    // Inline files nest with the HTML in multipart/related; the HTML is added first as the root,
    // and the type parameter names its media type.
    if (!content.related.empty()) {
      MultipartBuilder related("related", nextBoundary());
      related.setParameter("type", "text/html");
      related.add(htmlPart);
      for (const MimeFile& file : content.related) related.add(filePart(file, true));
      htmlPart = related.finish();
    }
  }

  GObjectPtr<GMimeObject> core;
  // Text and HTML together become multipart/alternative with the plain part first; HTML alone is
  // used as is; without HTML a plain part is written even for empty text, so a body always has a
  // leaf part.
  if (!content.text.empty() && htmlPart) {
    MultipartBuilder alternative("alternative", nextBoundary());
    alternative.add(textPart("plain", content.text));
    alternative.add(htmlPart);
    core = alternative.finish();
  } else if (htmlPart) {
    core = std::move(htmlPart);
  } else {
    core = textPart("plain", content.text);
  }

  // Any attachment, calendar or forwarded message wraps the core in multipart/mixed; the extra
  // parts follow it in the fixed order files, invitation, forwarded message.
  const bool mixed = !content.attachments.empty() || !content.calendar.empty() ||
                     !content.forwardedMessage.empty();
  if (mixed) {
    MultipartBuilder outer("mixed", nextBoundary());
    outer.add(core);
    for (const MimeFile& file : content.attachments) outer.add(filePart(file, false));
    if (!content.calendar.empty()) outer.add(calendarPart(content.calendar));
    if (!content.forwardedMessage.empty()) {
      outer.add(forwardedPart(content.forwardedMessage, content.forwardedFilename));
    }
    core = outer.finish();
  }
  // Serialising with format_ gives the entity's header lines, a blank line and the content, all
  // with CRLF ends.
  return takeString(g_mime_object_to_string(core.get(), format_.get()));
}

}  // namespace quorvel::demo
