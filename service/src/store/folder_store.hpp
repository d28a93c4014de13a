#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// Custom folders of a mailbox by path ("Projects/Alpha"); system folders are implicit.
std::vector<std::string> listCustomFolders(Connection& db, const std::string& mailboxId);
bool customFolderExists(Connection& db, const std::string& mailboxId, const std::string& path);
void insertCustomFolder(Connection& db, const std::string& mailboxId, const std::string& path,
                        std::int64_t at);
// Renames the folder and everything below it, messages included.
void renameCustomFolder(Connection& db, const std::string& mailboxId, const std::string& from,
                        const std::string& to);
void deleteCustomFolder(Connection& db, const std::string& mailboxId, const std::string& path);

}  // namespace quorvel::service::store
