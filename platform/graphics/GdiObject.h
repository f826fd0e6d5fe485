#pragma once
// Logical descriptions of pens, brushes and fonts, and the GDI-style objects made from them.
// A device context draws with the objects selected into it; the canvas creates, selects and
// deletes them as its Pen, Brush and Font change, so a recording device context sees every
// object's life.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Types.h"

enum TPenStyle : std::uint8_t { psSolid = 0, psDash = 1, psDot = 2, psClear = 5 };
enum TBrushStyle : std::uint8_t { bsSolid = 0, bsClear = 1 };

struct TLogPen {
  TPenStyle Style = psSolid;
  std::int32_t Width = 1;
  TColor Color = clBlack;
  friend bool operator==(const TLogPen&, const TLogPen&) = default;
};

// An image repeated from the surface origin. Pixels are row-major, top row first.
struct TBrushPattern {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TColor> Pixels;
  friend bool operator==(const TBrushPattern&, const TBrushPattern&) = default;
};

struct TLogBrush {
  TBrushStyle Style = bsSolid;
  TColor Color = clWhite;
  // While set, the brush paints this pattern whatever its style and colour.
  std::shared_ptr<const TBrushPattern> Pattern;
  friend bool operator==(const TLogBrush& a, const TLogBrush& b) {
    return a.Style == b.Style && a.Color == b.Color &&
           (a.Pattern == b.Pattern || (a.Pattern && b.Pattern && *a.Pattern == *b.Pattern));
  }
};

constexpr std::int32_t FW_NORMAL = 400;
constexpr std::int32_t FW_BOLD = 700;

struct TLogFont {
  // Negative: character height in pixels (em size); positive: cell height; 0: default size.
  std::int32_t Height = -11;
  std::int32_t Width = 0;
  std::int32_t Escapement = 0;  // tenths of a degree, counter-clockwise
  std::int32_t Orientation = 0;
  std::int32_t Weight = FW_NORMAL;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint8_t CharSet = 1;
  std::uint8_t OutPrecision = 0;
  std::uint8_t ClipPrecision = 0;
  std::uint8_t Quality = 0;
  std::uint8_t PitchAndFamily = 0;
  std::string FaceName = "Arial";
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};

enum class TGdiObjectKind : std::uint8_t { Pen, Brush, Font };

// One GDI object. Created by CreatePen/CreateBrushIndirect/CreateFont (Gdi.h), owned by the
// platform's object table until DeleteObject.
class TGdiObject {
 public:
  explicit TGdiObject(TLogPen pen) : Data_(std::move(pen)) {}
  explicit TGdiObject(TLogBrush brush) : Data_(std::move(brush)) {}
  explicit TGdiObject(TLogFont font) : Data_(std::move(font)) {}

  TGdiObjectKind Kind() const { return TGdiObjectKind(Data_.index()); }
  const TLogPen& Pen() const { return std::get<TLogPen>(Data_); }
  const TLogBrush& Brush() const { return std::get<TLogBrush>(Data_); }
  const TLogFont& Font() const { return std::get<TLogFont>(Data_); }
  // A number unique among all objects ever created in this process.
  std::uint64_t Id() const { return Id_; }

 private:
  std::variant<TLogPen, TLogBrush, TLogFont> Data_;
  std::uint64_t Id_ = NextId();
  static std::uint64_t NextId();
};

using HGDIOBJ = TGdiObject*;
using HPEN = TGdiObject*;
using HBRUSH = TGdiObject*;
using HFONT = TGdiObject*;
