#include "http/cors_policy.hpp"

#include <cctype>

#include "common/text.hpp"

namespace quorvel::service::http {

namespace {

// "http://localhost" or "http://localhost:<port>"
bool isLocalOrigin(const std::string& origin, const std::string& hostPart) {
  const std::string prefix = "http://" + hostPart;
  if (!text::startsWith(origin, prefix)) return false;
  std::string rest = origin.substr(prefix.size());
  if (rest.empty()) return true;
  if (rest.front() != ':' || rest.size() == 1 || rest.size() > 6) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
  }
  return true;
}

}  // namespace

bool CorsPolicy::allows(const std::string& origin, const std::string& host) {
  if (origin == "quorvel://localhost") return true;
  if (isLocalOrigin(origin, "localhost") || isLocalOrigin(origin, "127.0.0.1") ||
      isLocalOrigin(origin, "[::1]")) {
    return true;
  }
  return !host.empty() && origin == "http://" + host;
}

void CorsPolicy::apply(httplib::Response& response, const std::string& origin) {
  response.set_header("Access-Control-Allow-Origin", origin);
  response.set_header("Vary", "Origin");
  response.set_header("Access-Control-Expose-Headers", "Content-Disposition, Content-Length");
}

void CorsPolicy::applyPreflight(httplib::Response& response, const std::string& origin) {
  apply(response, origin);
  response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  response.set_header("Access-Control-Allow-Headers",
                      "Authorization, Content-Type, X-CSRF-Token, Accept-Language");
  response.set_header("Access-Control-Max-Age", "600");
}

}  // namespace quorvel::service::http
