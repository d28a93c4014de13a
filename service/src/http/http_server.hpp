#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "auth/token_signer.hpp"
#include "http/router.hpp"
#include "http/static_site.hpp"
#include "testctl/fault_rules.hpp"

namespace quorvel::service::http {

struct ServerHooks {
  // Checks a bearer token.
  std::function<auth::TokenCheck(const std::string& token)> authenticate;
  // Whether the token's holder may do what a route needs on a mailbox other
  // than its own (a delegation).
  std::function<bool(const auth::TokenClaims& claims, const std::string& mailboxId, Access needed)>
      mayAccess;
  // Test-made failures; only with test controls.
  testctl::FaultRules* faults = nullptr;
};

// The HTTP front: CORS, test faults, routing, the access check of each route,
// the answer envelope, and the built interface for every other GET.
class HttpServer {
 public:
  HttpServer(Router& router, ServerHooks hooks, std::optional<StaticSite> site);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds; port 0 picks a free port. Returns the bound port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() (blocks).
  bool listen();
  void stop();

 private:
  void dispatch(const httplib::Request& request, httplib::Response& response);
  void route(const httplib::Request& request, httplib::Response& response,
             const std::vector<std::string>& segments);

  Router& router_;
  ServerHooks hooks_;
  std::optional<StaticSite> site_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace quorvel::service::http
