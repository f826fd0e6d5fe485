#pragma once
// A small deterministic generator for the tests, the same on every platform and compiler, so
// that a random scene is the same scene wherever it fails.

#include <cstdint>

namespace test_support {

class TRandom {
 public:
  explicit TRandom(std::uint32_t seed) : State_(seed) {}
  std::int32_t Next(std::int32_t low, std::int32_t high) {  // low..high inclusive
    State_ = State_ * 1664525u + 1013904223u;
    const std::uint64_t span = std::uint64_t(std::int64_t(high) - low) + 1;
    return std::int32_t(std::int64_t(low) +
                        std::int64_t((std::uint64_t(State_ >> 8) * span) >> 24));
  }

 private:
  std::uint32_t State_;
};

}  // namespace test_support
