/*
 * Maps pens, brushes and fonts to metafile objects. StockEquivalent finds a player's stock object
 * that does the same job, or returns 0, in which case WriteCreate writes a creation record under
 * the index the caller supplies. The units factor scales pen widths and font sizes, while brushes
 * are written unscaled. Nothing is remembered here between calls.
 */
#include "platform/graphics/EmfObjects.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/base/SysUtils.h"
#include "platform/graphics/EmfBitmap.h"
#include "platform/graphics/EmfFormat.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/TextLayout.h"

namespace plume::emf {

namespace {

// With units above 1, a visible pen becomes a geometric pen of scaled width: width 0 at 20 units
// is written as 20. Without scaling, widths 0 and 1 use the simple pen record and width 3 the
// geometric one. A clear pen takes the simple record at any scale.
void WritePen(TRecordWriter& out, std::uint32_t index, const TLogPen& pen, std::int32_t units) {
  std::int32_t width = std::max(pen.Width, 0);
  const auto style = static_cast<std::uint32_t>(pen.Style);
  if (units > 1 && pen.Style != psClear) {
    // The raster surface draws widths below 1 one pixel wide.
    width = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t(std::max(width, 1)) * units, 0x7FFFFFFF));
  } else if (width <= 1 || pen.Style == psClear) {
    const std::size_t start = out.Begin(EMR_CREATEPEN);
    out.Put32(index);
    out.Put32(style);
    out.PutI32(width);
    out.PutI32(0);
    out.Put32(ColorRef(pen.Color));
    out.End(start);
    return;
  }
  // Wider lines as a geometric pen, which every reader draws at its width; centred on the
  // path with flat ends, like the raster surface's lines.
  const std::size_t start = out.Begin(EMR_EXTCREATEPEN);
  out.Put32(index);
  out.Put32(0);  // offBmi
  out.Put32(0);  // cbBmi
  out.Put32(0);  // offBits
  out.Put32(0);  // cbBits
  // The style's numeric value is combined with the flags unchanged, so the pen style enumeration
  // has to keep the format's numbering.
  out.Put32(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | style);
  out.Put32(static_cast<std::uint32_t>(width));
  out.Put32(BS_SOLID);
  out.Put32(ColorRef(pen.Color));
  out.Put32(0);  // hatch
  out.Put32(0);  // no style entries
  out.End(start);
}

// A usable pattern takes precedence over the brush's style and colour, even over bsClear.
void WriteBrush(TRecordWriter& out, std::uint32_t index, const TLogBrush& brush) {
  if (!UsablePattern(brush)) {
    const std::size_t start = out.Begin(EMR_CREATEBRUSHINDIRECT);
    out.Put32(index);
    out.Put32(brush.Style == bsClear ? BS_NULL : BS_SOLID);
    out.Put32(ColorRef(brush.Color));
    out.Put32(0);
    out.End(start);
    return;
  }
  // A pattern as a device-independent bitmap tiled from the device origin, as the screen
  // repeats it from the surface origin.
  const TBrushPattern& p = *brush.Pattern;
  const TRect tile{0, 0, p.Width, p.Height};
  const TDibLayout dib = DibLayoutOf(p, tile);
  // The 32 bytes are the record's type and size plus the six fields before the bitmap. Checking
  // before Begin means that the exception leaves no half-written record behind.
  if (32 + dib.InfoBytes + dib.BitsBytes > TRecordWriter::MaxRecordSize) {
    throw EInvalidGraphic("Brush pattern too large for a metafile record");
  }
  const std::size_t start = out.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
  out.Put32(index);
  out.Put32(DIB_RGB_COLORS);
  out.Put32(32);
  out.Put32(static_cast<std::uint32_t>(dib.InfoBytes));
  // The pixel rows follow the header and colour table directly: offset 80 with two colours, 72
  // with 24 bits.
  out.Put32(static_cast<std::uint32_t>(32 + dib.InfoBytes));
  out.Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  PutDib(out, p, dib, tile);
  out.End(start);
}

// Multiplies in 64 bits and saturates at the 32-bit limits. The sign survives, so a height of -12
// at 20 units becomes -240.
std::int32_t Scaled(std::int32_t v, std::int32_t units) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t(v) * units, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// Only height and width are lengths and get scaled; the angles and the weight are written as they
// are.
void WriteFont(TRecordWriter& out, std::uint32_t index, const TLogFont& font, std::int32_t units) {
  const std::size_t start = out.Begin(EMR_EXTCREATEFONTINDIRECTW);
  out.Put32(index);
  out.PutI32(Scaled(font.Height, units));
  out.PutI32(Scaled(font.Width, units));
  out.PutI32(font.Escapement);
  out.PutI32(font.Orientation);
  out.PutI32(font.Weight);
  const std::uint8_t flags[8] = {std::uint8_t(font.Italic ? 1 : 0),
                                 std::uint8_t(font.Underline ? 1 : 0),
                                 std::uint8_t(font.StrikeOut ? 1 : 0),
                                 font.CharSet,
                                 font.OutPrecision,
                                 font.ClipPrecision,
                                 font.Quality,
                                 font.PitchAndFamily};
  out.PutBytes(flags);
  // The face name field holds 32 units including the terminating NUL.
  std::u16string face = Utf8ToUtf16(font.FaceName);
  // At most 31 units are kept, so the last one written is zero. If a 40-unit name has a high
  // surrogate at position 30, only 30 units are kept.
  std::size_t kept = std::min<std::size_t>(face.size(), 31);
  if (kept > 0 && kept < face.size() && face[kept - 1] >= 0xD800 && face[kept - 1] < 0xDC00) {
    --kept;  // never keep half a surrogate pair
  }
  for (std::size_t i = 0; i < 32; ++i) {
    out.Put16(i < kept ? static_cast<std::uint16_t>(face[i]) : 0);
  }
  out.End(start);
}

}  // namespace

// The exact pixel count matters because PutDib indexes the pixels by width and height without
// checking. The sides are tested for being positive before they are cast to unsigned.
bool UsablePattern(const TLogBrush& brush) {
  const auto& p = brush.Pattern;
  return p && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

bool PaintsNothing(const TLogBrush& brush) {
  return !UsablePattern(brush) && brush.Style == bsClear;
}

// Returns 0 when no stock pen fits; that cannot be mistaken for a stock object, as those have the
// high bit set.
std::uint32_t StockPen(const TLogPen& pen) {
  if (pen.Style == psClear) return STOCK_NULL_PEN;
  // The stock pens are solid cosmetic pens: one device pixel wide, like widths 0 and 1.
  if (pen.Style != psSolid || pen.Width > 1) return 0;
  if (pen.Color == clBlack) return STOCK_BLACK_PEN;
  if (pen.Color == clWhite) return STOCK_WHITE_PEN;
  return 0;
}

// The pattern is tested first because it overrides both style and colour. The colour must match
// exactly, otherwise the result is 0 and the brush needs its own record.
std::uint32_t StockBrush(const TLogBrush& brush) {
  if (UsablePattern(brush)) return 0;
  if (brush.Style == bsClear) return STOCK_NULL_BRUSH;
  switch (brush.Color) {
    case clWhite:
      return STOCK_WHITE_BRUSH;
    case 0xC0C0C0:
      return STOCK_LTGRAY_BRUSH;
    case 0x808080:
      return STOCK_GRAY_BRUSH;
    case 0x404040:
      return STOCK_DKGRAY_BRUSH;
    case clBlack:
      return STOCK_BLACK_BRUSH;
    default:
      return 0;
  }
}

std::uint32_t StockEquivalent(const TGdiObject& object, std::int32_t units) {
  switch (object.Kind()) {
    case TGdiObjectKind::Pen:
      // A stock pen would be too thin here, where WritePen widens even a width of 0 or 1 to units.
      // Only the clear pen, which has no width to scale, can still be replaced.
      if (units > 1) return object.Pen().Style == psClear ? STOCK_NULL_PEN : 0;
      return StockPen(object.Pen());
    case TGdiObjectKind::Brush:
      return StockBrush(object.Brush());
    case TGdiObjectKind::Font:
      return 0;
  }
  return 0;
}

// Kinds are numbered 0 for pen and 1 for brush; any other number gives the font.
std::uint32_t DefaultStock(std::uint32_t kind) {
  switch (kind) {
    case 0:
      return STOCK_BLACK_PEN;
    case 1:
      return STOCK_WHITE_BRUSH;
    default:
      return STOCK_SYSTEM_FONT;
  }
}

// The caller must supply a valid index, which goes into the record unchecked. A brush whose
// pattern is too large makes this throw EInvalidGraphic.
void WriteCreate(TRecordWriter& out, std::uint32_t index, const TGdiObject& object,
                 std::int32_t units) {
  switch (object.Kind()) {
    case TGdiObjectKind::Pen:
      WritePen(out, index, object.Pen(), units);
      break;
    case TGdiObjectKind::Brush:
      WriteBrush(out, index, object.Brush());
      break;
    case TGdiObjectKind::Font:
      WriteFont(out, index, object.Font(), units);
      break;
  }
}

// Writes the same record as WriteBrush does for a plain solid brush, for callers that have just a
// colour and no brush object.
void WriteSolidBrush(TRecordWriter& out, std::uint32_t index, TColor color) {
  const std::size_t start = out.Begin(EMR_CREATEBRUSHINDIRECT);
  out.Put32(index);
  out.Put32(BS_SOLID);
  out.Put32(ColorRef(color));
  out.Put32(0);
  out.End(start);
}

}  // namespace plume::emf
