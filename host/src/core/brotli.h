#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"

namespace quorvel::host {

// Decompresses one embedded file. A corrupt stream is reported, never served half-way.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace quorvel::host
