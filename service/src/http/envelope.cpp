#include "http/envelope.hpp"

namespace quorvel::service::http {

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeReply(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (reply.raw) {
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(reply.body, reply.contentType);
    return;
  }
  nlohmann::json envelope = {{"success", true}, {"data", reply.data}};
  if (!reply.message.empty()) envelope["message"] = reply.message;
  response.set_content(dumpJson(envelope), "application/json; charset=utf-8");
}

void writeError(httplib::Response& response, int status, const std::string& message,
                const nlohmann::json& details) {
  nlohmann::json error = {{"message", message}};
  if (!details.is_null()) error["details"] = details;
  nlohmann::json envelope = {{"success", false}, {"message", message}, {"error", error}};
  response.status = status;
  response.set_content(dumpJson(envelope), "application/json; charset=utf-8");
}

}  // namespace quorvel::service::http
