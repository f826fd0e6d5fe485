#pragma once
/// @file
/// Device-independent bitmaps of a brush pattern for metafile records: the pattern tiled over
/// an area from the device origin, one image pixel per device pixel, as a BITMAPINFOHEADER, a
/// colour table when two colours suffice, and the rows bottom row first.

#include <array>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

namespace plume::emf {

class TRecordWriter;

/// The sizes and colours of the bitmap of one pattern over one area.
struct TDibLayout {
  bool TwoColours = true;           ///< one bit per pixel with a two-entry colour table
  std::array<TColor, 2> Palette{};  ///< the table's colours when TwoColours
  std::uint64_t RowBytes = 0;       ///< bytes per row, padded to 32 bits
  std::uint64_t InfoBytes = 0;      ///< the header and the colour table
  std::uint64_t BitsBytes = 0;      ///< all rows
};

/// One bit per pixel when the pattern has at most two colours (the chart's monochrome
/// patterns), 24 bits otherwise; rows padded to 32 bits. The pattern must not be empty.
TDibLayout DibLayoutOf(const TBrushPattern& pattern, const TRect& area);
/// Writes the header, the colour table and the rows of `area`, where the pixel at (x, y) is
/// the pattern's pixel at (x mod width, y mod height).
void PutDib(TRecordWriter& out, const TBrushPattern& pattern, const TDibLayout& dib,
            const TRect& area);

}  // namespace plume::emf
