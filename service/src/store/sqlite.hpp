#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quorvel::service::store {

class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  bool isConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

 private:
  int code_;
};

// A parameter value chosen at run time (search filters).
using SqlValue = std::variant<std::int64_t, std::string>;

// Bytes bound as a BLOB.
struct Blob {
  const void* data;
  std::size_t size;
};

class Connection;

// A prepared statement borrowed from its connection's cache. Parameters are
// always bound, never spliced into the SQL text. Returned to the cache (reset
// and cleared) when it goes out of scope.
class Statement {
 public:
  Statement(Connection* owner, std::string sql, sqlite3_stmt* handle, bool cached);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  template <typename... Args>
  Statement& bind(const Args&... args) {
    int index = 1;
    (bindOne(index++, args), ...);
    return *this;
  }

  // Binds run-time values starting at parameter `first`.
  Statement& bindAll(const std::vector<SqlValue>& values, int first = 1) {
    for (const auto& value : values) bindOne(first++, value);
    return *this;
  }

  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  bool isNull(int column) const;
  std::int64_t int64At(int column) const;
  bool boolAt(int column) const { return int64At(column) != 0; }
  double doubleAt(int column) const;
  std::string textAt(int column) const;
  std::optional<std::string> optTextAt(int column) const;
  std::optional<std::int64_t> optInt64At(int column) const;
  std::string blobAt(int column) const;

 private:
  void bindOne(int index, std::int64_t value);
  void bindOne(int index, int value) { bindOne(index, static_cast<std::int64_t>(value)); }
  void bindOne(int index, unsigned value) { bindOne(index, static_cast<std::int64_t>(value)); }
  void bindOne(int index, std::size_t value) { bindOne(index, static_cast<std::int64_t>(value)); }
  void bindOne(int index, bool value) { bindOne(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  void bindOne(int index, double value);
  void bindOne(int index, std::string_view value);
  void bindOne(int index, const std::string& value) { bindOne(index, std::string_view(value)); }
  void bindOne(int index, const char* value) { bindOne(index, std::string_view(value)); }
  void bindOne(int index, std::nullptr_t);
  void bindOne(int index, Blob value);
  void bindOne(int index, const SqlValue& value) {
    std::visit([&](const auto& inner) { bindOne(index, inner); }, value);
  }
  template <typename T>
  void bindOne(int index, const std::optional<T>& value) {
    if (value)
      bindOne(index, *value);
    else
      bindOne(index, nullptr);
  }

  Connection* owner_;
  std::string sql_;
  sqlite3_stmt* handle_;
  bool cached_;
};

// One SQLite connection with a cache of prepared statements. Used by one
// thread at a time (handed out by the Database pool).
class Connection {
 public:
  static std::unique_ptr<Connection> open(const std::string& path);
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Fixed SQL text: the prepared statement is kept for reuse.
  Statement prepare(std::string_view sql);
  // SQL assembled at run time (from bound-parameter fragments): finalized after use.
  Statement prepareTransient(std::string_view sql);
  void exec(const char* sql);
  std::int64_t lastInsertRowid() const;
  int changes() const;
  sqlite3* handle() const { return db_; }

 private:
  friend class Statement;
  void giveBack(std::string sql, sqlite3_stmt* handle);

  sqlite3* db_;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle_;
};

}  // namespace quorvel::service::store
