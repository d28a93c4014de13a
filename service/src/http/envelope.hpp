#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "http/reply.hpp"

namespace quorvel::service::http {

// Serialises JSON for the wire; invalid UTF-8 in stored mail becomes U+FFFD
// instead of failing the answer.
std::string dumpJson(const nlohmann::json& value);

void writeReply(httplib::Response& response, const Reply& reply);
// {success: false, message, error: {message, details}}
void writeError(httplib::Response& response, int status, const std::string& message,
                const nlohmann::json& details = nullptr);

}  // namespace quorvel::service::http
