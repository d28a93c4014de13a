#include "mail/folder_names.hpp"

#include <cctype>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "store/folder_store.hpp"

namespace quorvel::service::mail {

const std::vector<std::string>& systemFolders() {
  static const std::vector<std::string> kFolders = {kInbox, kSent,  kDrafts,
                                                    kJunk,  kTrash, kArchive};
  return kFolders;
}

std::optional<std::string> systemFolderFor(std::string_view name) {
  std::string key = text::toLower(text::trim(name));
  if (!key.empty() && key.front() == '.') key.erase(0, 1);
  if (key == "inbox") return std::string(kInbox);
  if (key == "sent") return std::string(kSent);
  if (key == "drafts") return std::string(kDrafts);
  if (key == "junk" || key == "spam") return std::string(kJunk);
  if (key == "trash") return std::string(kTrash);
  if (key == "archive") return std::string(kArchive);
  return std::nullopt;
}

bool isReservedFolderName(std::string_view name) {
  if (systemFolderFor(name)) return true;
  std::string key = text::toLower(text::trim(name));
  return key == "starred" || key == "important" || key == "snoozed" || key == "scheduled" || key == "outbox" ||
         key == "anywhere" || key == "all";
}

std::string folderSlug(std::string_view path) {
  std::string lower = text::toLower(path);
  if (!lower.empty() && lower.front() == '.') lower.erase(0, 1);
  std::string slug;
  bool inBlank = false;
  for (char c : lower) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      inBlank = true;
      continue;
    }
    if (inBlank) slug.push_back('-');
    inBlank = false;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') slug.push_back(c);
  }
  if (inBlank) slug.push_back('-');
  return slug;
}

FolderTarget resolveFolder(store::Connection& db, const std::string& mailboxId,
                           std::string_view name) {
  std::string trimmed = text::trim(name);
  if (trimmed.empty()) return {FolderTarget::Kind::Stored, kInbox};
  if (auto system = systemFolderFor(trimmed)) return {FolderTarget::Kind::Stored, *system};
  std::string key = text::toLower(trimmed);
  if (key == "starred") return {FolderTarget::Kind::Starred, {}};
  if (key == "important") return {FolderTarget::Kind::Important, {}};
  if (key == "snoozed") return {FolderTarget::Kind::Stored, kSnoozed};
  if (key == "scheduled" || key == "outbox") return {FolderTarget::Kind::Scheduled, {}};
  if (key == "anywhere" || key == "all") return {FolderTarget::Kind::Everywhere, {}};

  auto folders = store::listCustomFolders(db, mailboxId);
  for (const auto& path : folders) {
    if (text::equalsIgnoreCase(path, trimmed)) return {FolderTarget::Kind::Stored, path};
  }
  std::string wanted = folderSlug(trimmed);
  for (const auto& path : folders) {
    if (!wanted.empty() && folderSlug(path) == wanted) return {FolderTarget::Kind::Stored, path};
  }
  // Clients also name nested folders by their own name ("Website" for
  // "Projects/Website") when that name is unambiguous.
  std::optional<std::string> byLeaf;
  for (const auto& path : folders) {
    std::string leaf = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (text::equalsIgnoreCase(leaf, trimmed) || (!wanted.empty() && folderSlug(leaf) == wanted)) {
      if (byLeaf) throw notFound("Folder name is ambiguous: " + trimmed);
      byLeaf = path;
    }
  }
  if (byLeaf) return {FolderTarget::Kind::Stored, *byLeaf};
  throw notFound("Folder not found: " + trimmed);
}

}  // namespace quorvel::service::mail
