#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::host {

// Where the mail service runs, chosen at start with `--service URL` (or `--service=URL`) or
// the environment variable QUORVEL_SERVICE_URL; without either the interface keeps its own
// default. Only an http or https origin is taken: scheme, host and an optional port,
// nothing after it but one "/".
struct ServiceAddressChoice {
  std::optional<std::string> origin;  // "http://host:port", normalised, when one was chosen
  std::string error;                  // set when the chosen text is not such an origin
};

ServiceAddressChoice choose_service_address(const std::vector<std::string>& args,
                                            const char* environment_value);

// The origin in the normalised form, or nullopt when `text` is not an http(s) origin.
std::optional<std::string> service_origin(std::string_view text);

}  // namespace quorvel::host
