#pragma once
/// @file
/// Logical descriptions of pens, brushes and fonts, and the GDI-style objects made from them.
/// A device context draws with the objects selected into it; the canvas creates, selects and
/// deletes them as its Pen, Brush and Font change, so a recording device context sees every
/// object's life.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Types.h"

/// Line styles: solid, dashed (18 on, 6 off), dotted (every other pixel), dash-dot (12 on, 5 off,
/// 2 on, 5 off), none.
enum TPenStyle : std::uint8_t { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psClear = 5 };
/// Fill styles: solid, or no fill.
enum TBrushStyle : std::uint8_t { bsSolid = 0, bsClear = 1 };

/// A logical pen.
struct TLogPen {
  TPenStyle Style = psSolid;  ///< the line style
  std::int32_t Width = 1;     ///< width in pixels; a wide line is centred on its path
  TColor Color = clBlack;     ///< the line colour
  friend bool operator==(const TLogPen&, const TLogPen&) = default;
};

/// An image repeated from the surface origin. Pixels are row-major, top row first.
struct TBrushPattern {
  std::int32_t Width = 0;      ///< width of the pattern in pixels
  std::int32_t Height = 0;     ///< height of the pattern in pixels
  std::vector<TColor> Pixels;  ///< Width x Height colours, row by row
  friend bool operator==(const TBrushPattern&, const TBrushPattern&) = default;
};

namespace plume {
/// The distinct colours of a pattern, the most frequent first (ties in order of appearance):
/// vector writers paint the first as the tile's ground and the others over it.
std::vector<TColor> ColoursByFrequency(const TBrushPattern& Pattern);

/// Calls `Visit(x, y, length)` for each horizontal run of `Colour` in the pattern, row by row
/// and left to right: the rectangles a vector writer paints that colour with.
template <class TVisit>
void ForEachRunOf(const TBrushPattern& Pattern, TColor Colour, TVisit&& Visit) {
  for (std::int32_t y = 0; y < Pattern.Height; ++y) {
    const TColor* row = Pattern.Pixels.data() + std::size_t(y) * std::size_t(Pattern.Width);
    std::int32_t x = 0;
    while (x < Pattern.Width) {
      if (row[x] != Colour) {
        ++x;
        continue;
      }
      std::int32_t end = x + 1;
      while (end < Pattern.Width && row[end] == Colour) ++end;
      Visit(x, y, end - x);
      x = end;
    }
  }
}
}  // namespace plume

/// A logical brush.
struct TLogBrush {
  TBrushStyle Style = bsSolid;  ///< solid fill or none
  TColor Color = clWhite;       ///< the fill colour
  /// While set, the brush paints this pattern whatever its style and colour.
  std::shared_ptr<const TBrushPattern> Pattern;
  friend bool operator==(const TLogBrush& a, const TLogBrush& b) {
    return a.Style == b.Style && a.Color == b.Color &&
           (a.Pattern == b.Pattern || (a.Pattern && b.Pattern && *a.Pattern == *b.Pattern));
  }
};

namespace plume::gdi {

/// Font weights: regular and bold.
///@{
constexpr std::int32_t FW_NORMAL = 400;
constexpr std::int32_t FW_BOLD = 700;
///@}

}  // namespace plume::gdi

/// A logical font.
struct TLogFont {
  /// Negative: character height in pixels (em size); positive: cell height; 0: default size.
  std::int32_t Height = -11;
  std::int32_t Width = 0;        ///< average character width; 0 chooses it from the height
  std::int32_t Escapement = 0;   ///< tenths of a degree, counter-clockwise
  std::int32_t Orientation = 0;  ///< kept for the metafile; drawing uses Escapement
  std::int32_t Weight = plume::gdi::FW_NORMAL;  ///< FW_NORMAL or FW_BOLD (700 and above bold)
  bool Italic = false;                          ///< italic style
  bool Underline = false;                       ///< underlined
  bool StrikeOut = false;                       ///< struck out
  std::uint8_t CharSet = 1;                     ///< character set (1: the default set)
  std::uint8_t OutPrecision = 0;                ///< output precision, kept for the metafile
  std::uint8_t ClipPrecision = 0;               ///< clipping precision, kept for the metafile
  std::uint8_t Quality = 0;                     ///< output quality, kept for the metafile
  std::uint8_t PitchAndFamily = 0;              ///< pitch and family, kept for the metafile
  std::string FaceName = "Arial";  ///< the font family name, resolved by fontconfig ("Arial" gives
                                   ///< an Arial-metric font)
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

/// The kinds of objects.
enum class TGdiObjectKind : std::uint8_t { Pen, Brush, Font };

/// One GDI object. Created by CreatePen/CreateBrushIndirect/CreateFont (Gdi.h), owned by the
/// platform's object table until DeleteObject.
class TGdiObject {
 public:
  /// An object of the given description.
  ///@{
  explicit TGdiObject(TLogPen pen) : Data_(std::move(pen)) {}
  explicit TGdiObject(TLogBrush brush) : Data_(std::move(brush)) {}
  explicit TGdiObject(TLogFont font) : Data_(std::move(font)) {}
  ///@}

  /// What the object is.
  TGdiObjectKind Kind() const { return TGdiObjectKind(Data_.index()); }
  /// The description; raises std::bad_variant_access for an object of another kind.
  ///@{
  const TLogPen& Pen() const { return std::get<TLogPen>(Data_); }
  const TLogBrush& Brush() const { return std::get<TLogBrush>(Data_); }
  const TLogFont& Font() const { return std::get<TLogFont>(Data_); }
  ///@}
  /// A number unique among all objects ever created in this process.
  std::uint64_t Id() const { return Id_; }

 private:
  std::variant<TLogPen, TLogBrush, TLogFont> Data_;
  std::uint64_t Id_ = NextId();
  static std::uint64_t NextId();
};

namespace plume::gdi {

/// Object handles, as the Windows-style calls of Gdi.h take them.
///@{
using HGDIOBJ = TGdiObject*;
using HPEN = TGdiObject*;
using HBRUSH = TGdiObject*;
using HFONT = TGdiObject*;
///@}

}  // namespace plume::gdi
