#include "core/download_target.h"

#include <cstddef>

namespace quorvel::host {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cut_utf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Splits "report.final.pdf" into "report.final" and ".pdf"; a name without a dot after its
// first character has no extension.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    name.push_back(c);
  }
  // A leading dot would hide the file; trailing dots and spaces are lost by some file systems.
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return "download";
  name.erase(0, first);
  name.erase(name.find_last_not_of(". ") + 1);
  if (name.size() > kMaxNameBytes) {
    auto [stem, extension] = split_extension(name);
    if (extension.size() > 16) extension.clear();
    name = cut_utf8(stem, kMaxNameBytes - extension.size()) + extension;
  }
  return name;
}

std::string download_target(std::string_view dir, std::string_view suggested,
                            const std::function<bool(const std::string&)>& exists) {
  const std::string name = safe_download_name(suggested);
  std::string folder(dir);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  std::string candidate = folder + name;
  if (!exists(candidate)) return candidate;
  const auto [stem, extension] = split_extension(name);
  for (int n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    candidate = folder + cut_utf8(stem, kMaxNameBytes - suffix.size() - extension.size()) + suffix +
                extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace quorvel::host
