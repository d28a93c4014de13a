#pragma once

#include <httplib.h>

#include <string>

namespace quorvel::service::http {

// Which web origins may call the service from a page: the desktop app's own
// origin, local development servers on localhost/127.0.0.1 (any port), and the
// service's own origin (when it serves the interface itself). No other.
class CorsPolicy {
 public:
  static bool allows(const std::string& origin, const std::string& host);

  // Headers for an answer to an allowed origin.
  static void apply(httplib::Response& response, const std::string& origin);
  // Headers for a preflight (OPTIONS) answer to an allowed origin.
  static void applyPreflight(httplib::Response& response, const std::string& origin);
};

}  // namespace quorvel::service::http
