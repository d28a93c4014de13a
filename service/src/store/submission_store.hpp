#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// A message accepted for sending and held until `sendAt`: during the undo window
// of an immediate send ("send") or until its scheduled time ("scheduled").
struct SubmissionRecord {
  std::string id;
  std::string mailboxId;
  std::string emailId;
  std::string kind = "send";
  std::string status = "pending";  // pending, sent, cancelled
  std::string raw;
  std::string mailFrom;
  std::string rcptJson = "[]";  // envelope recipients (addresses)
  std::string toJson = "[]";    // To as address records
  std::string subject;
  std::string preview;
  std::string draftJson = "{}";  // what the writer sent, to restore it as a draft
  std::int64_t sendAt = 0;
  std::int64_t createdAt = 0;
  std::optional<std::int64_t> finishedAt;
};

void insertSubmission(Connection& db, const SubmissionRecord& submission);
std::optional<SubmissionRecord> findSubmission(Connection& db, const std::string& mailboxId,
                                               const std::string& id);
std::optional<SubmissionRecord> findSubmissionByEmail(Connection& db, const std::string& mailboxId,
                                                      const std::string& emailId);
std::optional<SubmissionRecord> findSubmissionById(Connection& db, const std::string& id);
// Marks a pending submission; false when it was no longer pending.
bool finishSubmission(Connection& db, const std::string& id, const std::string& status,
                      std::int64_t at);
std::vector<std::string> dueSubmissions(Connection& db, std::int64_t now);
std::vector<SubmissionRecord> pendingSubmissions(Connection& db, const std::string& mailboxId,
                                                 const std::string& kind);
// Submissions that go out (or went out) within [from, to), not counting cancelled ones.
std::int64_t countSendsBetween(Connection& db, const std::string& mailboxId, std::int64_t from,
                               std::int64_t to);

}  // namespace quorvel::service::store
