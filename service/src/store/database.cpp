#include "store/database.hpp"

#include "store/schema.hpp"

namespace quorvel::service::store {

namespace {
constexpr std::size_t kMaxIdleConnections = 16;
}

Database::Database(std::string path) : path_(std::move(path)) {
  auto first = Connection::open(path_);
  first->exec("PRAGMA journal_mode = WAL;");
  migrate(*first);
  idle_.push_back(std::move(first));
}

Database::Lease::Lease(Database& database) : database_(database) {
  {
    std::lock_guard<std::mutex> lock(database_.poolMutex_);
    if (!database_.idle_.empty()) {
      connection_ = std::move(database_.idle_.back());
      database_.idle_.pop_back();
    }
  }
  if (!connection_) connection_ = Connection::open(database_.path_);
}

Database::Lease::~Lease() {
  std::lock_guard<std::mutex> lock(database_.poolMutex_);
  if (database_.idle_.size() < kMaxIdleConnections) {
    database_.idle_.push_back(std::move(connection_));
  }
}

}  // namespace quorvel::service::store
