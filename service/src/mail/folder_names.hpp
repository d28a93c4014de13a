#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::mail {

inline constexpr const char* kInbox = "INBOX";
inline constexpr const char* kSent = "Sent";
inline constexpr const char* kDrafts = "Drafts";
inline constexpr const char* kJunk = "Junk";
inline constexpr const char* kTrash = "Trash";
inline constexpr const char* kArchive = "Archive";
// Where snoozed messages wait; listed only through the virtual folder "snoozed".
inline constexpr const char* kSnoozed = "snoozed";

// The system folders in the order the service lists them.
const std::vector<std::string>& systemFolders();

// The system folder a client means by a name or slug ("inbox", "spam", "Junk"…).
std::optional<std::string> systemFolderFor(std::string_view name);

// Names a custom folder may not take (system folders, their slugs, virtual folders).
bool isReservedFolderName(std::string_view name);

// The slug clients derive from a folder's path: lower case, blanks as "-",
// anything but a-z, 0-9 and "-" dropped, without a leading ".".
std::string folderSlug(std::string_view path);

struct FolderTarget {
  enum class Kind { Stored, Starred, Important, Everywhere, Scheduled };
  Kind kind = Kind::Stored;
  std::string folder;  // for Stored: the folder as stored on messages
};

// Resolves a folder as a client names it: a system folder by name or slug, a
// virtual folder ("starred", "important", "snoozed", "scheduled", "anywhere"), or a custom
// folder by path or slug. An unknown folder is a 404.
FolderTarget resolveFolder(store::Connection& db, const std::string& mailboxId,
                           std::string_view name);

}  // namespace quorvel::service::mail
