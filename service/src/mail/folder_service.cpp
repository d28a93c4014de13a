#include "mail/folder_service.hpp"

#include <map>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "mail/folder_names.hpp"
#include "mail/message_json.hpp"
#include "store/change_log.hpp"
#include "store/folder_store.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::size_t kMaxFolderName = 200;

const char* specialUse(const std::string& folder) {
  if (folder == kInbox) return "\\Inbox";
  if (folder == kSent) return "\\Sent";
  if (folder == kDrafts) return "\\Drafts";
  if (folder == kJunk) return "\\Junk";
  if (folder == kTrash) return "\\Trash";
  if (folder == kArchive) return "\\Archive";
  return nullptr;
}

// A folder path from a client's name: segments trimmed, no empty segments,
// no control characters, not a system or virtual folder.
std::string validFolderPath(const std::string& name) {
  std::string path;
  for (const auto& segment : text::split(text::trim(name), '/')) {
    std::string trimmed = text::trim(segment);
    if (trimmed.empty()) throw badRequest("Folder names cannot have empty parts");
    for (char c : trimmed) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        throw badRequest("Folder names cannot contain control characters");
      }
    }
    if (!path.empty()) path += '/';
    path += trimmed;
  }
  if (path.empty()) throw badRequest("Missing field: name");
  if (path.size() > kMaxFolderName) throw badRequest("Folder name is too long");
  if (isReservedFolderName(text::split(path, '/').front())) {
    throw conflict("A folder with this name already exists");
  }
  return path;
}

std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string customPath(store::Connection& db, const std::string& mailboxId,
                       const std::string& folder) {
  auto target = resolveFolder(db, mailboxId, folder);
  if (target.kind != FolderTarget::Kind::Stored || systemFolderFor(target.folder) ||
      target.folder == kSnoozed) {
    throw badRequest("System folders cannot be changed");
  }
  return target.folder;
}

}  // namespace

FolderService::FolderService(store::Database& db, ServiceClock& clock, MailOptions options)
    : db_(db), clock_(clock), options_(options) {}

nlohmann::json FolderService::listFolders(const std::string& mailboxId) {
  return db_.read([&](store::Connection& db) {
    std::map<std::string, store::FolderCount> counts;
    for (auto& count : store::folderCounts(db, mailboxId)) {
      counts[text::toLower(count.folder)] = count;
    }
    auto entry = [&](const std::string& path, const std::string& name, const std::string& parent,
                     const char* use) {
      auto it = counts.find(text::toLower(path));
      std::int64_t total = it == counts.end() ? 0 : it->second.total;
      std::int64_t unread = it == counts.end() ? 0 : it->second.unread;
      return nlohmann::json{
          {"name", name},
          {"path", path},
          {"parent", parent.empty() ? nlohmann::json(nullptr) : nlohmann::json(parent)},
          {"specialUse", use ? nlohmann::json(use) : nlohmann::json(nullptr)},
          {"totalCount", total},
          {"unreadCount", unread},
          {"total", total},
          {"unread", unread}};
    };
    auto folders = nlohmann::json::array();
    for (const auto& folder : systemFolders()) {
      folders.push_back(entry(folder, folder, "", specialUse(folder)));
    }
    for (const auto& path : store::listCustomFolders(db, mailboxId)) {
      folders.push_back(entry(path, leafOf(path), parentOf(path), nullptr));
    }
    return nlohmann::json{{"folders", folders}};
  });
}

nlohmann::json FolderService::createFolder(const std::string& mailboxId, const std::string& name) {
  std::string path = validFolderPath(name);
  return db_.write([&](store::Connection& db) {
    if (store::customFolderExists(db, mailboxId, path)) {
      throw conflict("A folder with this name already exists");
    }
    std::int64_t now = clock_.nowSeconds();
    // Parents come into being with their first child, as IMAP servers do.
    std::string prefix;
    for (const auto& segment : text::split(path, '/')) {
      if (!prefix.empty()) prefix += '/';
      prefix += segment;
      store::insertCustomFolder(db, mailboxId, prefix, now);
    }
    return nlohmann::json{{"folder",
                           {{"name", leafOf(path)},
                            {"path", path},
                            {"parent", parentOf(path).empty() ? nlohmann::json(nullptr)
                                                              : nlohmann::json(parentOf(path))},
                            {"slug", folderSlug(path)},
                            {"totalCount", 0},
                            {"unreadCount", 0}}},
                          {"name", leafOf(path)},
                          {"path", path}};
  });
}

nlohmann::json FolderService::renameFolder(const std::string& mailboxId, const std::string& folder,
                                           const std::string& newName) {
  return db_.write([&](store::Connection& db) {
    std::string from = customPath(db, mailboxId, folder);
    std::string requested = text::trim(newName);
    // A bare new name keeps the folder under its parent.
    std::string to =
        validFolderPath(requested.find('/') == std::string::npos && !parentOf(from).empty()
                            ? parentOf(from) + "/" + requested
                            : requested);
    if (text::equalsIgnoreCase(to, from)) {
      if (to != from) store::renameCustomFolder(db, mailboxId, from, to);
      return nlohmann::json{{"path", to}, {"name", leafOf(to)}};
    }
    if (store::customFolderExists(db, mailboxId, to)) {
      throw conflict("A folder with this name already exists");
    }
    if (text::startsWith(text::toLower(to), text::toLower(from) + "/")) {
      throw badRequest("A folder cannot be moved into itself");
    }
    std::int64_t now = clock_.nowSeconds();
    std::vector<store::MessageKey> moved;
    for (const auto& path : store::listCustomFolders(db, mailboxId)) {
      if (text::equalsIgnoreCase(path, from) ||
          text::startsWith(text::toLower(path), text::toLower(from) + "/")) {
        auto inFolder = store::messagesInFolder(db, mailboxId, path);
        moved.insert(moved.end(), inFolder.begin(), inFolder.end());
      }
    }
    store::renameCustomFolder(db, mailboxId, from, to);
    std::string parent = parentOf(to);
    if (!parent.empty()) {
      std::string prefix;
      for (const auto& segment : text::split(parent, '/')) {
        if (!prefix.empty()) prefix += '/';
        prefix += segment;
        store::insertCustomFolder(db, mailboxId, prefix, now);
      }
    }
    for (const auto& key : moved) {
      if (auto row = store::findByRowId(db, key.rowId)) {
        store::recordChange(db, mailboxId, wireId(*row, options_), store::ChangeKind::Updated, now);
      }
    }
    return nlohmann::json{{"path", to}, {"name", leafOf(to)}};
  });
}

nlohmann::json FolderService::deleteFolder(const std::string& mailboxId,
                                           const std::string& folder) {
  return db_.write([&](store::Connection& db) {
    std::string path = customPath(db, mailboxId, folder);
    std::int64_t now = clock_.nowSeconds();
    std::int64_t trashed = 0;
    for (const auto& candidate : store::listCustomFolders(db, mailboxId)) {
      if (!text::equalsIgnoreCase(candidate, path) &&
          !text::startsWith(text::toLower(candidate), text::toLower(path) + "/")) {
        continue;
      }
      for (const auto& key : store::messagesInFolder(db, mailboxId, candidate)) {
        auto row = store::findByRowId(db, key.rowId);
        if (!row) continue;
        store::updatePlacement(db, row->rowId, kTrash, now, std::nullopt);
        store::recordChange(db, mailboxId, wireId(*row, options_), store::ChangeKind::Updated, now);
        ++trashed;
      }
    }
    store::deleteCustomFolder(db, mailboxId, path);
    return nlohmann::json{{"path", path}, {"movedToTrash", trashed}};
  });
}

}  // namespace quorvel::service::mail
