#pragma once

#include <string>

namespace quorvel::service::http {

// The content-security policy of an interface page served from this service: the one the
// desktop host sends, for the service's own origin. Scripts come only from the service and the
// page's own inline scripts (by hash), so markup that slipped past the interface's sanitizer
// still cannot run; plugins are off; frames show only the interface's own pages and the object
// URLs of attachment previews (message bodies in frames are inline documents).
std::string interfacePagePolicy(const std::string& html);

}  // namespace quorvel::service::http
