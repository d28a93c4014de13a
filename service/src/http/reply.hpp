#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::service::http {

// What a route answers: an envelope {success, data, message} or, for
// downloads and raw sources, bytes with their content type.
struct Reply {
  int status = 200;
  nlohmann::json data = nlohmann::json::object();
  std::string message;
  bool raw = false;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply ok(nlohmann::json data, std::string message = {}) {
    Reply reply;
    reply.data = std::move(data);
    reply.message = std::move(message);
    return reply;
  }
  static Reply created(nlohmann::json data, std::string message = {}) {
    Reply reply = ok(std::move(data), std::move(message));
    reply.status = 201;
    return reply;
  }
  // An operation that only confirms: the message is what the client shows.
  static Reply confirmation(std::string message, nlohmann::json data = nlohmann::json::object()) {
    return ok(std::move(data), std::move(message));
  }
  static Reply bytes(std::string body, std::string contentType) {
    Reply reply;
    reply.raw = true;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
  }
};

}  // namespace quorvel::service::http
