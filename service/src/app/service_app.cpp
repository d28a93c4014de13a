#include "app/service_app.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <iostream>
#include <thread>

#include "app/demo_source.hpp"
#include "app/mailbox_seeder.hpp"
#include "app/service_context.hpp"
#include "background/due_worker.hpp"
#include "http/http_server.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::app {

namespace {

const std::vector<std::string> kDemoAddresses = {"demo@quorvel.test", "demo2@quorvel.test"};

void prepareDataDir(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), S_IRWXU);
}

// Gives each demo mailbox its address book once, also mailboxes made by an
// earlier version that had none.
void seedDemoAddressBooks(ServiceContext& service) {
  for (std::size_t index = 0; index < kDemoAddresses.size(); ++index) {
    const auto& address = kDemoAddresses[index];
    if (seedAddressBookOnce(service, address, demoAddressBook(static_cast<int>(index)))) {
      std::cout << "Added the address book of demo mailbox " << address << std::endl;
    }
  }
}

// Creates the demo mailboxes that are missing. False (with a message) when it cannot.
bool seedDemo(ServiceContext& service, const Options& options) {
  auto missing = missingMailboxes(service, kDemoAddresses);
  if (missing.empty()) {
    seedDemoAddressBooks(service);
    return true;
  }
  if (!options.demoPassword || options.demoPassword->empty()) {
    std::cerr << "--seed-demo needs --demo-password to create the demo mailboxes" << std::endl;
    return false;
  }
  auto generated = demoMailboxes(service.clock.nowSeconds(), options.demoSize.value_or(0));
  std::vector<SeedMailboxInput> inputs;
  if (generated) {
    inputs = std::move(*generated);
  } else {
    std::cerr << "The demo data generator is not built in; demo mailboxes start empty" << std::endl;
    inputs.push_back({kDemoAddresses[0], "Demo User", {}, {}, {}, {}});
    inputs.push_back({kDemoAddresses[1], "Second Demo", {}, {}, {}, {}});
  }
  for (const auto& address : seedMailboxes(service, inputs, *options.demoPassword)) {
    std::cout << "Created demo mailbox " << address << std::endl;
  }
  seedDemoAddressBooks(service);
  return true;
}

}  // namespace

int runService(const Options& options) {
  // Termination signals are taken by a waiting thread, not by a handler, so
  // the server stops cleanly and the database closes.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  prepareDataDir(options.dataDir);
  mail::MailOptions mailOptions;
  mailOptions.renameOnFlagChange = options.renameOnFlagChange;
  ServiceContext service(options.dataDir, mailOptions);
  if (options.seedDemo && !seedDemo(service, options)) return 2;

  background::DueWorker worker(service.clock,
                               [&service](std::int64_t now) { service.runDueWork(now); });
  testctl::FaultRules faults;
  http::Router router;
  routes::registerServiceRoutes(router, service);
  if (options.testControls) routes::registerTestRoutes(router, service, {faults, worker});

  http::ServerHooks hooks;
  hooks.authenticate = [&service](const std::string& token) {
    return service.accounts.authenticate(token);
  };
  hooks.mayAccess = [&service](const auth::TokenClaims& claims, const std::string& mailboxId,
                               http::Access needed) {
    return routes::delegationPermits(service, claims.mailboxId, mailboxId, needed);
  };
  hooks.faults = options.testControls ? &faults : nullptr;
  std::optional<http::StaticSite> site;
  if (options.webRoot) site.emplace(*options.webRoot);
  http::HttpServer server(router, hooks, std::move(site));

  int port = server.bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "Cannot listen on " << options.host << ":" << options.port
              << ": the address is in use by another program or not available here" << std::endl;
    return 1;
  }
  worker.start();
  std::string shownHost =
      options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  std::cout << "Quorvel mail service listening on http://" << shownHost << ":" << port << std::endl;

  std::thread stopper([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
  server.listen();
  // When listen ends for another reason, wake the signal thread so it can finish.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  worker.stop();
  return 0;
}

}  // namespace quorvel::service::app
