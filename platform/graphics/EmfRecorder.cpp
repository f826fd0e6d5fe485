#include "platform/graphics/EmfRecorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/base/OutOfMemory.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Makes room for `extra` more bytes of records, growing the buffer geometrically; memory that
// cannot be had is an error naming the buffer's size.
void Reserve(std::vector<std::uint8_t>& buffer, std::size_t extra) {
  if (buffer.capacity() - buffer.size() >= extra) return;
  const std::size_t wanted = std::max(buffer.size() + extra, buffer.capacity() * 2);
  try {
    buffer.reserve(wanted);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("a metafile buffer", wanted);
  } catch (const std::length_error&) {
    throw EOutOfMemory("a metafile buffer", wanted);
  }
}

// Record types.
constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_POLYGON = 3;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETMAPMODE = 17;
constexpr std::uint32_t EMR_SETBKMODE = 18;
constexpr std::uint32_t EMR_SETPOLYFILLMODE = 19;
constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_MOVETOEX = 27;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_SAVEDC = 33;
constexpr std::uint32_t EMR_RESTOREDC = 34;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_CREATEPEN = 38;
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_DELETEOBJECT = 40;
constexpr std::uint32_t EMR_ELLIPSE = 42;
constexpr std::uint32_t EMR_RECTANGLE = 43;
constexpr std::uint32_t EMR_LINETO = 54;
constexpr std::uint32_t EMR_BITBLT = 76;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_POLYGON16 = 86;
constexpr std::uint32_t EMR_CREATEDIBPATTERNBRUSHPT = 94;
constexpr std::uint32_t EMR_EXTCREATEPEN = 95;

// Stock objects of the player, selected with the high bit set.
constexpr std::uint32_t STOCK_WHITE_BRUSH = 0x80000000;
constexpr std::uint32_t STOCK_LTGRAY_BRUSH = 0x80000001;
constexpr std::uint32_t STOCK_GRAY_BRUSH = 0x80000002;
constexpr std::uint32_t STOCK_DKGRAY_BRUSH = 0x80000003;
constexpr std::uint32_t STOCK_BLACK_BRUSH = 0x80000004;
constexpr std::uint32_t STOCK_NULL_BRUSH = 0x80000005;
constexpr std::uint32_t STOCK_WHITE_PEN = 0x80000006;
constexpr std::uint32_t STOCK_BLACK_PEN = 0x80000007;
constexpr std::uint32_t STOCK_NULL_PEN = 0x80000008;
constexpr std::uint32_t STOCK_SYSTEM_FONT = 0x8000000D;
constexpr std::uint32_t StockBit = 0x80000000;

constexpr std::uint32_t PS_GEOMETRIC = 0x10000;
constexpr std::uint32_t PS_ENDCAP_FLAT = 0x200;
constexpr std::uint32_t PS_JOIN_MITER = 0x2000;
constexpr std::uint32_t BS_SOLID = 0;
constexpr std::uint32_t BS_NULL = 1;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t DIB_RGB_COLORS = 0;

// The reference device: 1920 x 1440 pixels on 508 x 381 mm is exactly 96 pixels per inch.
constexpr std::int32_t DevicePixelsX = 1920;
constexpr std::int32_t DevicePixelsY = 1440;
constexpr std::int32_t DeviceMillimetersX = 508;
constexpr std::int32_t DeviceMillimetersY = 381;
// Hundredths of a millimetre per pixel, as the text records carry it.
constexpr float TextScale = 100.0f * DeviceMillimetersX / DevicePixelsX;

constexpr std::uint32_t HeaderFixedSize = 108;
constexpr char16_t Description[] = u"PlumeChart\0Chart\0";  // plus the array's own final NUL
constexpr std::uint32_t DescriptionUnits = sizeof(Description) / sizeof(char16_t);

// The object table index must fit the header's 16-bit handle count.
constexpr std::uint32_t MaxSlots = 0xFFFE;

constexpr std::size_t MaxRecordSize = std::numeric_limits<std::uint32_t>::max() - 3;

std::uint32_t ColorRef(TColor color) {
  return color & 0x00FFFFFF;  // never the palette-index form
}

std::uint32_t KindIndex(TGdiObjectKind kind) {
  return static_cast<std::uint32_t>(kind);
}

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

std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool FitsInt16(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

// The smallest box (inclusive corners) that holds every point; points must not be empty.
struct TPointBounds {
  std::int32_t MinX, MinY, MaxX, MaxY;
};
TPointBounds BoundsOf(std::span<const TPoint> points) {
  TPointBounds b{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) {
    b.MinX = std::min(b.MinX, p.X);
    b.MaxX = std::max(b.MaxX, p.X);
    b.MinY = std::min(b.MinY, p.Y);
    b.MaxY = std::max(b.MaxY, p.Y);
  }
  return b;
}

// A pattern the brush can really paint: a non-empty image whose pixel list matches its size.
bool UsablePattern(const TLogBrush& brush) {
  const auto& p = brush.Pattern;
  return p && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

bool PaintsNothing(const TLogBrush& brush) {
  return !UsablePattern(brush) && brush.Style == bsClear;
}

// The player's stock pen or brush that draws exactly like the given one, or 0 when there is
// none. Readers handle stock objects best (Inkscape fills a recorded BS_NULL brush solid
// black), and a stock object needs no record of its own.
std::uint32_t StockPen(const TLogPen& pen) {
  if (pen.Style == psClear) return STOCK_NULL_PEN;
  // The stock pens are solid cosmetic pens: one device pixel wide, like widths 0 and 1.
  if (pen.Style != psSolid || pen.Width > 1) return 0;
  if (pen.Color == clBlack) return STOCK_BLACK_PEN;
  if (pen.Color == clWhite) return STOCK_WHITE_PEN;
  return 0;
}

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

// The player's stock fonts are not the platform's Arial: fonts are always recorded.
std::uint32_t StockEquivalent(const TGdiObject& object) {
  switch (object.Kind()) {
    case TGdiObjectKind::Pen:
      return StockPen(object.Pen());
    case TGdiObjectKind::Brush:
      return StockBrush(object.Brush());
    case TGdiObjectKind::Font:
      return 0;
  }
  return 0;
}

// Direction of the text baseline for an escapement in tenths of a degree, counter-clockwise
// as seen on the screen (rows grow downward). Quarter turns are exact.
struct TDirection {
  long double Cos = 1.0L;
  long double Sin = 0.0L;
};

TDirection DirectionOf(std::int32_t escapement) {
  std::int32_t e = escapement % 3600;
  if (e < 0) e += 3600;
  switch (e) {
    case 0:
      return {1.0L, 0.0L};
    case 900:
      return {0.0L, 1.0L};
    case 1800:
      return {-1.0L, 0.0L};
    case 2700:
      return {0.0L, -1.0L};
    default: {
      const long double a =
          static_cast<long double>(e) / 10.0L * 3.14159265358979323846264L / 180.0L;
      return {std::cos(a), std::sin(a)};
    }
  }
}

// The point `along` pixels down the baseline and `down` pixels across it from (x, y).
TPoint Offset(std::int32_t x, std::int32_t y, TDirection d, long double along, long double down) {
  return {RoundToInt(static_cast<long double>(x) + along * d.Cos + down * d.Sin),
          RoundToInt(static_cast<long double>(y) - along * d.Sin + down * d.Cos)};
}

}  // namespace

TEmfRecorder::TEmfRecorder(std::int32_t width, std::int32_t height)
    : Width_(std::max(width, 1)), Height_(std::max(height, 1)), Slots_(1, true) {
  Reserve(Buffer_, 64 * 1024);
  WriteHeader();
  WriteSimple(EMR_SETMAPMODE, 1);  // MM_TEXT: logical units are reference pixels
  WriteSimple(EMR_SETBKMODE, TRANSPARENT);
  WriteSimple(EMR_SETTEXTALIGN, 0);     // TA_TOP | TA_LEFT | TA_NOUPDATECP
  WriteSimple(EMR_SETPOLYFILLMODE, 1);  // ALTERNATE
}

TEmfRecorder::~TEmfRecorder() {
  StopObjectNotices();
}

// ---- record writing ----------------------------------------------------------------------

void TEmfRecorder::Put32(std::uint32_t v) {
  const std::uint8_t bytes[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                 std::uint8_t(v >> 24)};
  Buffer_.insert(Buffer_.end(), bytes, bytes + 4);
}

void TEmfRecorder::Put16(std::uint16_t v) {
  const std::uint8_t bytes[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
  Buffer_.insert(Buffer_.end(), bytes, bytes + 2);
}

void TEmfRecorder::PutF32(float v) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  Put32(bits);
}

void TEmfRecorder::PutRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  PutI32(l);
  PutI32(t);
  PutI32(r);
  PutI32(b);
}

void TEmfRecorder::Patch32(std::size_t offset, std::uint32_t v) {
  Buffer_[offset] = std::uint8_t(v);
  Buffer_[offset + 1] = std::uint8_t(v >> 8);
  Buffer_[offset + 2] = std::uint8_t(v >> 16);
  Buffer_[offset + 3] = std::uint8_t(v >> 24);
}

std::size_t TEmfRecorder::BeginRecord(std::uint32_t type) {
  Reserve(Buffer_, 4096);  // most records fit; larger ones reserve their own size
  const std::size_t start = Buffer_.size();
  Put32(type);
  Put32(0);  // size, patched by EndRecord
  return start;
}

void TEmfRecorder::EndRecord(std::size_t start) {
  while (Buffer_.size() % 4 != 0) Buffer_.push_back(0);
  const std::size_t size = Buffer_.size() - start;
  if (size > MaxRecordSize || Buffer_.size() > MaxRecordSize) {
    Buffer_.resize(start);
    throw EInvalidGraphic("Metafile too large: a record exceeds the 4 GiB limit of the format");
  }
  Patch32(start + 4, static_cast<std::uint32_t>(size));
  ++Records_;
}

void TEmfRecorder::WriteSimple(std::uint32_t type, std::uint32_t value) {
  const std::size_t start = BeginRecord(type);
  if (type != EMR_SAVEDC) Put32(value);
  EndRecord(start);
}

void TEmfRecorder::WriteHeader() {
  const std::size_t start = BeginRecord(EMR_HEADER);
  PutRect(0, 0, 0, 0);  // ink bounds, patched by Finish
  PutRect(0, 0, RoundToInt(Width_ * 2540.0L / 96.0L) - 1,
          RoundToInt(Height_ * 2540.0L / 96.0L) - 1);
  Put32(0x464D4520);  // " EMF"
  Put32(0x00010000);
  Put32(0);  // nBytes
  Put32(0);  // nRecords
  Put16(0);  // nHandles
  Put16(0);
  Put32(DescriptionUnits);
  Put32(HeaderFixedSize);
  Put32(0);  // no palette
  PutI32(DevicePixelsX);
  PutI32(DevicePixelsY);
  PutI32(DeviceMillimetersX);
  PutI32(DeviceMillimetersY);
  Put32(0);  // no pixel format
  Put32(0);
  Put32(0);  // not OpenGL
  PutI32(DeviceMillimetersX * 1000);
  PutI32(DeviceMillimetersY * 1000);
  for (char16_t c : Description) Put16(static_cast<std::uint16_t>(c));
  EndRecord(start);
}

// ---- objects -----------------------------------------------------------------------------

std::uint32_t TEmfRecorder::AllocateSlot() {
  if (!FreeSlots_.empty()) {
    const std::uint32_t index = *FreeSlots_.begin();
    FreeSlots_.erase(FreeSlots_.begin());
    Slots_[index] = true;
    return index;
  }
  if (Slots_.size() <= MaxSlots) {
    Slots_.push_back(true);
    const auto index = static_cast<std::uint32_t>(Slots_.size() - 1);
    MaxSlot_ = std::max(MaxSlot_, index);
    return index;
  }
  // The table is full: release a recorded object that nothing refers to. It is recreated when
  // it is needed again.
  for (auto it = Live_.begin(); it != Live_.end(); ++it) {
    const std::uint32_t index = it->second;
    if (!Referenced(index, true)) {
      Live_.erase(it);
      WriteDelete(index);
      FreeSlots_.erase(index);
      Slots_[index] = true;
      return index;
    }
  }
  throw EInvalidGraphic("Metafile object table is full");
}

void TEmfRecorder::FreeSlot(std::uint32_t index) {
  if (index < Slots_.size() && Slots_[index]) {
    Slots_[index] = false;
    FreeSlots_.insert(index);
  }
}

std::uint32_t TEmfRecorder::SelectorFor(const TGdiObject& object) {
  // The platform's stock pens and brushes, like every object that draws the same as a stock
  // object of the player, are selected as that stock object.
  if (const std::uint32_t stock = StockEquivalent(object); stock != 0) return stock;
  if (auto it = Live_.find(object.Id()); it != Live_.end()) return it->second;
  const std::uint32_t index = AllocateSlot();
  WriteCreate(index, object);
  Live_.emplace(object.Id(), index);
  return index;
}

void TEmfRecorder::WriteCreate(std::uint32_t index, const TGdiObject& object) {
  switch (object.Kind()) {
    case TGdiObjectKind::Pen:
      WritePen(index, object.Pen());
      break;
    case TGdiObjectKind::Brush:
      WriteBrush(index, object.Brush());
      break;
    case TGdiObjectKind::Font:
      WriteFont(index, object.Font());
      break;
  }
}

void TEmfRecorder::WritePen(std::uint32_t index, const TLogPen& pen) {
  const std::int32_t width = std::max(pen.Width, 0);
  const auto style = static_cast<std::uint32_t>(pen.Style);
  if (width <= 1 || pen.Style == psClear) {
    const std::size_t start = BeginRecord(EMR_CREATEPEN);
    Put32(index);
    Put32(style);
    PutI32(width);
    PutI32(0);
    Put32(ColorRef(pen.Color));
    EndRecord(start);
    return;
  }
  // Wider lines as a geometric pen, which every reader draws at its width; centred on the
  // path with flat ends, like the raster surface's lines.
  const std::size_t start = BeginRecord(EMR_EXTCREATEPEN);
  Put32(index);
  Put32(0);  // offBmi
  Put32(0);  // cbBmi
  Put32(0);  // offBits
  Put32(0);  // cbBits
  Put32(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | style);
  Put32(static_cast<std::uint32_t>(width));
  Put32(BS_SOLID);
  Put32(ColorRef(pen.Color));
  Put32(0);  // hatch
  Put32(0);  // no style entries
  EndRecord(start);
}

void TEmfRecorder::WriteBrush(std::uint32_t index, const TLogBrush& brush) {
  if (!UsablePattern(brush)) {
    const std::size_t start = BeginRecord(EMR_CREATEBRUSHINDIRECT);
    Put32(index);
    Put32(brush.Style == bsClear ? BS_NULL : BS_SOLID);
    Put32(ColorRef(brush.Color));
    Put32(0);
    EndRecord(start);
    return;
  }
  // A pattern as a device-independent bitmap tiled from the device origin, as the screen
  // repeats it from the surface origin.
  const TBrushPattern& p = *brush.Pattern;
  const TRect tile{0, 0, p.Width, p.Height};
  const TDibLayout dib = DibLayoutOf(p, tile);
  if (32 + dib.InfoBytes + dib.BitsBytes > MaxRecordSize) {
    throw EInvalidGraphic("Brush pattern too large for a metafile record");
  }
  const std::size_t start = BeginRecord(EMR_CREATEDIBPATTERNBRUSHPT);
  Put32(index);
  Put32(DIB_RGB_COLORS);
  Put32(32);
  Put32(static_cast<std::uint32_t>(dib.InfoBytes));
  Put32(static_cast<std::uint32_t>(32 + dib.InfoBytes));
  Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  PutDib(p, dib, tile);
  EndRecord(start);
}

// One bit per pixel when the pattern has at most two colours (the chart's 8 x 8 and 6 x 6
// monochrome patterns), 24 bits otherwise; rows padded to 32 bits.
TEmfRecorder::TDibLayout TEmfRecorder::DibLayoutOf(const TBrushPattern& p, const TRect& area) {
  TDibLayout dib;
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
  const auto w = static_cast<std::uint64_t>(std::int64_t(area.Right) - area.Left);
  const auto h = static_cast<std::uint64_t>(std::int64_t(area.Bottom) - area.Top);
  dib.RowBytes = dib.TwoColours ? (w + 31) / 32 * 4 : (w * 3 + 3) / 4 * 4;
  dib.InfoBytes = dib.TwoColours ? 48 : 40;
  dib.BitsBytes = dib.RowBytes * h;
  return dib;
}

// BITMAPINFOHEADER, the colour table of a two-colour image, and the rows of `area`, bottom row
// first, where the pixel at (x, y) is the pattern's pixel at (x mod width, y mod height).
void TEmfRecorder::PutDib(const TBrushPattern& p, const TDibLayout& dib, const TRect& area) {
  const std::int32_t w = area.Right - area.Left;
  const std::int32_t h = area.Bottom - area.Top;
  Put32(40);
  PutI32(w);
  PutI32(h);  // positive: bottom-up rows
  Put16(1);
  Put16(dib.TwoColours ? 1 : 24);
  Put32(0);  // BI_RGB
  Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  Put32(0);
  Put32(0);
  Put32(dib.TwoColours ? 2 : 0);
  Put32(0);
  if (dib.TwoColours) {
    for (TColor c : dib.Palette) {
      const std::uint8_t quad[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
      Buffer_.insert(Buffer_.end(), quad, quad + 4);
    }
  }
  const auto wrap = [](std::int64_t v, std::int32_t period) {
    return static_cast<std::int32_t>(((v % period) + period) % period);
  };
  const std::int32_t x0 = wrap(area.Left, p.Width);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(dib.RowBytes));
  Reserve(Buffer_, static_cast<std::size_t>(dib.BitsBytes));
  for (std::int64_t y = std::int64_t(area.Bottom) - 1; y >= area.Top; --y) {
    std::fill(row.begin(), row.end(), std::uint8_t(0));
    const TColor* src = p.Pixels.data() + std::size_t(wrap(y, p.Height)) * std::size_t(p.Width);
    std::int32_t px = x0;
    for (std::int32_t x = 0; x < w; ++x) {
      const TColor c = src[px];
      if (++px == p.Width) px = 0;
      if (dib.TwoColours) {
        if (c != dib.Palette[0]) row[std::size_t(x) / 8] |= std::uint8_t(0x80u >> (x % 8));
      } else {
        std::uint8_t* out = row.data() + std::size_t(x) * 3;
        out[0] = GetBValue(c);
        out[1] = GetGValue(c);
        out[2] = GetRValue(c);
      }
    }
    Buffer_.insert(Buffer_.end(), row.begin(), row.end());
  }
}

void TEmfRecorder::WriteFont(std::uint32_t index, const TLogFont& font) {
  const std::size_t start = BeginRecord(EMR_EXTCREATEFONTINDIRECTW);
  Put32(index);
  PutI32(font.Height);
  PutI32(font.Width);
  PutI32(font.Escapement);
  PutI32(font.Orientation);
  PutI32(font.Weight);
  const std::uint8_t flags[8] = {std::uint8_t(font.Italic ? 1 : 0),
                                 std::uint8_t(font.Underline ? 1 : 0),
                                 std::uint8_t(font.StrikeOut ? 1 : 0),
                                 font.CharSet,
                                 font.OutPrecision,
                                 font.ClipPrecision,
                                 font.Quality,
                                 font.PitchAndFamily};
  Buffer_.insert(Buffer_.end(), flags, flags + 8);
  // The face name field holds 32 units including the terminating NUL.
  std::u16string face = Utf8ToUtf16(font.FaceName);
  std::size_t units = std::min<std::size_t>(face.size(), 31);
  if (units > 0 && units < face.size() && face[units - 1] >= 0xD800 && face[units - 1] < 0xDC00) {
    --units;  // never keep half a surrogate pair
  }
  for (std::size_t i = 0; i < 32; ++i) {
    Put16(i < units ? static_cast<std::uint16_t>(face[i]) : 0);
  }
  EndRecord(start);
}

void TEmfRecorder::SyncSelection(TGdiObjectKind kind) {
  const HGDIOBJ object = SelectedObject(kind);
  if (object == nullptr) return;
  SelectInPlayer(kind, SelectorFor(*object));
}

void TEmfRecorder::SelectInPlayer(TGdiObjectKind kind, std::uint32_t selector) {
  std::uint32_t& current = Player_.Selected[KindIndex(kind)];
  if (current == selector) return;
  WriteSimple(EMR_SELECTOBJECT, selector);
  current = selector;
}

bool TEmfRecorder::Referenced(std::uint32_t index, bool includeCurrent) const {
  auto holds = [index](const TPlayerState& s) {
    return std::find(std::begin(s.Selected), std::end(s.Selected), index) != std::end(s.Selected);
  };
  if (includeCurrent && holds(Player_)) return true;
  return std::any_of(Saved_.begin(), Saved_.end(), holds);
}

void TEmfRecorder::WriteDelete(std::uint32_t index) {
  WriteSimple(EMR_DELETEOBJECT, index);
  FreeSlot(index);
}

// Moves the player off `index` wherever it is selected: to the context's current object of
// that kind, or else to the stock default.
void TEmfRecorder::MoveOff(std::uint32_t index) {
  for (std::uint32_t k = 0; k < 3; ++k) {
    if (Player_.Selected[k] != index) continue;
    SyncSelection(static_cast<TGdiObjectKind>(k));
    if (Player_.Selected[k] == index) {
      WriteSimple(EMR_SELECTOBJECT, DefaultStock(k));
      Player_.Selected[k] = DefaultStock(k);
    }
  }
}

void TEmfRecorder::ObjectDeleted(const TGdiObject& object) {
  TDeviceContext::ObjectDeleted(object);
  if (!Drawing()) return;
  const auto it = Live_.find(object.Id());
  if (it == Live_.end()) return;
  const std::uint32_t index = it->second;
  Live_.erase(it);
  MoveOff(index);
  if (Referenced(index, false)) {
    PendingDeletes_.push_back(index);  // a saved state still selects it
  } else {
    WriteDelete(index);
  }
}

void TEmfRecorder::ReleasePendingDeletes() {
  for (std::size_t i = 0; i < PendingDeletes_.size();) {
    const std::uint32_t index = PendingDeletes_[i];
    MoveOff(index);
    if (Referenced(index, false)) {
      ++i;
    } else {
      WriteDelete(index);
      PendingDeletes_.erase(PendingDeletes_.begin() + std::ptrdiff_t(i));
    }
  }
}

// ---- state -------------------------------------------------------------------------------

void TEmfRecorder::SyncPosition(TPoint from) {
  if (Player_.PositionKnown && Player_.Position == from) return;
  const std::size_t start = BeginRecord(EMR_MOVETOEX);
  PutI32(from.X);
  PutI32(from.Y);
  EndRecord(start);
  Player_.Position = from;
  Player_.PositionKnown = true;
}

void TEmfRecorder::PushClip(const TRect& r) {
  if (!Drawing()) return;
  const TRect n = NormalizedRect(r);
  Saved_.push_back(Player_);
  TRect inner;
  IntersectRect(inner, Clips_.empty() ? n : Clips_.back(), n);
  Clips_.push_back(inner);
  WriteSimple(EMR_SAVEDC, 0);
  const std::size_t start = BeginRecord(EMR_INTERSECTCLIPRECT);
  PutRect(n.Left, n.Top, n.Right, n.Bottom);
  EndRecord(start);
}

void TEmfRecorder::PopClip() {
  if (!Drawing() || Saved_.empty()) return;
  WriteSimple(EMR_RESTOREDC, static_cast<std::uint32_t>(-1));
  Player_ = Saved_.back();
  Saved_.pop_back();
  Clips_.pop_back();
  ReleasePendingDeletes();
}

// ---- drawing -----------------------------------------------------------------------------

void TEmfRecorder::AddBounds(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (!HaveInk_) {
    InkLeft_ = l;
    InkTop_ = t;
    InkRight_ = r;
    InkBottom_ = b;
    HaveInk_ = true;
    return;
  }
  InkLeft_ = std::min(InkLeft_, l);
  InkTop_ = std::min(InkTop_, t);
  InkRight_ = std::max(InkRight_, r);
  InkBottom_ = std::max(InkBottom_, b);
}

std::int32_t TEmfRecorder::PenHalfWidth() const {
  const TLogPen& pen = Pen();
  if (pen.Style == psClear || pen.Width <= 1) return 0;
  return pen.Width / 2 + 1;
}

void TEmfRecorder::DoLine(TPoint from, TPoint to) {
  if (!Drawing()) return;
  SyncSelection(TGdiObjectKind::Pen);
  SyncPosition(from);
  const std::size_t start = BeginRecord(EMR_LINETO);
  PutI32(to.X);
  PutI32(to.Y);
  EndRecord(start);
  Player_.Position = to;
  const std::int64_t hw = PenHalfWidth();
  AddBounds(std::min(from.X, to.X) - hw, std::min(from.Y, to.Y) - hw, std::max(from.X, to.X) + hw,
            std::max(from.Y, to.Y) + hw);
}

void TEmfRecorder::DoRectangle(const TRect& r) {
  if (Drawing() && UsablePattern(Brush())) {
    RecordPatternedBox(r);
  } else {
    RecordOutlinedBox(EMR_RECTANGLE, r);
  }
}

void TEmfRecorder::DoEllipse(const TRect& r) {
  RecordOutlinedBox(EMR_ELLIPSE, r);
}

// A rectangle or ellipse record: the shape fits the box, outlined with the pen and filled with
// the brush.
void TEmfRecorder::RecordOutlinedBox(std::uint32_t type, const TRect& r) {
  if (!Drawing()) return;
  SyncSelection(TGdiObjectKind::Pen);
  SyncSelection(TGdiObjectKind::Brush);
  WriteBox(type, NormalizedRect(r));
}

void TEmfRecorder::WriteBox(std::uint32_t type, const TRect& n) {
  const std::size_t start = BeginRecord(type);
  PutRect(n.Left, n.Top, n.Right, n.Bottom);
  EndRecord(start);
  const std::int64_t hw = PenHalfWidth();
  AddBounds(n.Left - hw, n.Top - hw, std::int64_t(n.Right) - 1 + hw,
            std::int64_t(n.Bottom) - 1 + hw);
}

// A rectangle filled with a pattern. The readers each draw pattern brushes their own way:
// LibreOffice leaves the shape empty, emf2svg paints it black, and only some players tile it
// at device pixels. So the fill is recorded as the picture the screen paints: the visible part
// of the box as an image of the tiled pattern, one image pixel per device pixel, and then the
// outline alone, with the null brush, the way the raster surface outlines over its fill.
void TEmfRecorder::RecordPatternedBox(const TRect& r) {
  const TRect n = NormalizedRect(r);
  if (n.Left == n.Right || n.Top == n.Bottom) return;
  WritePatternImage(n, *Brush().Pattern);
  if (Pen().Style == psClear) return;
  SyncSelection(TGdiObjectKind::Pen);
  SelectInPlayer(TGdiObjectKind::Brush, STOCK_NULL_BRUSH);
  WriteBox(EMR_RECTANGLE, n);
}

// The part of the picture that output can reach: the frame within the clip in force.
TRect TEmfRecorder::VisibleArea() const {
  const TRect frame{0, 0, Width_, Height_};
  if (Clips_.empty()) return frame;
  TRect visible;
  IntersectRect(visible, frame, Clips_.back());
  return visible;
}

// EMR_STRETCHDIBITS of the pattern tiled from the device origin over the visible part of `box`,
// copied one to one (SRCCOPY, no stretching).
void TEmfRecorder::WritePatternImage(const TRect& box, const TBrushPattern& pattern) {
  TRect area;
  if (!IntersectRect(area, box, VisibleArea())) return;
  const TDibLayout dib = DibLayoutOf(pattern, area);
  constexpr std::uint64_t Fixed = 80;
  if (Fixed + dib.InfoBytes + dib.BitsBytes > MaxRecordSize) {
    throw EInvalidGraphic("Pattern fill too large for a metafile record");
  }
  const std::int32_t w = area.Right - area.Left;
  const std::int32_t h = area.Bottom - area.Top;
  const std::size_t start = BeginRecord(EMR_STRETCHDIBITS);
  PutRect(area.Left, area.Top, area.Right - 1, area.Bottom - 1);
  PutI32(area.Left);  // destination
  PutI32(area.Top);
  PutI32(0);  // source: the whole image
  PutI32(0);
  PutI32(w);
  PutI32(h);
  Put32(static_cast<std::uint32_t>(Fixed));
  Put32(static_cast<std::uint32_t>(dib.InfoBytes));
  Put32(static_cast<std::uint32_t>(Fixed + dib.InfoBytes));
  Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  Put32(DIB_RGB_COLORS);
  Put32(SRCCOPY);
  PutI32(w);  // destination size
  PutI32(h);
  PutDib(pattern, dib, area);
  EndRecord(start);
  AddBounds(area.Left, area.Top, std::int64_t(area.Right) - 1, std::int64_t(area.Bottom) - 1);
}

void TEmfRecorder::WritePoints(std::uint32_t type16, std::uint32_t type32,
                               std::span<const TPoint> points) {
  const auto [minX, minY, maxX, maxY] = BoundsOf(points);
  bool fits16 = true;
  for (const TPoint& p : points) fits16 = fits16 && FitsInt16(p.X) && FitsInt16(p.Y);
  const std::uint64_t perPoint = fits16 ? 4 : 8;
  if (28 + perPoint * points.size() > MaxRecordSize) {
    throw EInvalidGraphic("Too many points for a metafile record");
  }
  const std::int64_t hw = PenHalfWidth();
  const std::size_t start = BeginRecord(fits16 ? type16 : type32);
  PutRect(Saturate(minX - hw), Saturate(minY - hw), Saturate(maxX + hw), Saturate(maxY + hw));
  Put32(static_cast<std::uint32_t>(points.size()));
  Reserve(Buffer_, perPoint * points.size());
  for (const TPoint& p : points) {
    if (fits16) {
      Put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.X)));
      Put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.Y)));
    } else {
      PutI32(p.X);
      PutI32(p.Y);
    }
  }
  EndRecord(start);
  AddBounds(minX - hw, minY - hw, maxX + hw, maxY + hw);
}

void TEmfRecorder::DoPolygon(std::span<const TPoint> points) {
  if (!Drawing() || points.size() < 2) return;
  SyncSelection(TGdiObjectKind::Pen);
  SyncSelection(TGdiObjectKind::Brush);
  WritePoints(EMR_POLYGON16, EMR_POLYGON, points);
}

void TEmfRecorder::DoFillRect(const TRect& r) {
  if (!Drawing() || PaintsNothing(Brush())) return;
  const TRect n = NormalizedRect(r);
  if (n.Left == n.Right || n.Top == n.Bottom) return;
  if (UsablePattern(Brush())) {
    WritePatternImage(n, *Brush().Pattern);
    return;
  }
  SyncSelection(TGdiObjectKind::Brush);
  WritePatBlt(n);  // what GDI records for FillRect
}

// A PatBlt of the selected brush over [Left, Right) x [Top, Bottom): a BITBLT without source.
void TEmfRecorder::WritePatBlt(const TRect& n) {
  const std::size_t start = BeginRecord(EMR_BITBLT);
  PutRect(n.Left, n.Top, n.Right - 1, n.Bottom - 1);
  PutI32(n.Left);
  PutI32(n.Top);
  PutI32(Saturate(std::int64_t(n.Right) - n.Left));
  PutI32(Saturate(std::int64_t(n.Bottom) - n.Top));
  Put32(PATCOPY);
  PutI32(0);
  PutI32(0);
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) PutF32(f);
  for (int i = 0; i < 6; ++i) Put32(0);
  EndRecord(start);
  AddBounds(n.Left, n.Top, std::int64_t(n.Right) - 1, std::int64_t(n.Bottom) - 1);
}

void TEmfRecorder::FillBackground(std::span<const TPoint> corners, TColor color) {
  // A solid brush in the background colour: a stock brush where one has that colour, else a
  // temporary one. Later drawing selects its own objects again.
  TLogBrush solid;
  solid.Color = color;
  std::uint32_t brush = StockBrush(solid);
  const bool temporary = brush == 0;
  if (temporary) {
    brush = AllocateSlot();
    const std::size_t start = BeginRecord(EMR_CREATEBRUSHINDIRECT);
    Put32(brush);
    Put32(BS_SOLID);
    Put32(ColorRef(color));
    Put32(0);
    EndRecord(start);
  }
  SelectInPlayer(TGdiObjectKind::Brush, brush);
  const auto [minX, minY, maxX, maxY] = BoundsOf(corners);
  bool axisAligned = true;
  for (const TPoint& p : corners) {
    axisAligned = axisAligned && (p.X == minX || p.X == maxX) && (p.Y == minY || p.Y == maxY);
  }
  if (axisAligned) {
    if (minX < maxX && minY < maxY) WritePatBlt(TRect{minX, minY, maxX, maxY});
  } else {
    SelectInPlayer(TGdiObjectKind::Pen, STOCK_NULL_PEN);
    WritePoints(EMR_POLYGON16, EMR_POLYGON, corners);
  }
  if (temporary) {
    MoveOff(brush);
    WriteDelete(brush);
  }
}

void TEmfRecorder::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  if (!Drawing() || validUtf8.empty()) return;
  const TLogFont& font = Font();
  std::u16string text;
  const std::vector<std::int32_t> advances = TextAdvances(font, validUtf8, text);
  if (text.empty()) return;
  const TDirection dir = DirectionOf(font.Escapement);
  const long double cell = GetTextMetrics(font).Height;
  long double total = 0.0L;
  for (std::int32_t a : advances) total += a;

  if (BkMode() == OPAQUE) {
    const TPoint corners[4] = {Offset(x, y, dir, 0, 0), Offset(x, y, dir, total, 0),
                               Offset(x, y, dir, total, cell), Offset(x, y, dir, 0, cell)};
    FillBackground(corners, BkColor());
  }
  SyncSelection(TGdiObjectKind::Font);
  if (Player_.TextColor != TextColor()) {
    WriteSimple(EMR_SETTEXTCOLOR, ColorRef(TextColor()));
    Player_.TextColor = TextColor();
  }

  long double along = 0.0L;
  for (std::size_t first = 0; first < text.size();) {
    std::size_t count = std::min(MaxTextRun, text.size() - first);
    const char16_t last = text[first + count - 1];
    if (first + count < text.size() && last >= 0xD800 && last < 0xDC00) --count;
    long double width = 0.0L;
    for (std::size_t i = first; i < first + count; ++i) {
      width += i < advances.size() ? advances[i] : 0;
    }
    const TPoint ref = Offset(x, y, dir, along, 0);
    const TPoint c1 = Offset(x, y, dir, along + width, 0);
    const TPoint c2 = Offset(x, y, dir, along + width, cell);
    const TPoint c3 = Offset(x, y, dir, along, cell);
    const std::int32_t l = std::min({ref.X, c1.X, c2.X, c3.X});
    const std::int32_t t = std::min({ref.Y, c1.Y, c2.Y, c3.Y});
    const std::int32_t r = std::max({ref.X, c1.X, c2.X, c3.X});
    const std::int32_t b = std::max({ref.Y, c1.Y, c2.Y, c3.Y});
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint32_t offDx = 76 + 4 * ((n + 1) / 2);

    const std::size_t start = BeginRecord(EMR_EXTTEXTOUTW);
    PutRect(l, t, r > l ? r - 1 : r, b > t ? b - 1 : b);
    Put32(1);  // GM_COMPATIBLE
    PutF32(TextScale);
    PutF32(TextScale);
    PutI32(ref.X);
    PutI32(ref.Y);
    Put32(n);
    Put32(76);  // offString
    Put32(0);   // fOptions: no clipping or opaquing rectangle
    PutRect(0, 0, -1, -1);
    Put32(offDx);
    for (std::size_t i = first; i < first + count; ++i) Put16(static_cast<std::uint16_t>(text[i]));
    if (n % 2 != 0) Put16(0);
    for (std::size_t i = first; i < first + count; ++i) {
      PutI32(i < advances.size() ? advances[i] : 0);
    }
    EndRecord(start);
    AddBounds(l, t, r > l ? r - 1 : r, b > t ? b - 1 : b);
    along += width;
    first += count;
  }
}

// ---- completion --------------------------------------------------------------------------

std::vector<std::uint8_t> TEmfRecorder::Finish() {
  if (Finished_) return {};
  while (!Saved_.empty()) PopClip();
  for (std::uint32_t k = 0; k < 3; ++k) {
    const std::uint32_t s = Player_.Selected[k];
    if (s != 0 && (s & StockBit) == 0) {
      WriteSimple(EMR_SELECTOBJECT, DefaultStock(k));
      Player_.Selected[k] = DefaultStock(k);
    }
  }
  for (std::uint32_t i = 1; i < Slots_.size(); ++i) {
    if (Slots_[i]) WriteDelete(i);
  }
  Live_.clear();
  PendingDeletes_.clear();
  FreeSlots_.clear();

  const std::size_t eof = BeginRecord(EMR_EOF);
  Put32(0);   // no palette entries
  Put32(16);  // where they would start
  Put32(20);  // SizeLast: the size of this record
  EndRecord(eof);

  std::int64_t l = 0, t = 0, r = Width_ - 1, b = Height_ - 1;
  if (HaveInk_) {
    const std::int64_t il = std::max<std::int64_t>(InkLeft_, 0);
    const std::int64_t it = std::max<std::int64_t>(InkTop_, 0);
    const std::int64_t ir = std::min<std::int64_t>(InkRight_, Width_ - 1);
    const std::int64_t ib = std::min<std::int64_t>(InkBottom_, Height_ - 1);
    if (il <= ir && it <= ib) {
      l = il;
      t = it;
      r = ir;
      b = ib;
    }
  }
  Patch32(8, static_cast<std::uint32_t>(l));
  Patch32(12, static_cast<std::uint32_t>(t));
  Patch32(16, static_cast<std::uint32_t>(r));
  Patch32(20, static_cast<std::uint32_t>(b));
  Patch32(48, static_cast<std::uint32_t>(Buffer_.size()));
  Patch32(52, Records_);
  const std::uint32_t handles = MaxSlot_ + 1;
  Buffer_[56] = std::uint8_t(handles);
  Buffer_[57] = std::uint8_t(handles >> 8);

  Finished_ = true;
  std::vector<std::uint8_t> out = std::move(Buffer_);
  Buffer_.clear();
  return out;
}
