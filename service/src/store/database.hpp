#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// The service's one database file. Connections are pooled so requests run in
// parallel; every write runs in one IMMEDIATE transaction behind a mutex, so
// writes are serialised and never meet SQLITE_BUSY among themselves.
class Database {
 public:
  explicit Database(std::string path);

  // Runs `work(Connection&)` inside a read transaction (one consistent snapshot).
  template <typename Work>
  auto read(Work&& work) -> std::invoke_result_t<Work, Connection&> {
    Lease lease(*this);
    return inTransaction(*lease, "BEGIN", std::forward<Work>(work));
  }

  // Runs `work(Connection&)` inside a write transaction; an exception rolls it back.
  template <typename Work>
  auto write(Work&& work) -> std::invoke_result_t<Work, Connection&> {
    std::lock_guard<std::mutex> writer(writeMutex_);
    Lease lease(*this);
    return inTransaction(*lease, "BEGIN IMMEDIATE", std::forward<Work>(work));
  }

  const std::string& path() const { return path_; }

 private:
  class Lease {
   public:
    explicit Lease(Database& database);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *connection_; }

   private:
    Database& database_;
    std::unique_ptr<Connection> connection_;
  };

  template <typename Work>
  static auto inTransaction(Connection& connection, const char* begin, Work&& work)
      -> std::invoke_result_t<Work, Connection&> {
    connection.exec(begin);
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Work, Connection&>>) {
        work(connection);
        connection.exec("COMMIT");
      } else {
        auto result = work(connection);
        connection.exec("COMMIT");
        return result;
      }
    } catch (...) {
      try {
        connection.exec("ROLLBACK");
      } catch (...) {
        // The transaction may already have been rolled back by SQLite.
      }
      throw;
    }
  }

  std::string path_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex writeMutex_;
};

}  // namespace quorvel::service::store
