// Value label boxes and their thinning.
#include "chart/LabelPlacement.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "chart/EngineMath.h"

using plume::engine::Saturate;

namespace {

using i64 = std::int64_t;

// Edges are added in 64 bits, so a box near the end of the coordinate range cannot overflow before
// Saturate.
TRect BoxAt(i64 left, i64 top, TSize text) {
  return TRect{Saturate(left), Saturate(top), Saturate(left + text.cx), Saturate(top + text.cy)};
}

// Right and Bottom are exclusive: boxes spanning 0..10 and 10..20 only touch, so they do not
// overlap.
bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const TRect& box, const TRect& area) {
  return box.Left >= area.Left && box.Top >= area.Top && box.Right <= area.Right &&
         box.Bottom <= area.Bottom;
}

}  // namespace

TRect PlaceBarLabel(const TRect& Bar, bool Negative, TSize Text, TValueLabelPosition Position) {
  const TRect bar = NormalizedRect(Bar);
  const i64 left = (i64(bar.Left) + bar.Right - Text.cx) / 2;
  // The height needs a gap at both ends: text 12 high goes inside only from a bar height of 16.
  if (Position == vlInside && i64(bar.Right) - bar.Left >= Text.cx &&
      i64(bar.Bottom) - bar.Top >= i64(Text.cy) + 2 * kValueLabelGap) {
    return BoxAt(left, (i64(bar.Top) + bar.Bottom - Text.cy) / 2, Text);
  }
  if (Negative) return BoxAt(left, i64(bar.Bottom) + kValueLabelGap, Text);
  return BoxAt(left, i64(bar.Top) - kValueLabelGap - Text.cy, Text);
}

// With At.Y 100, MarkerSize 4 and text 12 high, the box spans 82..94, two pixels clear of the
// marker's top at 96.
TRect PlacePointLabel(TPoint At, std::int32_t MarkerSize, TSize Text) {
  return BoxAt(i64(At.X) - Text.cx / 2, i64(At.Y) - MarkerSize - kValueLabelGap - Text.cy, Text);
}

std::vector<bool> ThinLabels(std::span<const TRect> Boxes, const TRect& Area) {
  std::vector<bool> kept(Boxes.size(), false);
  // Kept boxes are filed in a grid of cells as large as the largest box, so a box need only be
  // compared with the kept boxes of the few cells it touches.
  i64 cw = 1, ch = 1;
  // Starting from 1 keeps the divisors below nonzero when there are no boxes or only empty ones.
  for (const TRect& b : Boxes) {
    cw = std::max(cw, i64(b.Right) - b.Left);
    ch = std::max(ch, i64(b.Bottom) - b.Top);
  }
  std::unordered_map<i64, std::vector<std::size_t>> cells;
  const auto cellRange = [&](const TRect& b, auto&& visit) {
    // The last pixel is Right - 1, so a box exactly one cell wide and aligned to the grid stays in
    // one column.
    const i64 x0 = (i64(b.Left) - Area.Left) / cw, x1 = (i64(b.Right) - 1 - Area.Left) / cw;
    const i64 y0 = (i64(b.Top) - Area.Top) / ch, y1 = (i64(b.Bottom) - 1 - Area.Top) / ch;
    for (i64 y = y0; y <= y1; ++y) {
      for (i64 x = x0; x <= x1; ++x) {
        // Row and column share one key without clashes because boxes inside Area have no negative
        // offsets.
        if (!visit((y << 32) ^ x)) return false;
      }
    }
    return true;
  };
  for (std::size_t i = 0; i < Boxes.size(); ++i) {
    const TRect& box = Boxes[i];
    if (box.Right <= box.Left || box.Bottom <= box.Top || !Inside(box, Area)) continue;
    // Overlapping boxes share a pixel and therefore a cell, so searching this box's own cells
    // finds every conflict.
    const bool free = cellRange(box, [&](i64 key) {
      const auto it = cells.find(key);
      if (it == cells.end()) return true;
      return std::none_of(it->second.begin(), it->second.end(),
                          [&](std::size_t k) { return Overlap(Boxes[k], box); });
    });
    if (!free) continue;
    kept[i] = true;
    // Only kept boxes are filed, so a label left out never blocks a later one.
    cellRange(box, [&](i64 key) {
      cells[key].push_back(i);
      return true;
    });
  }
  return kept;
}
