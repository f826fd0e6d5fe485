/*
 * Does arithmetic on half-open pixel rectangles without int32 overflow. Edge sums are formed in 64
 * bits and clamped. Intersection first orders both inputs through NormalizedRect, whereas
 * inflating and hit testing take the edges as they stand.
 */
#include "platform/base/Types.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Adds two 32-bit values, clamping the sum to the int32 range instead of overflowing.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t(a) + std::int64_t(b);
  return std::int32_t(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TRect NormalizedRect(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

namespace plume::gdi {

bool InflateRect(TRect& r, std::int32_t dx, std::int32_t dy) {
  // Negating INT32_MIN would overflow: widen before negating.
  const std::int64_t ndx = -std::int64_t(dx);
  const std::int64_t ndy = -std::int64_t(dy);
  const auto clamp32 = [](std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
  };
  // The edges may cross when shrinking: 0..10 with dx = -6 becomes Left 6, Right 4, and is not
  // reordered.
  r.Left = clamp32(std::int64_t(r.Left) + ndx);
  r.Top = clamp32(std::int64_t(r.Top) + ndy);
  r.Right = SaturatingAdd(r.Right, dx);
  r.Bottom = SaturatingAdd(r.Bottom, dy);
  return true;
}

bool PtInRect(const TRect& r, TPoint p) {
  // A rectangle with reversed or equal edges contains no point.
  return r.Left <= p.X && p.X < r.Right && r.Top <= p.Y && p.Y < r.Bottom;
}

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  const TRect na = NormalizedRect(a);
  const TRect nb = NormalizedRect(b);
  // Works from the normalised copies, so dst may be the same object as a or b.
  dst = TRect{std::max(na.Left, nb.Left), std::max(na.Top, nb.Top), std::min(na.Right, nb.Right),
              std::min(na.Bottom, nb.Bottom)};
  // Rectangles that merely touch share no pixel: 0..10 and 10..20 give Left = Right = 10, which
  // counts as empty.
  if (dst.Left < dst.Right && dst.Top < dst.Bottom) return true;
  dst = TRect{};
  return false;
}

bool SetRectEmpty(TRect& r) {
  r = TRect{};
  return true;
}

}  // namespace plume::gdi
