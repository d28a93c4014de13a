#include <mutex>

#include "mime/gmime_ptr.hpp"

namespace quorvel::service::mime {

void ensureGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

}  // namespace quorvel::service::mime
