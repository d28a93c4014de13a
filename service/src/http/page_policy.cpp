#include "http/page_policy.hpp"

#include "inline_scripts.h"

namespace quorvel::service::http {

std::string interfacePagePolicy(const std::string& html) {
  std::string scripts = "script-src 'self'";
  for (const auto& script : host::tools::inline_scripts(html)) {
    scripts += " " + host::tools::script_hash_source(script);
  }
  return "default-src 'self'; "
         "connect-src 'self' http://localhost:* http://127.0.0.1:* https://api.quorvel.com "
         "wss://api.quorvel.com https://*.quorvel.com wss://*.quorvel.com; "
         // Remote images of a message appear once the reader allows them, over http too.
         "img-src 'self' data: blob: https: http:; "
         "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; " +
         scripts +
         "; "
         "font-src 'self' data: https://fonts.gstatic.com; "
         "object-src 'none'; "
         "frame-src 'self' blob:; "
         "base-uri 'self'";
}

}  // namespace quorvel::service::http
