#include "routes/routes.hpp"

namespace quorvel::service::routes {

void registerServiceRoutes(http::Router& router, app::ServiceContext& service) {
  registerAuthRoutes(router, service);
  registerMailboxRoutes(router, service);
  registerFolderRoutes(router, service);
  registerMessageRoutes(router, service);
  registerComposeRoutes(router, service);
  registerLabelRoutes(router, service);
  registerIdentityRoutes(router, service);
  registerTemplateRoutes(router, service);
  registerDelegateRoutes(router, service);
  registerBlocklistRoutes(router, service);
  registerRemoteAccountRoutes(router, service);
  registerCalendarRoutes(router, service);
  registerReceiptRoutes(router, service);
  registerContactRoutes(router, service);
  registerFilterRoutes(router, service);
}

}  // namespace quorvel::service::routes
