/*
 * Holds an RGB picture in memory, offers clipped drawing operations on it and serialises it as a
 * PNG file. encodePng reads the raster row by row through at(), applies the Sub filter, deflates
 * the rows with zlib and frames the result in CRC-checked chunks.
 */
#include "png_image.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace quorvel::demo {
namespace {

// Big-endian, as PNG requires: 300 becomes 00 00 01 2C.
void appendUint32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendUint32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeStart = out.size();
  out.append(type);
  out.append(data);
  // The CRC covers the type and data just appended but not the length field.
  const auto* covered = reinterpret_cast<const Bytef*>(out.data() + typeStart);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), covered, static_cast<uInt>(out.size() - typeStart));
  appendUint32(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t channelMix(std::uint8_t from, std::uint8_t to, double amount) {
  // Rounds the interpolated value: from 0 to 255 at 0.5 gives lround(127.5) = 128.
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * amount));
}

}  // namespace

Rgb mix(Rgb from, Rgb to, double amount) {
  amount = std::clamp(amount, 0.0, 1.0);
  return {channelMix(from.r, to.r, amount), channelMix(from.g, to.g, amount),
          channelMix(from.b, to.b, amount)};
}

Raster::Raster(int width, int height, Rgb background)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  pixels_.resize(static_cast<std::size_t>(width_) * height_ * 3);
  fillRect(0, 0, width_, height_, background);
}

Rgb Raster::at(int x, int y) const {
  // Unlike set, at does no bounds check; callers keep x and y inside the raster.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void Raster::set(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  pixels_[i] = colour.r;
  pixels_[i + 1] = colour.g;
  pixels_[i + 2] = colour.b;
}

void Raster::fillRect(int x, int y, int width, int height, Rgb colour) {
  // The rectangle is clipped first: x −10 with width 30 on a 16-pixel-wide raster covers columns 0
  // to 15.
  const int left = std::max(0, x), right = std::min(width_, x + width);
  const int top = std::max(0, y), bottom = std::min(height_, y + height);
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) set(column, row, colour);
  }
}

void Raster::fillCircle(int centreX, int centreY, int radius, Rgb colour) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      // Points within the radius, edge included, are set; radius 0 paints one pixel, and set drops
      // any part outside the raster.
      if (dx * dx + dy * dy <= radius * radius) set(centreX + dx, centreY + dy, colour);
    }
  }
}

void Raster::verticalGradient(int top, int bottom, Rgb from, Rgb to) {
  // Dividing by bottom − top − 1 makes row top exactly from and row bottom − 1 exactly to: top 0,
  // bottom 11 gives amounts 0, 0.1 … 1. Clipped rows keep amounts computed from the unclipped
  // range.
  const int span = std::max(1, bottom - top - 1);
  for (int row = std::max(0, top); row < std::min(height_, bottom); ++row) {
    const Rgb colour = mix(from, to, static_cast<double>(row - top) / span);
    for (int column = 0; column < width_; ++column) set(column, row, colour);
  }
}

std::string encodePng(const Raster& raster) {
  const int width = raster.width(), height = raster.height();

  // Filter type 1 (difference to the left neighbour) suits the smooth demo pictures.
  std::string rows;
  rows.reserve(static_cast<std::size_t>(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter byte 1; left starts at black, so the first pixel is stored
    // unchanged, and the char casts wrap differences modulo 256, e.g. 200 then 190 stores 200 and
    // 246.
    rows.push_back(1);
    Rgb left{};
    for (int x = 0; x < width; ++x) {
      const Rgb pixel = raster.at(x, y);
      rows.push_back(static_cast<char>(pixel.r - left.r));
      rows.push_back(static_cast<char>(pixel.g - left.g));
      rows.push_back(static_cast<char>(pixel.b - left.b));
      left = pixel;
    }
  }

  // compressBound gives the worst-case size; compress2 overwrites compressedSize with the actual
  // length, to which the buffer is then shrunk.
  uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string compressed(compressedSize, '\0');
  const int status = compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                               reinterpret_cast<const Bytef*>(rows.data()),
                               static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
  if (status != Z_OK) throw std::runtime_error("PNG compression failed");
  compressed.resize(compressedSize);

  std::string header;
  appendUint32(header, static_cast<std::uint32_t>(width));
  appendUint32(header, static_cast<std::uint32_t>(height));
  header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no interlace

  std::string png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", compressed);
  // IEND carries no data, only its length, type and CRC.
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace quorvel::demo
