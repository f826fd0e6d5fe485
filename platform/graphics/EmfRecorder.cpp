#include "platform/graphics/EmfRecorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/EmfBitmap.h"
#include "platform/graphics/EmfFormat.h"
#include "platform/graphics/EmfObjects.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants
using namespace plume::emf;

namespace {

// Hundredths of a millimetre per pixel, as the text records carry it.
constexpr float TextScale = 100.0f * DeviceMillimetersX / DevicePixelsX;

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

TEmfRecorder::TEmfRecorder(std::int32_t width, std::int32_t height, const TMetafileOptions& options)
    : Width_(std::max(width, 1)),
      Height_(std::max(height, 1)),
      Options_(options),
      Units_(options.SharpLines ? SharpUnitsPerPixel : 1) {
  Out_.WriteHeader(THeaderInfo{Width_, Height_});
  Out_.Simple(EMR_SETMAPMODE, 1);  // MM_TEXT: logical units are reference pixels
  if (Units_ > 1) {
    // Logical units of 1/Units_ pixel; set before any SAVEDC, so RESTOREDC keeps it.
    const std::size_t start = Out_.Begin(EMR_SETWORLDTRANSFORM);
    for (float f : {1.0f / float(Units_), 0.0f, 0.0f, 1.0f / float(Units_), 0.0f, 0.0f}) {
      Out_.PutF32(f);
    }
    Out_.End(start);
  }
  Out_.Simple(EMR_SETBKMODE, TRANSPARENT);
  Out_.Simple(EMR_SETTEXTALIGN, 0);     // TA_TOP | TA_LEFT | TA_NOUPDATECP
  Out_.Simple(EMR_SETPOLYFILLMODE, 1);  // ALTERNATE
}

TEmfRecorder::~TEmfRecorder() {
  StopObjectNotices();
}

// ---- objects -----------------------------------------------------------------------------

std::uint32_t TEmfRecorder::AllocateSlot() {
  if (const std::uint32_t index = Slots_.Allocate(); index != 0) return index;
  // The table is full: release a recorded object that nothing refers to. It is recreated when
  // it is needed again.
  for (auto it = Live_.begin(); it != Live_.end(); ++it) {
    const std::uint32_t index = it->second;
    if (!Player_.Referenced(index, true)) {
      Live_.erase(it);
      WriteDelete(index);
      return Slots_.Allocate();
    }
  }
  throw EInvalidGraphic("Metafile object table is full");
}

std::uint32_t TEmfRecorder::SelectorFor(const TGdiObject& object) {
  // The platform's stock pens and brushes, like every object that draws the same as a stock
  // object of the player, are selected as that stock object.
  if (const std::uint32_t stock = StockEquivalent(object, Units_); stock != 0) return stock;
  if (auto it = Live_.find(object.Id()); it != Live_.end()) return it->second;
  const std::uint32_t index = AllocateSlot();
  WriteCreate(Out_, index, object, Units_);
  Live_.emplace(object.Id(), index);
  return index;
}

void TEmfRecorder::SyncSelection(TGdiObjectKind kind) {
  const HGDIOBJ object = SelectedObject(kind);
  if (object == nullptr) return;
  SelectInPlayer(kind, SelectorFor(*object));
}

void TEmfRecorder::SelectInPlayer(TGdiObjectKind kind, std::uint32_t selector) {
  std::uint32_t& current = Player_.Selected(kind);
  if (current == selector) return;
  Out_.Simple(EMR_SELECTOBJECT, selector);
  current = selector;
}

void TEmfRecorder::WriteDelete(std::uint32_t index) {
  Out_.Simple(EMR_DELETEOBJECT, index);
  Slots_.Free(index);
}

// Moves the player off `index` wherever it is selected: to the context's current object of
// that kind, or else to the stock default.
void TEmfRecorder::MoveOff(std::uint32_t index) {
  for (std::uint32_t k = 0; k < 3; ++k) {
    std::uint32_t& selected = Player_.Now().Selected[k];
    if (selected != index) continue;
    SyncSelection(static_cast<TGdiObjectKind>(k));
    if (selected == index) {
      Out_.Simple(EMR_SELECTOBJECT, DefaultStock(k));
      selected = DefaultStock(k);
    }
  }
}

void TEmfRecorder::ObjectDeleted(const TGdiObject& object) {
  TDeviceContext::ObjectDeleted(object);
  if (!Drawing()) return;
  FlushRun();
  const auto it = Live_.find(object.Id());
  if (it == Live_.end()) return;
  const std::uint32_t index = it->second;
  Live_.erase(it);
  MoveOff(index);
  if (Player_.Referenced(index, false)) {
    PendingDeletes_.push_back(index);  // a saved state still selects it
  } else {
    WriteDelete(index);
  }
}

void TEmfRecorder::ReleasePendingDeletes() {
  for (std::size_t i = 0; i < PendingDeletes_.size();) {
    const std::uint32_t index = PendingDeletes_[i];
    MoveOff(index);
    if (Player_.Referenced(index, false)) {
      ++i;
    } else {
      WriteDelete(index);
      PendingDeletes_.erase(PendingDeletes_.begin() + std::ptrdiff_t(i));
    }
  }
}

// ---- state -------------------------------------------------------------------------------

void TEmfRecorder::SyncPosition(TPoint from) {
  TPlayerState& now = Player_.Now();
  if (now.PositionKnown && now.Position == from) return;
  const std::size_t start = Out_.Begin(EMR_MOVETOEX);
  Out_.PutI32(from.X);
  Out_.PutI32(from.Y);
  Out_.End(start);
  now.Position = from;
  now.PositionKnown = true;
}

void TEmfRecorder::PushClip(const TRect& r) {
  if (!Drawing()) return;
  FlushRun();
  const TRect n = NormalizedRect(r);
  Player_.Save(n);
  Out_.Bare(EMR_SAVEDC);
  const std::size_t start = Out_.Begin(EMR_INTERSECTCLIPRECT);
  Out_.PutRect(Logical(n.Left), Logical(n.Top), Logical(n.Right), Logical(n.Bottom));
  Out_.End(start);
}

void TEmfRecorder::PopClip() {
  if (!Drawing() || !Player_.Saving()) return;
  FlushRun();
  Out_.Simple(EMR_RESTOREDC, static_cast<std::uint32_t>(-1));
  Player_.Restore();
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
  if (Units_ > 1) {
    SharpLine(from, to);
    return;
  }
  SyncSelection(TGdiObjectKind::Pen);
  SyncPosition(from);
  const std::size_t start = Out_.Begin(EMR_LINETO);
  Out_.PutI32(to.X);
  Out_.PutI32(to.Y);
  Out_.End(start);
  Player_.Now().Position = to;
  const std::int64_t hw = PenHalfWidth();
  AddBounds(std::min(from.X, to.X) - hw, std::min(from.Y, to.Y) - hw, std::max(from.X, to.X) + hw,
            std::max(from.Y, to.Y) + hw);
}

void TEmfRecorder::DoRectangle(const TRect& r) {
  if (Drawing()) FlushRun();
  if (Drawing() && Units_ > 1 && OutlineMatchesFill()) {
    // Outline and fill in one colour are the box's pixels filled: recorded as the fill GDI
    // records for FillRect, which every reader draws exactly (Inkscape would drop the outline
    // and draw the fill half a pixel short on every side).
    const TRect n = NormalizedRect(r);
    if (n.Left == n.Right || n.Top == n.Bottom) return;
    SyncSelection(TGdiObjectKind::Brush);
    WritePatBlt(n);
    return;
  }
  if (Drawing() && UsablePattern(Brush())) {
    RecordPatternedBox(r);
  } else {
    RecordOutlinedBox(EMR_RECTANGLE, r);
  }
}

void TEmfRecorder::DoEllipse(const TRect& r) {
  if (Drawing()) FlushRun();
  RecordOutlinedBox(EMR_ELLIPSE, r);
}

bool TEmfRecorder::OutlineMatchesFill() const {
  const TLogPen& pen = Pen();
  const TLogBrush& brush = Brush();
  return pen.Style == psSolid && pen.Width <= 1 && !UsablePattern(brush) &&
         brush.Style == bsSolid && brush.Color == pen.Color;
}

// A rectangle or ellipse record: the shape fits the box, outlined with the pen and filled with
// the brush.
void TEmfRecorder::RecordOutlinedBox(std::uint32_t type, const TRect& r) {
  if (!Drawing()) return;
  // The screen draws nothing for an empty box; an outline through pixel centres would be
  // inverted and drawn.
  const TRect n = NormalizedRect(r);
  if (Units_ > 1 && (n.Left == n.Right || n.Top == n.Bottom)) return;
  SyncSelection(TGdiObjectKind::Pen);
  SyncSelection(TGdiObjectKind::Brush);
  WriteBox(type, n);
}

void TEmfRecorder::WriteBox(std::uint32_t type, const TRect& n) {
  const std::size_t start = Out_.Begin(type);
  if (Units_ > 1 && Pen().Style != psClear) {
    // The outline through the centres of the outermost pixels the screen sets.
    const std::int64_t c = PenCentre(Pen().Width);
    Out_.PutRect(Saturate(Logical(n.Left) + c), Saturate(Logical(n.Top) + c),
                 Saturate(std::int64_t(Logical(n.Right)) - Units_ + c),
                 Saturate(std::int64_t(Logical(n.Bottom)) - Units_ + c));
  } else {
    Out_.PutRect(Logical(n.Left), Logical(n.Top), Logical(n.Right), Logical(n.Bottom));
  }
  Out_.End(start);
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
  const TRect* clip = Player_.Clip();
  if (clip == nullptr) return frame;
  TRect visible;
  IntersectRect(visible, frame, *clip);
  return visible;
}

// EMR_STRETCHDIBITS of the pattern tiled from the device origin over the visible part of `box`,
// copied one to one (SRCCOPY, no stretching).
void TEmfRecorder::WritePatternImage(const TRect& box, const TBrushPattern& pattern) {
  TRect area;
  if (!IntersectRect(area, box, VisibleArea())) return;
  const TDibLayout dib = DibLayoutOf(pattern, area);
  constexpr std::uint64_t Fixed = 80;
  if (Fixed + dib.InfoBytes + dib.BitsBytes > TRecordWriter::MaxRecordSize) {
    throw EInvalidGraphic("Pattern fill too large for a metafile record");
  }
  const std::int32_t w = area.Right - area.Left;
  const std::int32_t h = area.Bottom - area.Top;
  const std::size_t start = Out_.Begin(EMR_STRETCHDIBITS);
  Out_.PutRect(area.Left, area.Top, area.Right - 1, area.Bottom - 1);
  Out_.PutI32(Logical(area.Left));  // destination
  Out_.PutI32(Logical(area.Top));
  Out_.PutI32(0);  // source: the whole image
  Out_.PutI32(0);
  Out_.PutI32(w);
  Out_.PutI32(h);
  Out_.Put32(static_cast<std::uint32_t>(Fixed));
  Out_.Put32(static_cast<std::uint32_t>(dib.InfoBytes));
  Out_.Put32(static_cast<std::uint32_t>(Fixed + dib.InfoBytes));
  Out_.Put32(static_cast<std::uint32_t>(dib.BitsBytes));
  Out_.Put32(DIB_RGB_COLORS);
  Out_.Put32(SRCCOPY);
  Out_.PutI32(Logical(w));  // destination size
  Out_.PutI32(Logical(h));
  PutDib(Out_, pattern, dib, area);
  Out_.End(start);
  AddBounds(area.Left, area.Top, std::int64_t(area.Right) - 1, std::int64_t(area.Bottom) - 1);
}

void TEmfRecorder::WritePoints(std::uint32_t type16, std::uint32_t type32,
                               std::span<const TPoint> points, bool fillOnly) {
  const auto [minX, minY, maxX, maxY] = BoundsOf(points);
  const std::int64_t hw = PenHalfWidth();
  if (Units_ == 1) {
    WriteLogicalPoints(type16, type32, points, minX - hw, minY - hw, maxX + hw, maxY + hw);
    return;
  }
  // Outlines through pixel centres; a fill without outline keeps to whole pixels.
  const std::int64_t c = fillOnly || Pen().Style == psClear ? 0 : PenCentre(Pen().Width);
  std::vector<TPoint> logical;
  logical.reserve(points.size());
  for (const TPoint& p : points) logical.push_back(Logical(p, c));
  WriteLogicalPoints(type16, type32, logical, minX - hw, minY - hw, maxX + hw, maxY + hw);
}

// A point-list record of logical points whose ink lies within the pixel box (l, t, r, b).
void TEmfRecorder::WriteLogicalPoints(std::uint32_t type16, std::uint32_t type32,
                                      std::span<const TPoint> points, std::int64_t l,
                                      std::int64_t t, std::int64_t r, std::int64_t b) {
  bool fits16 = true;
  for (const TPoint& p : points) fits16 = fits16 && FitsInt16(p.X) && FitsInt16(p.Y);
  const std::uint64_t perPoint = fits16 ? 4 : 8;
  if (28 + perPoint * points.size() > TRecordWriter::MaxRecordSize) {
    throw EInvalidGraphic("Too many points for a metafile record");
  }
  const std::size_t start = Out_.Begin(fits16 ? type16 : type32);
  Out_.PutRect(Saturate(l), Saturate(t), Saturate(r), Saturate(b));
  Out_.Put32(static_cast<std::uint32_t>(points.size()));
  Out_.Reserve(perPoint * points.size());
  for (const TPoint& p : points) {
    if (fits16) {
      Out_.Put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.X)));
      Out_.Put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.Y)));
    } else {
      Out_.PutI32(p.X);
      Out_.PutI32(p.Y);
    }
  }
  Out_.End(start);
  AddBounds(l, t, r, b);
}

void TEmfRecorder::DoPolygon(std::span<const TPoint> points) {
  if (!Drawing()) return;
  FlushRun();
  if (points.size() < 2) return;
  SyncSelection(TGdiObjectKind::Pen);
  SyncSelection(TGdiObjectKind::Brush);
  WritePoints(EMR_POLYGON16, EMR_POLYGON, points);
}

void TEmfRecorder::DoFillRect(const TRect& r) {
  if (!Drawing()) return;
  FlushRun();
  if (PaintsNothing(Brush())) return;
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
  const std::size_t start = Out_.Begin(EMR_BITBLT);
  Out_.PutRect(n.Left, n.Top, n.Right - 1, n.Bottom - 1);
  // The size from the corners in logical units, so that corner plus size never leaves the
  // 32-bit range.
  const std::int32_t l = Logical(n.Left), t = Logical(n.Top);
  Out_.PutI32(l);
  Out_.PutI32(t);
  Out_.PutI32(Saturate(std::int64_t(Logical(n.Right)) - l));
  Out_.PutI32(Saturate(std::int64_t(Logical(n.Bottom)) - t));
  Out_.Put32(PATCOPY);
  Out_.PutI32(0);
  Out_.PutI32(0);
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) Out_.PutF32(f);
  for (int i = 0; i < 6; ++i) Out_.Put32(0);
  Out_.End(start);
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
    WriteSolidBrush(Out_, brush, color);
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
    WritePoints(EMR_POLYGON16, EMR_POLYGON, corners, true);
  }
  if (temporary) {
    MoveOff(brush);
    WriteDelete(brush);
  }
}

void TEmfRecorder::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  if (!Drawing()) return;
  FlushRun();
  if (validUtf8.empty()) return;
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
  if (Player_.Now().TextColor != TextColor()) {
    Out_.Simple(EMR_SETTEXTCOLOR, ColorRef(TextColor()));
    Player_.Now().TextColor = TextColor();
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

    const std::size_t start = Out_.Begin(EMR_EXTTEXTOUTW);
    Out_.PutRect(l, t, r > l ? r - 1 : r, b > t ? b - 1 : b);
    Out_.Put32(1);  // GM_COMPATIBLE
    Out_.PutF32(TextScale / float(Units_));
    Out_.PutF32(TextScale / float(Units_));
    Out_.PutI32(Logical(ref.X));
    Out_.PutI32(Logical(ref.Y));
    Out_.Put32(n);
    Out_.Put32(76);  // offString
    Out_.Put32(0);   // fOptions: no clipping or opaquing rectangle
    Out_.PutRect(0, 0, -1, -1);
    Out_.Put32(offDx);
    for (std::size_t i = first; i < first + count; ++i)
      Out_.Put16(static_cast<std::uint16_t>(text[i]));
    if (n % 2 != 0) Out_.Put16(0);
    for (std::size_t i = first; i < first + count; ++i) {
      Out_.PutI32(Logical(i < advances.size() ? advances[i] : 0));
    }
    Out_.End(start);
    AddBounds(l, t, r > l ? r - 1 : r, b > t ? b - 1 : b);
    along += width;
    first += count;
  }
}

// ---- sharp lines ------------------------------------------------------------------------

TPoint TEmfRecorder::Logical(TPoint pixel, std::int64_t shift) const {
  return {Saturate(std::int64_t(pixel.X) * Units_ + shift),
          Saturate(std::int64_t(pixel.Y) * Units_ + shift)};
}

// The screen sets, for each step of a line, the square of side w around the step's pixel
// from -(w-1)/2 to w/2 (RasterSurface.cpp): its centre lies half a pixel past the pixel's
// corner for odd widths and a whole pixel past it for even ones.
std::int64_t TEmfRecorder::PenCentre(std::int32_t width) const {
  const std::int64_t w = std::max(width, 1);
  return std::int64_t(Units_) * (w / 2 - (w - 1) / 2 + 1) / 2;
}

void TEmfRecorder::SharpLine(TPoint from, TPoint to) {
  if (Pen().Style == psClear) return;
  const HGDIOBJ pen = SelectedObject(TGdiObjectKind::Pen);
  const std::uint64_t id = pen != nullptr ? pen->Id() : 0;
  if (!Run_.empty() && (Run_.back() != from || RunPen_ != id)) FlushRun();
  if (Run_.empty()) {
    SyncSelection(TGdiObjectKind::Pen);
    Run_.push_back(from);
    RunPen_ = id;
    RunWidth_ = Pen().Width;
  }
  if (to == Run_.back()) return;  // a step that stays on its pixel draws nothing
  Run_.push_back(to);
  if (Run_.size() >= MaxRunPoints) {
    FlushRun();
    Run_.push_back(to);
    RunPen_ = id;
  }
}

// A lone horizontal or vertical line covers exactly the pixels the screen sets: its ends lie
// on the outer edges of the first and the last step's squares, the end point left out as on
// the screen, so that the pen's dots start where the screen's do. Longer runs go through the
// pixel centres of their points.
void TEmfRecorder::WriteRun() {
  if (Run_.size() < 2) {
    Run_.clear();
    return;
  }
  const std::int64_t w = std::max(RunWidth_, 1);
  const std::int64_t lo = (w - 1) / 2, hi = w / 2;
  const std::int64_t c = PenCentre(RunWidth_);
  const TPoint a = Run_.front(), b = Run_.back();
  std::vector<TPoint> logical;
  logical.reserve(Run_.size());
  if (Run_.size() == 2 && (a.X == b.X || a.Y == b.Y)) {
    const bool horizontal = a.Y == b.Y;
    const std::int64_t u0 = horizontal ? a.X : a.Y, u1 = horizontal ? b.X : b.Y;
    const std::int64_t v = std::int64_t(horizontal ? a.Y : a.X) * Units_ + c;
    const std::int64_t from = (u1 > u0 ? u0 - lo : u0 + hi + 1) * Units_;
    const std::int64_t to = (u1 > u0 ? u1 + hi : u1 + 1 - lo) * Units_;
    for (const std::int64_t u : {from, to}) {
      logical.push_back(horizontal ? TPoint{Saturate(u), Saturate(v)}
                                   : TPoint{Saturate(v), Saturate(u)});
    }
  } else {
    for (const TPoint& p : Run_) logical.push_back(Logical(p, c));
  }
  const auto [minX, minY, maxX, maxY] = BoundsOf(Run_);
  const std::int64_t hw = w <= 1 ? 0 : w / 2 + 1;
  Run_.clear();
  WriteLogicalPoints(EMR_POLYLINE16, EMR_POLYLINE, logical, minX - hw, minY - hw, maxX + hw,
                     maxY + hw);
}

// ---- completion --------------------------------------------------------------------------

std::vector<std::uint8_t> TEmfRecorder::Finish() {
  if (Finished_) return {};
  FlushRun();
  while (Player_.Saving()) PopClip();
  for (std::uint32_t k = 0; k < 3; ++k) {
    std::uint32_t& selected = Player_.Now().Selected[k];
    if (selected != 0 && (selected & StockBit) == 0) {
      Out_.Simple(EMR_SELECTOBJECT, DefaultStock(k));
      selected = DefaultStock(k);
    }
  }
  for (std::uint32_t i = 1; i < Slots_.End(); ++i) {
    if (Slots_.Used(i)) WriteDelete(i);
  }
  Live_.clear();
  PendingDeletes_.clear();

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
  Finished_ = true;
  return Out_.Complete(static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
                       static_cast<std::int32_t>(r), static_cast<std::int32_t>(b),
                       Slots_.MaxIndex() + 1);
}
