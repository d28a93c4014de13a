#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

namespace quorvel::service::http {

// Serves the built interface: a file under the root with its content type, and
// index.html for every other path (the interface routes on its own). Paths
// never leave the root.
class StaticSite {
 public:
  explicit StaticSite(const std::filesystem::path& root);

  void serve(const std::string& path, httplib::Response& response) const;

 private:
  bool sendFile(const std::filesystem::path& file, httplib::Response& response) const;

  std::filesystem::path root_;
};

}  // namespace quorvel::service::http
