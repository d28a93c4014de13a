#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/service_clock.hpp"
#include "mail/mail_options.hpp"
#include "store/database.hpp"

namespace quorvel::service::mail {

// The folders of a mailbox with their counts, and custom folders on the server.
class FolderService {
 public:
  FolderService(store::Database& db, ServiceClock& clock, MailOptions options);

  // {folders: [{name, path, parent, specialUse, totalCount, unreadCount, total, unread}]}
  nlohmann::json listFolders(const std::string& mailboxId);
  nlohmann::json createFolder(const std::string& mailboxId, const std::string& name);
  nlohmann::json renameFolder(const std::string& mailboxId, const std::string& folder,
                              const std::string& newName);
  // The folder and its subfolders go; their messages move to Trash.
  nlohmann::json deleteFolder(const std::string& mailboxId, const std::string& folder);

 private:
  store::Database& db_;
  ServiceClock& clock_;
  MailOptions options_;
};

}  // namespace quorvel::service::mail
