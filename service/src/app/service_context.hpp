#pragma once

#include <filesystem>
#include <memory>

#include "auth/account_service.hpp"
#include "auth/login_throttle.hpp"
#include "auth/secret_key_file.hpp"
#include "auth/token_signer.hpp"
#include "common/service_clock.hpp"
#include "mail/calendar_service.hpp"
#include "mail/contact_book.hpp"
#include "mail/folder_service.hpp"
#include "mail/incoming_delivery.hpp"
#include "mail/mail_options.hpp"
#include "mail/mailbox_profile.hpp"
#include "mail/message_actions.hpp"
#include "mail/message_reader.hpp"
#include "search/search_service.hpp"
#include "sending/send_service.hpp"
#include "sieve/mailbox_rules.hpp"
#include "sieve/sieve_engine.hpp"
#include "store/database.hpp"

namespace quorvel::service::app {

// Every part of the mail service over one data folder, wired together. The
// HTTP front and the tests both build on it.
class ServiceContext {
 public:
  ServiceContext(const std::filesystem::path& dataDir, mail::MailOptions options,
                 auth::HashCost passwordCost = auth::HashCost::interactive());

  // The time-driven work: releases due sends, wakes snoozed mail, empties old
  // Trash and drops stale uploads and change history.
  void runDueWork(std::int64_t now);

  mail::MailOptions options;
  ServiceClock clock;
  store::Database db;
  // Seals the passwords of remote accounts stored for later fetching.
  auth::SecretKey remoteAccountKey;
  auth::TokenSigner signer;
  auth::LoginThrottle throttle;
  auth::AccountService accounts;
  mail::MailboxProfile profile;
  mail::FolderService folders;
  mail::MessageActions actions;
  mail::MessageReader reader;
  search::SearchService search;
  sieve::SieveEngine sieveEngine;
  sieve::MailboxRules rules;
  // New mail from outside a mailbox, through its rules.
  mail::IncomingDelivery incoming;
  sending::SendService sending;
  mail::CalendarService calendars;
  mail::ContactBook contacts;

 private:
  std::int64_t lastCleanup_ = 0;
};

}  // namespace quorvel::service::app
