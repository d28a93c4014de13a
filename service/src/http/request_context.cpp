#include "http/request_context.hpp"

#include <charconv>

#include "common/api_error.hpp"
#include "common/text.hpp"

namespace quorvel::service::http {

const std::string& RequestContext::param(const std::string& name) const {
  static const std::string empty;
  auto it = params_.find(name);
  return it == params_.end() ? empty : it->second;
}

std::optional<std::string> RequestContext::query(const std::string& name) const {
  if (!request_.has_param(name.c_str())) return std::nullopt;
  return request_.get_param_value(name.c_str());
}

std::int64_t RequestContext::queryInt(const std::string& name, std::int64_t fallback) const {
  auto value = query(name);
  if (!value || text::trim(*value).empty()) return fallback;
  std::string trimmed = text::trim(*value);
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
    throw badRequest("Query parameter " + name + " must be a whole number");
  }
  return number;
}

bool RequestContext::queryFlag(const std::string& name) const {
  auto value = query(name);
  if (!value) return false;
  std::string lower = text::toLower(text::trim(*value));
  return lower == "1" || lower == "true" || lower == "yes";
}

const nlohmann::json& RequestContext::body() {
  if (body_) return *body_;
  if (text::trim(request_.body).empty()) {
    body_ = nlohmann::json::object();
    return *body_;
  }
  auto parsed = nlohmann::json::parse(request_.body, nullptr, false);
  if (parsed.is_discarded()) throw badRequest("Malformed JSON in the request body");
  if (!parsed.is_object()) throw badRequest("The request body must be a JSON object");
  body_ = std::move(parsed);
  return *body_;
}

}  // namespace quorvel::service::http
