#pragma once

#include "app/service_context.hpp"
#include "background/due_worker.hpp"
#include "http/router.hpp"
#include "testctl/fault_rules.hpp"

// The HTTP routes of the service, one file per resource. Paths under
// `/api/mail/mailboxes/:m` are checked against the caller's token before a
// handler runs (Access::Mailbox).
namespace quorvel::service::routes {

inline constexpr const char* kMailbox = "/api/mail/mailboxes/:m";

void registerAuthRoutes(http::Router& router, app::ServiceContext& service);
void registerMailboxRoutes(http::Router& router, app::ServiceContext& service);
void registerFolderRoutes(http::Router& router, app::ServiceContext& service);
void registerMessageRoutes(http::Router& router, app::ServiceContext& service);
void registerComposeRoutes(http::Router& router, app::ServiceContext& service);
void registerLabelRoutes(http::Router& router, app::ServiceContext& service);
void registerIdentityRoutes(http::Router& router, app::ServiceContext& service);
void registerTemplateRoutes(http::Router& router, app::ServiceContext& service);
void registerDelegateRoutes(http::Router& router, app::ServiceContext& service);
void registerBlocklistRoutes(http::Router& router, app::ServiceContext& service);
void registerRemoteAccountRoutes(http::Router& router, app::ServiceContext& service);
void registerCalendarRoutes(http::Router& router, app::ServiceContext& service);
void registerReceiptRoutes(http::Router& router, app::ServiceContext& service);
void registerContactRoutes(http::Router& router, app::ServiceContext& service);
void registerFilterRoutes(http::Router& router, app::ServiceContext& service);

// Whether an active delegation lets `actorId` do what `needed` asks on `mailboxId`.
bool delegationPermits(app::ServiceContext& service, const std::string& actorId,
                       const std::string& mailboxId, http::Access needed);

struct TestControls {
  testctl::FaultRules& faults;
  background::DueWorker& worker;
};
void registerTestRoutes(http::Router& router, app::ServiceContext& service, TestControls controls);

// Every route above but the test controls.
void registerServiceRoutes(http::Router& router, app::ServiceContext& service);

}  // namespace quorvel::service::routes
