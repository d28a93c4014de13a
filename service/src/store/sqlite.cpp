#include "store/sqlite.hpp"

namespace quorvel::service::store {

namespace {

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
  throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}

}  // namespace

Statement::Statement(Connection* owner, std::string sql, sqlite3_stmt* handle, bool cached)
    : owner_(owner), sql_(std::move(sql)), handle_(handle), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_),
      sql_(std::move(other.sql_)),
      handle_(other.handle_),
      cached_(other.cached_) {
  other.handle_ = nullptr;
}

Statement::~Statement() {
  if (!handle_) return;
  if (!cached_) {
    sqlite3_finalize(handle_);
    return;
  }
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
  owner_->giveBack(std::move(sql_), handle_);
}

bool Statement::step() {
  int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(owner_->db_, rc, "SQL step failed");
}

void Statement::run() {
  while (step()) {
  }
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64At(int column) const {
  return sqlite3_column_int64(handle_, column);
}

double Statement::doubleAt(int column) const {
  return sqlite3_column_double(handle_, column);
}

std::string Statement::textAt(int column) const {
  const auto* text = sqlite3_column_text(handle_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

std::optional<std::string> Statement::optTextAt(int column) const {
  if (isNull(column)) return std::nullopt;
  return textAt(column);
}

std::optional<std::int64_t> Statement::optInt64At(int column) const {
  if (isNull(column)) return std::nullopt;
  return int64At(column);
}

std::string Statement::blobAt(int column) const {
  const void* data = sqlite3_column_blob(handle_, column);
  if (!data) return {};
  return std::string(static_cast<const char*>(data),
                     static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

void Statement::bindOne(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(handle_, index, value);
  if (rc != SQLITE_OK) fail(owner_->db_, rc, "SQL bind failed");
}

void Statement::bindOne(int index, double value) {
  int rc = sqlite3_bind_double(handle_, index, value);
  if (rc != SQLITE_OK) fail(owner_->db_, rc, "SQL bind failed");
}

void Statement::bindOne(int index, std::string_view value) {
  int rc = sqlite3_bind_text64(handle_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(owner_->db_, rc, "SQL bind failed");
}

void Statement::bindOne(int index, std::nullptr_t) {
  int rc = sqlite3_bind_null(handle_, index);
  if (rc != SQLITE_OK) fail(owner_->db_, rc, "SQL bind failed");
}

void Statement::bindOne(int index, Blob value) {
  int rc = sqlite3_bind_blob64(handle_, index, value.data, value.size, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(owner_->db_, rc, "SQL bind failed");
}

std::unique_ptr<Connection> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw StoreError("Cannot open database " + path + ": " + message, rc);
  }
  auto connection = std::make_unique<Connection>(db);
  sqlite3_busy_timeout(db, 15000);
  connection->exec(
      "PRAGMA foreign_keys = ON;"
      "PRAGMA synchronous = NORMAL;"
      "PRAGMA temp_store = MEMORY;"
      "PRAGMA cache_size = -32000;");
  return connection;
}

Connection::~Connection() {
  for (auto& [sql, handles] : idle_) {
    for (sqlite3_stmt* handle : handles) sqlite3_finalize(handle);
  }
  sqlite3_close_v2(db_);
}

Statement Connection::prepare(std::string_view sql) {
  std::string key(sql);
  auto it = idle_.find(key);
  if (it != idle_.end() && !it->second.empty()) {
    sqlite3_stmt* handle = it->second.back();
    it->second.pop_back();
    return Statement(this, std::move(key), handle, true);
  }
  sqlite3_stmt* handle = nullptr;
  int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                              SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc, "SQL prepare failed");
  return Statement(this, std::move(key), handle, true);
}

Statement Connection::prepareTransient(std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc, "SQL prepare failed");
  return Statement(this, std::string(), handle, false);
}

void Connection::giveBack(std::string sql, sqlite3_stmt* handle) {
  idle_[std::move(sql)].push_back(handle);
}

void Connection::exec(const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw StoreError(std::string("SQL failed: ") + message, rc);
  }
}

std::int64_t Connection::lastInsertRowid() const {
  return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const {
  return sqlite3_changes(db_);
}

}  // namespace quorvel::service::store
