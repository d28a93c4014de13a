#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"

namespace quorvel::host {

// The host operations the window may call, by service. Anything not listed is refused before any
// service code runs.
class GrantTable {
 public:
  using Table = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

  explicit GrantTable(Table table) : table_(std::move(table)) {}

  // The grants of the window `main`.
  static GrantTable main_window();

  bool allows(std::string_view service, std::string_view operation) const;
  // Done, or the refusal text shown to the interface ("fs.write_file is not permitted").
  Result<Done> check(std::string_view service, std::string_view operation) const;
  const Table& table() const { return table_; }

 private:
  Table table_;
};

}  // namespace quorvel::host
