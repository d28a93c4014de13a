#include "http/router.hpp"

#include "common/text.hpp"

namespace quorvel::service::http {

void Router::add(const std::string& method, const std::string& pattern, Access access,
                 Handler handler) {
  Route route;
  route.method = method;
  for (auto& segment : text::split(pattern, '/')) {
    if (!segment.empty()) route.segments.push_back(std::move(segment));
  }
  route.access = access;
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
}

bool Router::matches(const Route& route, const std::vector<std::string>& segments,
                     std::map<std::string, std::string>& params) {
  if (route.segments.size() != segments.size()) return false;
  std::map<std::string, std::string> captured;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& expected = route.segments[i];
    if (!expected.empty() && expected.front() == ':') {
      if (segments[i].empty()) return false;
      captured[expected.substr(1)] = segments[i];
    } else if (expected != segments[i]) {
      return false;
    }
  }
  params = std::move(captured);
  return true;
}

Router::Outcome Router::find(const std::string& method, const std::vector<std::string>& segments,
                             Match& match) const {
  bool pathKnown = false;
  for (const auto& route : routes_) {
    std::map<std::string, std::string> params;
    if (!matches(route, segments, params)) continue;
    pathKnown = true;
    if (route.method != method) continue;
    match.route = &route;
    match.params = std::move(params);
    return Outcome::Found;
  }
  return pathKnown ? Outcome::MethodNotAllowed : Outcome::NotFound;
}

std::vector<std::string> Router::splitPath(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  std::vector<std::string> segments;
  for (const auto& segment : text::split(path, '/')) {
    if (segment.empty()) continue;
    segments.push_back(text::urlDecode(segment, false));
  }
  return segments;
}

}  // namespace quorvel::service::http
