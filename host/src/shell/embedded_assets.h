#pragma once

#include <cstdint>
#include <span>

#include "core/asset_catalog.h"

namespace quorvel::host {

struct IconPixels {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;  // width × height × 4 bytes, rows without padding
};

// Tables generated at build time from the built interface (see tools/embed_assets.cpp).
namespace generated {
std::span<const EmbeddedAsset> assets();
std::span<const PageScriptHashes> script_hashes();
IconPixels window_icon();
}  // namespace generated

}  // namespace quorvel::host
