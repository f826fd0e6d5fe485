/*
 * Turns a brush pattern tiled over a rectangle into an uncompressed bitmap inside a metafile
 * record. DibLayoutOf scans the colours and works out the sizes, so that a caller can check them
 * against the record limit before writing; PutDib then writes by that layout and needs the same
 * pattern and area. No state is kept between the two.
 */
#include "platform/graphics/EmfBitmap.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/EmfWriter.h"

namespace plume::emf {

TDibLayout DibLayoutOf(const TBrushPattern& p, const TRect& area) {
  TDibLayout dib;
  // Both entries start as the first pixel, so a one-colour pattern still has a full table.
  dib.Palette = {p.Pixels[0], p.Pixels[0]};
  bool secondSeen = false;
  for (TColor c : p.Pixels) {
    if (c == dib.Palette[0] || (secondSeen && c == dib.Palette[1])) continue;
    if (secondSeen) {
      dib.TwoColours = false;
      break;
    }
    dib.Palette[1] = c;
    secondSeen = true;
  }
  // Widened before subtracting, so extreme edges cannot overflow; the area must be normalised,
  // since a negative side would become a huge unsigned number.
  const auto w = static_cast<std::uint64_t>(std::int64_t(area.Right) - area.Left);
  const auto h = static_cast<std::uint64_t>(std::int64_t(area.Bottom) - area.Top);
  // For example, 33 pixels take 8 bytes at one bit each; 5 pixels at 24 bits take 15, padded to
  // 16.
  dib.RowBytes = dib.TwoColours ? (w + 31) / 32 * 4 : (w * 3 + 3) / 4 * 4;
  dib.InfoBytes = dib.TwoColours ? 48 : 40;
  dib.BitsBytes = dib.RowBytes * h;
  return dib;
}

void PutDib(TRecordWriter& out, const TBrushPattern& p, const TDibLayout& dib, const TRect& area) {
  const std::int32_t w = area.Right - area.Left;
  const std::int32_t h = area.Bottom - area.Top;
  out.Put32(40);
  out.PutI32(w);
  out.PutI32(h);  // positive: bottom-up rows
  out.Put16(1);
  out.Put16(dib.TwoColours ? 1 : 24);
  out.Put32(0);  // BI_RGB
  out.Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  out.Put32(0);
  out.Put32(0);
  out.Put32(dib.TwoColours ? 2 : 0);
  out.Put32(0);
  if (dib.TwoColours) {
    for (TColor c : dib.Palette) {
      const std::uint8_t quad[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
      out.PutBytes(quad);
    }
  }
  // The % operator keeps the sign of v, so the period is added for negative coordinates: -3 with
  // period 8 gives 5.
  const auto wrap = [](std::int64_t v, std::int32_t period) {
    return static_cast<std::int32_t>(((v % period) + period) % period);
  };
  const std::int32_t x0 = wrap(area.Left, p.Width);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(dib.RowBytes));
  out.Reserve(static_cast<std::size_t>(dib.BitsBytes));
  // The 64-bit y can step below the smallest 32-bit Top, which ends the loop.
  for (std::int64_t y = std::int64_t(area.Bottom) - 1; y >= area.Top; --y) {
    // Bits are only ever set below, so the previous row must be cleared; padding bytes stay zero
    // too.
    std::fill(row.begin(), row.end(), std::uint8_t(0));
    const TColor* src = p.Pixels.data() + std::size_t(wrap(y, p.Height)) * std::size_t(p.Width);
    std::int32_t px = x0;
    for (std::int32_t x = 0; x < w; ++x) {
      const TColor c = src[px];
      if (++px == p.Width) px = 0;
      if (dib.TwoColours) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (c != dib.Palette[0]) row[std::size_t(x) / 8] |= std::uint8_t(0x80u >> (x % 8));
      } else {
        std::uint8_t* px3 = row.data() + std::size_t(x) * 3;
        px3[0] = GetBValue(c);
        px3[1] = GetGValue(c);
        px3[2] = GetRValue(c);
      }
    }
    out.PutBytes(row);
  }
}

}  // namespace plume::emf
