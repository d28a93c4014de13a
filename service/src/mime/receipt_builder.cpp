/*
 * Builds a read receipt for a displayed message. buildReadReceipt sets headers that thread the
 * receipt to the original message. It then puts a multipart/report with report-type
 * disposition-notification as the body. That report holds a plain-text explanation first, then a
 * message/disposition-notification part with the machine-readable fields.
 */
#include "mime/receipt_builder.hpp"

#include "mime/gmime_ptr.hpp"

namespace quorvel::service::mime {

std::string buildReadReceipt(const ReadReceipt& receipt) {
  ensureGMime();
  GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
  GMimeObject* object = GMIME_OBJECT(message.get());
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                             receipt.from.name.empty() ? nullptr : receipt.from.name.c_str(),
                             receipt.from.email.c_str());
  // The receipt goes to the address in receipt.to, with no display name.
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, receipt.to.c_str());
  // The original subject is used as given, behind a fixed "Read: " prefix, and it appears again in
  // the explanatory text.
  std::string subject = "Read: " + receipt.originalSubject;
  g_mime_message_set_subject(message.get(), subject.c_str(), "utf-8");
  DateTimePtr date(g_date_time_new_from_unix_utc(receipt.date));
  g_mime_message_set_date(message.get(), date.get());
  g_mime_message_set_message_id(message.get(), receipt.messageId.c_str());
  // The original id is bracketed once and reused for In-Reply-To, References and
  // Original-Message-ID.
  std::string original = "<" + receipt.originalMessageId + ">";
  g_mime_object_set_header(object, "In-Reply-To", original.c_str(), nullptr);
  g_mime_object_set_header(object, "References", original.c_str(), nullptr);

  GPtr<GMimeMultipart> report(g_mime_multipart_new_with_subtype("report"));
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(report.get()), "report-type",
                                           "disposition-notification");

  GPtr<GMimeTextPart> human(g_mime_text_part_new_with_subtype("plain"));
  std::string text = "This is a receipt for the message \"" + receipt.originalSubject +
                     "\" sent to " + receipt.from.email +
                     ".\n\nThe message was displayed on the recipient's screen. This is no "
                     "guarantee that it has been read or understood.\n";
  g_mime_text_part_set_text(human.get(), text.c_str());
  // The explanation is added before the notification, so it is the first part of the report.
  g_mime_multipart_add(report.get(), GMIME_OBJECT(human.get()));

  // The fields are CRLF-terminated lines. Final-Recipient is the reader's own address from
  // receipt.from, and the disposition states that the receipt was sent by hand and the message
  // displayed.
  std::string fields =
      "Reporting-UA: quorvel-mail-service; Quorvel\r\n"
      "Final-Recipient: rfc822;" +
      receipt.from.email + "\r\nOriginal-Message-ID: " + original +
      "\r\nDisposition: manual-action/MDN-sent-manually; displayed\r\n";
  GPtr<GMimePart> notification(g_mime_part_new_with_type("message", "disposition-notification"));
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(fields.data(), fields.size()));
  GPtr<GMimeDataWrapper> content(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(notification.get(), content.get());
  // The notification part is marked 7bit, so its field lines are carried as written.
  g_mime_part_set_content_encoding(notification.get(), GMIME_CONTENT_ENCODING_7BIT);
  g_mime_multipart_add(report.get(), GMIME_OBJECT(notification.get()));

  g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(report.get()));
  // The 7-bit constraint lets GMime choose an encoding for the explanation text, which embeds the
  // original subject.
  g_mime_object_encode(object, GMIME_ENCODING_CONSTRAINT_7BIT);
  GCharPtr serialized(g_mime_object_to_string(object, nullptr));
  return serialized ? std::string(serialized.get()) : std::string();
}

}  // namespace quorvel::service::mime
