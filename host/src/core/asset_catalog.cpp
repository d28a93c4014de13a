#include "core/asset_catalog.h"

namespace quorvel::host {

AssetCatalog::AssetCatalog(std::span<const EmbeddedAsset> assets,
                           std::span<const PageScriptHashes> hashes) {
  for (const auto& asset : assets) assets_.emplace(std::string(asset.path), asset);
  for (const auto& page : hashes) hashes_.emplace(std::string(page.page), page.hashes);
}

const EmbeddedAsset* AssetCatalog::find(std::string_view path) const {
  const auto it = assets_.find(path);
  return it == assets_.end() ? nullptr : &it->second;
}

std::span<const std::string_view> AssetCatalog::script_hashes(std::string_view page) const {
  const auto it = hashes_.find(page);
  if (it == hashes_.end()) return {};
  return it->second;
}

ResolvedAsset resolve_asset(const AssetCatalog& catalog, std::string_view request_path,
                            const std::function<void(const std::string&)>& log) {
  constexpr std::string_view kIndex = "/index.html";
  std::string path(request_path.empty() || request_path == "/" ? kIndex : request_path);
  if (path.front() != '/') path.insert(path.begin(), '/');

  if (const auto* asset = catalog.find(path)) return {asset, path};

  const std::string with_html = path + ".html";
  if (log) log("asset " + path + " not found, trying " + with_html);
  if (const auto* asset = catalog.find(with_html)) return {asset, with_html};

  if (log) log("asset " + with_html + " not found, falling back to " + std::string(kIndex));
  return {catalog.find(kIndex), std::string(kIndex)};
}

}  // namespace quorvel::host
