#include "mail/message_json.hpp"

#include <charconv>

#include "common/text.hpp"
#include "common/time_format.hpp"

namespace quorvel::service::mail {

namespace {

constexpr const char* kPartPrefix = "part-";

std::string flagLetters(const store::MessageFlags& flags) {
  std::string letters;
  if (flags.draft) letters += 'D';
  if (flags.flagged) letters += 'F';
  if (flags.answered) letters += 'R';
  if (flags.seen) letters += 'S';
  return letters;
}

std::string bracketed(const std::string& id) {
  return id.empty() ? id : "<" + id + ">";
}

}  // namespace

std::string wireId(const std::string& uid, const store::MessageFlags& flags,
                   const MailOptions& options) {
  if (!options.renameOnFlagChange) return uid;
  return uid + ":2," + flagLetters(flags);
}

std::string wireId(const store::MessageRow& row, const MailOptions& options) {
  return wireId(row.uid, row.flags, options);
}

std::string baseUid(const std::string& wireIdentifier) {
  auto suffix = wireIdentifier.find(":2,");
  return suffix == std::string::npos ? wireIdentifier : wireIdentifier.substr(0, suffix);
}

nlohmann::json summaryJson(const store::MessageRow& row, const MailOptions& options) {
  std::string id = wireId(row, options);
  nlohmann::json summary = {
      {"filename", id},
      {"id", id},
      {"messageId", bracketed(row.messageId)},
      {"from", row.fromAddr},
      {"fromAddress", row.fromAddr},
      {"fromName", row.fromName},
      {"to", mime::addressesToJson(row.to)},
      {"cc", mime::addressesToJson(row.cc)},
      {"subject", row.subject},
      {"preview", row.preview},
      {"hasAttachments", row.attachmentCount > 0},
      {"attachmentCount", row.attachmentCount},
      {"size", row.size},
      {"labelSlugs", row.labels},
      {"flags",
       {{"seen", row.flags.seen},
        {"flagged", row.flags.flagged},
        {"answered", row.flags.answered},
        {"draft", row.flags.draft}}},
      {"isRead", row.flags.seen},
      {"isStarred", row.flags.flagged},
      {"isDraft", row.flags.draft},
      {"hasDraft", row.hasDraft},
      {"threadId", row.threadId},
      {"inReplyTo", bracketed(row.inReplyTo)},
      {"folder", row.folder},
      {"date", timefmt::isoUtc(row.receivedAt)},
  };
  if (row.sentAt) summary["sentAt"] = timefmt::isoUtc(*row.sentAt);
  if (row.trashedAt) summary["trashedAt"] = *row.trashedAt;
  if (row.snoozeUntil) summary["snoozeUntil"] = timefmt::isoUtc(*row.snoozeUntil);
  if (row.starVariant) summary["starVariant"] = *row.starVariant;
  return summary;
}

nlohmann::json detailJson(const store::MessageRow& row, const mime::ParsedMessage& parsed,
                          const MailOptions& options) {
  nlohmann::json detail = summaryJson(row, options);
  detail["html"] = parsed.html;
  detail["text"] = parsed.text;
  detail["to"] = mime::addressesToJson(parsed.to);
  detail["cc"] = mime::addressesToJson(parsed.cc);
  detail["bcc"] = mime::addressesToJson(parsed.bcc);
  detail["replyTo"] = mime::addressesToJson(parsed.replyTo);
  auto references = nlohmann::json::array();
  for (const auto& id : parsed.references) references.push_back(bracketed(id));
  detail["references"] = references;

  auto attachments = nlohmann::json::array();
  for (const auto& part : parsed.attachments) {
    nlohmann::json attachment = {
        {"blobId", partBlobId(row.uid, part.index)}, {"filename", part.filename},
        {"contentType", part.contentType},           {"size", part.size},
        {"disposition", part.disposition},
    };
    if (!part.contentId.empty()) attachment["contentId"] = part.contentId;
    attachments.push_back(std::move(attachment));
  }
  detail["attachments"] = attachments;

  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [name, value] : parsed.headers) {
    std::string key = text::toLower(name);
    if (headers.contains(key)) {
      headers[key] = headers[key].get<std::string>() + "\n" + value;
    } else {
      headers[key] = value;
    }
  }
  detail["headers"] = headers;
  if (!parsed.dispositionNotificationTo.empty()) {
    detail["dispositionNotificationTo"] = parsed.dispositionNotificationTo;
  }
  return detail;
}

std::string partBlobId(const std::string& uid, int partIndex) {
  return std::string(kPartPrefix) + std::to_string(partIndex) + "-" + uid;
}

bool parsePartBlobId(const std::string& blobId, std::string& uid, int& partIndex) {
  if (!text::startsWith(blobId, kPartPrefix)) return false;
  std::size_t start = std::char_traits<char>::length(kPartPrefix);
  std::size_t dash = blobId.find('-', start);
  if (dash == std::string::npos || dash == start || dash + 1 >= blobId.size()) return false;
  int index = 0;
  auto [end, error] = std::from_chars(blobId.data() + start, blobId.data() + dash, index);
  if (error != std::errc() || end != blobId.data() + dash) return false;
  partIndex = index;
  uid = baseUid(blobId.substr(dash + 1));
  return true;
}

}  // namespace quorvel::service::mail
