// Pictures drawn by code for the demo mail: holiday photos, a chart, a website mock-up and
// logos, each returned as PNG bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png_image.hpp"

namespace quorvel::demo {

// A coastal landscape; `variant` changes the time of day, the hills and the sun.
std::string landscapePng(std::uint64_t variant, int width, int height);

// Bars for the values (any scale), in the given colour, with axes.
std::string barChartPng(const std::vector<int>& values, Rgb colour, int width, int height);

// A browser window showing a page layout with the accent colour.
std::string websiteMockupPng(Rgb accent, int width, int height);

// A round badge in two colours.
std::string logoPng(Rgb primary, Rgb secondary, int size);

}  // namespace quorvel::demo
