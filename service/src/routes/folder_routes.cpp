#include "common/json_fields.hpp"
#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerFolderRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/folders";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.folders.listFolders(request.mailboxId()));
  });
  router.add("POST", base, Access::MailLabels, [&](RequestContext& request) {
    std::string name = fields::requireNonEmptyString(request.body(), "name");
    return Reply::created(service.folders.createFolder(request.mailboxId(), name),
                          "Folder created");
  });
  router.add("PUT", base + "/:folder", Access::MailLabels, [&](RequestContext& request) {
    std::string name = fields::requireNonEmptyString(request.body(), "name");
    return Reply::confirmation(
        "Folder renamed",
        service.folders.renameFolder(request.mailboxId(), request.param("folder"), name));
  });
  router.add("DELETE", base + "/:folder", Access::MailDelete, [&](RequestContext& request) {
    return Reply::confirmation("Folder deleted", service.folders.deleteFolder(
                                                     request.mailboxId(), request.param("folder")));
  });
}

}  // namespace quorvel::service::routes
