// A small RGB raster with the drawing operations the demo pictures need, and its PNG encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::demo {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

Rgb mix(Rgb from, Rgb to, double amount);

class Raster {
 public:
  Raster(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;

  void set(int x, int y, Rgb colour);  // ignores points outside the raster
  void fillRect(int x, int y, int width, int height, Rgb colour);
  void fillCircle(int centreX, int centreY, int radius, Rgb colour);
  void verticalGradient(int top, int bottom, Rgb from, Rgb to);

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;  // RGB, row by row
};

// An 8-bit truecolour PNG (signature, IHDR, IDAT, IEND) with zlib-compressed rows.
std::string encodePng(const Raster& raster);

}  // namespace quorvel::demo
