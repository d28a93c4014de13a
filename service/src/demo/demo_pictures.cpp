#include "demo_pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "random_source.hpp"

namespace quorvel::demo {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPaper{248, 250, 252};
constexpr Rgb kInk{55, 65, 81};
constexpr Rgb kMuted{209, 213, 219};

struct Palette {
  Rgb skyTop, skyBottom, sun, sea, hillFar, hillNear;
};

constexpr std::array<Palette, 3> kPalettes{{
    {{70, 130, 200},
     {190, 220, 245},
     {255, 245, 200},
     {40, 110, 160},
     {110, 150, 120},
     {70, 120, 80}},
    {{250, 140, 90},
     {255, 214, 150},
     {255, 250, 220},
     {120, 90, 130},
     {150, 100, 110},
     {90, 60, 80}},
    {{40, 50, 110}, {230, 120, 110}, {255, 200, 120}, {50, 60, 110}, {80, 70, 110}, {45, 40, 70}},
}};

}  // namespace

std::string landscapePng(std::uint64_t variant, int width, int height) {
  RandomSource random(variant, 0x9107);
  const Palette& palette = kPalettes[variant % kPalettes.size()];
  Raster raster(width, height, palette.skyBottom);
  const int horizon = height * 62 / 100;
  raster.verticalGradient(0, horizon, palette.skyTop, palette.skyBottom);
  raster.fillCircle(static_cast<int>(random.between(width / 5, width * 4 / 5)),
                    static_cast<int>(random.between(height / 6, horizon * 2 / 3)),
                    std::max(4, height / 11), palette.sun);
  raster.verticalGradient(horizon, height, palette.sea, mix(palette.sea, kWhite, 0.25));

  const double phase = random.unit() * 6.28;
  for (int x = 0; x < width; ++x) {
    const double t = static_cast<double>(x) / width;
    const int far = horizon - static_cast<int>(height * (0.10 + 0.06 * std::sin(t * 5 + phase)));
    const int near = horizon + static_cast<int>(height * (0.18 + 0.08 * std::sin(t * 3.3 - phase)));
    for (int y = far; y < horizon; ++y) raster.set(x, y, palette.hillFar);
    if (t > 0.55) {
      for (int y = std::min(near, height - 1); y < height; ++y) raster.set(x, y, palette.hillNear);
    }
  }
  return encodePng(raster);
}

std::string barChartPng(const std::vector<int>& values, Rgb colour, int width, int height) {
  Raster raster(width, height, kWhite);
  const int left = width / 10, bottom = height - height / 8, top = height / 10;
  raster.fillRect(left, top, 2, bottom - top, kInk);
  raster.fillRect(left, bottom, width - left - width / 20, 2, kInk);
  for (int line = 1; line <= 4; ++line) {
    raster.fillRect(left + 2, bottom - (bottom - top) * line / 4, width - left - width / 20, 1,
                    kMuted);
  }
  const int peak = std::max(1, *std::max_element(values.begin(), values.end()));
  const int slot = (width - left - width / 20) / std::max<int>(1, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int barHeight = (bottom - top) * values[i] / peak;
    const Rgb shade = i + 1 == values.size() ? colour : mix(colour, kWhite, 0.35);
    raster.fillRect(left + 6 + static_cast<int>(i) * slot, bottom - barHeight, slot * 2 / 3,
                    barHeight, shade);
  }
  return encodePng(raster);
}

std::string websiteMockupPng(Rgb accent, int width, int height) {
  Raster raster(width, height, kPaper);
  raster.fillRect(0, 0, width, height / 14, kMuted);
  for (int dot = 0; dot < 3; ++dot) {
    raster.fillCircle(10 + dot * 12, height / 28, std::max(2, height / 80),
                      std::array<Rgb, 3>{{{239, 68, 68}, {245, 158, 11}, {34, 197, 94}}}[dot]);
  }
  const int margin = width / 16;
  raster.fillRect(margin, height / 9, width / 6, height / 30, kInk);
  for (int item = 0; item < 4; ++item) {
    raster.fillRect(width / 2 + item * width / 9, height / 9, width / 14, height / 40, kMuted);
  }
  raster.fillRect(margin, height / 5, width - 2 * margin, height * 3 / 10, accent);
  raster.fillRect(margin + width / 14, height / 5 + height / 10, width / 3, height / 24, kWhite);
  raster.fillRect(margin + width / 14, height / 5 + height / 6, width / 7, height / 22,
                  mix(accent, kInk, 0.5));
  const int cardTop = height * 56 / 100, cardWidth = (width - 2 * margin - 2 * width / 40) / 3;
  for (int card = 0; card < 3; ++card) {
    const int x = margin + card * (cardWidth + width / 40);
    raster.fillRect(x, cardTop, cardWidth, height * 3 / 10, kWhite);
    raster.fillRect(x, cardTop, cardWidth, height / 8, mix(accent, kWhite, 0.6));
    for (int line = 0; line < 3; ++line) {
      raster.fillRect(x + 8, cardTop + height / 8 + 10 + line * height / 28,
                      cardWidth - 16 - line * cardWidth / 5, height / 60, kMuted);
    }
  }
  return encodePng(raster);
}

std::string logoPng(Rgb primary, Rgb secondary, int size) {
  Raster raster(size, size, kWhite);
  raster.fillCircle(size / 2, size / 2, size / 2 - 1, primary);
  raster.fillCircle(size / 2, size / 2, size / 3, secondary);
  raster.fillCircle(size / 2 + size / 10, size / 2 - size / 10, size / 6, primary);
  return encodePng(raster);
}

}  // namespace quorvel::demo
