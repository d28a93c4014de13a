#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::host {

// One embedded file: its URL path and its Brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
};

// The inline-script hashes of one HTML page, each written as a policy source ('sha256-…').
struct PageScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

// Lookup over the embedded interface files. Built once from the generated tables; read-only
// afterwards, so it is safe to share between threads.
class AssetCatalog {
 public:
  AssetCatalog() = default;
  AssetCatalog(std::span<const EmbeddedAsset> assets, std::span<const PageScriptHashes> hashes);

  const EmbeddedAsset* find(std::string_view path) const;
  std::span<const std::string_view> script_hashes(std::string_view page) const;
  std::size_t size() const { return assets_.size(); }

 private:
  std::map<std::string, EmbeddedAsset, std::less<>> assets_;
  std::map<std::string, std::span<const std::string_view>, std::less<>> hashes_;
};

struct ResolvedAsset {
  const EmbeddedAsset* asset = nullptr;  // null only when the catalogue lacks /index.html too
  std::string path;                      // the key that was served
};

// Maps a request path to the asset to serve. The interface routes by path, so an unknown path
// falls back to the same path with ".html" and then to /index.html instead of a not-found page.
// Every fallback step is reported through `log` with the path and the fallback taken.
ResolvedAsset resolve_asset(const AssetCatalog& catalog, std::string_view request_path,
                            const std::function<void(const std::string&)>& log);

}  // namespace quorvel::host
