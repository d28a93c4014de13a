// A small deterministic random source. The standard distributions are implementation-defined,
// so the demo mail would differ between standard libraries; this one gives the same sequence
// everywhere for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvel::demo {

class RandomSource {
 public:
  // `stream` separates independent sequences drawn from one seed, so that adding draws to one
  // part of the generator does not shift every other part.
  explicit RandomSource(std::uint64_t seed, std::uint64_t stream = 0)
      : state_(mix(seed * 0x9E3779B97F4A7C15ULL + mix(stream + 0x632BE59BD9B4E019ULL))) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return mix(state_);
  }

  // Uniform in [0, bound); bound 0 gives 0.
  std::uint64_t below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // The modulo bias is below 2^-40 for the small bounds used here.
    return next() % bound;
  }

  // Uniform in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
  }

  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  bool chance(double probability) { return unit() < probability; }

  template <typename T>
  const T& pick(std::span<const T> items) {
    return items[below(items.size())];
  }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

}  // namespace quorvel::demo
