#include "http/static_site.hpp"

#include <fstream>
#include <sstream>

#include "common/text.hpp"
#include "http/envelope.hpp"
#include "http/page_policy.hpp"

namespace quorvel::service::http {

namespace {

std::string contentTypeFor(const std::filesystem::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".wasm", "application/wasm"},
  };
  std::string extension = text::toLower(file.extension().string());
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace

StaticSite::StaticSite(const std::filesystem::path& root)
    : root_(std::filesystem::weakly_canonical(root)) {}

bool StaticSite::sendFile(const std::filesystem::path& file, httplib::Response& response) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  bool isIndex = file.filename() == "index.html";
  response.set_header("Cache-Control", isIndex ? "no-cache" : "public, max-age=3600");
  response.set_header("X-Content-Type-Options", "nosniff");
  std::string body = content.str();
  if (text::toLower(file.extension().string()) == ".html") {
    response.set_header("Content-Security-Policy", interfacePagePolicy(body));
  }
  response.set_content(body, contentTypeFor(file));
  return true;
}

void StaticSite::serve(const std::string& path, httplib::Response& response) const {
  std::string relative = path;
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  std::error_code error;
  if (!relative.empty()) {
    auto candidate = std::filesystem::weakly_canonical(root_ / relative, error);
    auto rootText = root_.string() + "/";
    if (!error && text::startsWith(candidate.string(), rootText) &&
        std::filesystem::is_regular_file(candidate, error) && sendFile(candidate, response)) {
      return;
    }
  }
  if (!sendFile(root_ / "index.html", response)) {
    writeError(response, 404, "Not found");
  }
}

}  // namespace quorvel::service::http
