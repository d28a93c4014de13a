#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quorvel::service::testing {

struct ApiAnswer {
  int status = 0;
  nlohmann::json body;  // the parsed envelope (discarded when not JSON)
  std::string raw;
  httplib::Headers headers;

  const nlohmann::json& data() const { return body["data"]; }
  std::string errorMessage() const {
    return body.is_object() && body.contains("error") ? body["error"].value("message", "") : "";
  }
};

// Requests against a running service, optionally with a bearer token.
class ApiClient {
 public:
  explicit ApiClient(int port) : client_("127.0.0.1", port) { client_.set_read_timeout(30, 0); }

  ApiAnswer send(const std::string& method, const std::string& path, const std::string& body = "",
                 const std::string& token = "", httplib::Headers headers = {}) {
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result = [&] {
      const char* type = "application/json";
      if (method == "GET") return client_.Get(path.c_str(), headers);
      if (method == "POST") return client_.Post(path.c_str(), headers, body, type);
      if (method == "PUT") return client_.Put(path.c_str(), headers, body, type);
      if (method == "PATCH") return client_.Patch(path.c_str(), headers, body, type);
      if (method == "OPTIONS") return client_.Options(path.c_str(), headers);
      return client_.Delete(path.c_str(), headers, body, type);
    }();
    ApiAnswer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.raw = result->body;
    answer.headers = result->headers;
    answer.body = nlohmann::json::parse(result->body, nullptr, false);
    return answer;
  }

  ApiAnswer json(const std::string& method, const std::string& path, const nlohmann::json& body,
                 const std::string& token = "") {
    return send(method, path, body.is_null() ? "" : body.dump(), token);
  }

  httplib::Client& raw() { return client_; }

 private:
  httplib::Client client_;
};

}  // namespace quorvel::service::testing
