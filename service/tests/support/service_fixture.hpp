#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/service_context.hpp"
#include "mail/delivery.hpp"
#include "support/sample_mail.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service::testing {

// A complete service over a temporary data folder with two mailboxes,
// ann@quorvel.test and bob@quorvel.test. No HTTP: tests call the operations.
class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override { build({}); }

  void build(mail::MailOptions options) {
    service.reset();
    service = std::make_unique<app::ServiceContext>(dir.path(), options, auth::HashCost::minimal());
    if (ann.empty()) {
      ann = create("ann@quorvel.test", "Ann Local");
      bob = create("bob@quorvel.test", "Bob Local");
    }
  }

  std::string create(const std::string& address, const std::string& name) {
    auth::NewMailbox request;
    request.address = address;
    request.displayName = name;
    request.password = "correct horse";
    return service->accounts.createMailbox(request).id;
  }

  // Delivers a message into a folder of a mailbox and returns its identifier.
  std::string deliver(const std::string& mailboxId, const std::string& raw,
                      const std::string& folder = "INBOX") {
    return service->db.write([&](store::Connection& db) {
      mail::Placement placement;
      placement.folder = folder;
      return mail::storeMessage(db, mailboxId, raw, placement, service->clock.nowSeconds(),
                                service->options)
          .wireId;
    });
  }

  nlohmann::json folderPage(const std::string& mailboxId, const std::string& folder) {
    return service->reader.listMessages(mailboxId, folder, 1, 200);
  }

  TempDir dir;
  std::unique_ptr<app::ServiceContext> service;
  std::string ann;
  std::string bob;
};

}  // namespace quorvel::service::testing
