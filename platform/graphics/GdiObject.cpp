/*
 * Hands out object ids from a process-wide counter and ranks the colours of a brush pattern by
 * counting their pixels.
 */
#include "platform/graphics/GdiObject.h"

#include <algorithm>
#include <atomic>
#include <utility>

std::uint64_t TGdiObject::NextId() {
  // Constant-initialised, so objects made during static initialisation get ids too.
  static constinit std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough: the atomic increment alone makes ids unique, and no other data
  // depends on it.
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::vector<TColor> plume::ColoursByFrequency(const TBrushPattern& Pattern) {
  std::vector<std::pair<TColor, std::size_t>> counts;
  for (const TColor c : Pattern.Pixels) {
    auto it =
        std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
    if (it == counts.end()) {
      counts.emplace_back(c, 1);
    } else {
      ++it->second;
    }
  }
  // Counts stand in order of first appearance, and the stable sort keeps that order for ties:
  // pixels A B B A C give A, B, C.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<TColor> colours;
  colours.reserve(counts.size());
  for (const auto& [colour, count] : counts) colours.push_back(colour);
  return colours;
}
