#pragma once

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// Brings the database to the newest schema version (PRAGMA user_version).
void migrate(Connection& connection);

}  // namespace quorvel::service::store
