#include "platform/graphics/RasterSurface.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>

#include "platform/base/FileSave.h"
#include "platform/base/LargeBuffer.h"
#include "platform/base/OutOfMemory.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/PngEncoder.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

// Cairo's limit for image surfaces.
constexpr std::int32_t kMaxSide = MaxSurfaceSide;
// Pen widths beyond this are drawn at this width; they would cover any surface anyway.
constexpr i64 kMaxPenWidth = i64(1) << 20;
// Text whose origin lies farther out than this is not drawn: Cairo's fixed-point device
// coordinates cannot hold it, and only a text millions of pixels long could reach the surface.
constexpr i64 kMaxTextOrigin = i64(1) << 22;

std::uint32_t ToArgb(TColor c) {
  return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
         std::uint32_t(GetBValue(c));
}

i64 FloorDiv2(i64 v) {
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// A whole long double within the given range as an integer (callers clamp first).
i64 ToI64(long double whole) {
  return i64(whole);
}

constexpr long double PowerOfTwo(int n) {
  long double result = 1;
  for (; n > 0; --n) result *= 2;
  return result;
}

// clamp(ceil(v), lo, hi) for whole lo <= hi within the pixel range, without the rounding-mode
// switches that ceil costs on extended values: beyond the bounds the clamp decides, and within
// them adding and taking away 1.5 * 2^(digits - 1) rounds v to the nearest whole number, which
// is then raised by one when it lies below v.
i64 CeilClamped(long double v, i64 lo, i64 hi) {
  if (!(v > (long double)lo)) return lo;
  if (v >= (long double)hi) return hi;
  constexpr long double kRound = 1.5L * PowerOfTwo(std::numeric_limits<long double>::digits - 1);
  long double whole = (v + kRound) - kRound;
  if (whole < v) whole += 1;
  // Whole and within the bounds: exact as a double.
  return i64(double(whole));
}

// How a brush fills a pixel: not at all, in one colour, or from a pattern repeated from the
// surface origin.
class TBrushFill {
 public:
  explicit TBrushFill(const TLogBrush& brush) {
    const TBrushPattern* p = brush.Pattern.get();
    if (p != nullptr && p->Width > 0 && p->Height > 0 &&
        p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height)) {
      PatternW_ = p->Width;
      PatternH_ = p->Height;
      Pattern_.reserve(p->Pixels.size());
      for (TColor c : p->Pixels) Pattern_.push_back(ToArgb(c));
    } else if (brush.Style == bsClear) {
      None_ = true;
    } else {
      Solid_ = ToArgb(brush.Color);
    }
  }
  bool None() const { return None_; }
  bool Patterned() const { return PatternW_ > 0; }
  std::uint32_t Solid() const { return Solid_; }
  // Pixels x0..x1 of row y, from the pattern row that falls on y.
  void FillRow(std::uint32_t* row, i64 y, i64 x0, i64 x1) const {
    const i64 py = ((y % PatternH_) + PatternH_) % PatternH_;
    const std::uint32_t* source = Pattern_.data() + py * PatternW_;
    i64 px = ((x0 % PatternW_) + PatternW_) % PatternW_;
    for (i64 x = x0; x <= x1; ++x) {
      row[x] = source[px];
      if (++px == PatternW_) px = 0;
    }
  }

 private:
  bool None_ = false;
  std::uint32_t Solid_ = 0;
  i64 PatternW_ = 0;
  i64 PatternH_ = 0;
  std::vector<std::uint32_t> Pattern_;
};

// n pixels of one colour from p on: the plain areas of a chart (its white background) as one
// byte fill, other colours two pixels a store.
void FillPixels(std::uint32_t* p, std::size_t n, std::uint32_t argb) {
  if (argb == (argb & 0xFFu) * 0x01010101u) {
    std::memset(p, int(argb & 0xFFu), n * sizeof(std::uint32_t));
    return;
  }
  const std::uint64_t pair = std::uint64_t(argb) << 32 | argb;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) std::memcpy(p + i, &pair, sizeof pair);
  if (i < n) p[i] = argb;
}

// Direct access to the surface's pixels, limited to a clip rectangle; hands the pixels back
// to Cairo when it goes out of scope.
class TPixels {
 public:
  TPixels(cairo_surface_t* surface, const TRect& clip) : Surface_(surface), Clip_(clip) {
    if (Surface_ == nullptr) {
      Clip_ = TRect{};
      return;
    }
    cairo_surface_flush(Surface_);
    Data_ = cairo_image_surface_get_data(Surface_);
    Stride_ = cairo_image_surface_get_stride(Surface_);
  }
  ~TPixels() {
    if (Surface_ != nullptr) cairo_surface_mark_dirty(Surface_);
  }
  TPixels(const TPixels&) = delete;
  TPixels& operator=(const TPixels&) = delete;

  bool Empty() const {
    return Data_ == nullptr || Clip_.Left >= Clip_.Right || Clip_.Top >= Clip_.Bottom;
  }
  const TRect& Clip() const { return Clip_; }

  // Pixels x0..x1 (inclusive) of row y.
  void Row(i64 y, i64 x0, i64 x1, std::uint32_t argb) {
    if (!ClipRow(y, x0, x1)) return;
    FillPixels(RowPointer(y) + x0, std::size_t(x1 - x0 + 1), argb);
  }
  // Pixels y0..y1 (inclusive) of column x.
  void Column(i64 x, i64 y0, i64 y1, std::uint32_t argb) {
    if (x < Clip_.Left || x >= Clip_.Right) return;
    y0 = std::max<i64>(y0, Clip_.Top);
    y1 = std::min<i64>(y1, i64(Clip_.Bottom) - 1);
    for (i64 y = y0; y <= y1; ++y) RowPointer(y)[x] = argb;
  }
  void BrushRow(i64 y, i64 x0, i64 x1, const TBrushFill& brush) {
    if (brush.None()) return;
    if (!brush.Patterned()) {
      Row(y, x0, x1, brush.Solid());
      return;
    }
    if (!ClipRow(y, x0, x1)) return;
    brush.FillRow(RowPointer(y), y, x0, x1);
  }

 private:
  bool ClipRow(i64 y, i64& x0, i64& x1) const {
    if (y < Clip_.Top || y >= Clip_.Bottom) return false;
    x0 = std::max<i64>(x0, Clip_.Left);
    x1 = std::min<i64>(x1, i64(Clip_.Right) - 1);
    return x0 <= x1;
  }
  std::uint32_t* RowPointer(i64 y) {
    return reinterpret_cast<std::uint32_t*>(Data_ + std::ptrdiff_t(y) * Stride_);
  }

  cairo_surface_t* Surface_;
  TRect Clip_;
  unsigned char* Data_ = nullptr;
  int Stride_ = 0;
};

// The on/off rhythm of a pen style, one entry per step along the line.
struct TDash {
  const std::uint8_t* On;
  i64 Period;
};

TDash DashOf(TPenStyle style) {
  static constexpr std::uint8_t kSolid[] = {1};
  static constexpr std::uint8_t kDot[] = {1, 0};
  static constexpr std::uint8_t kDash[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  static constexpr std::uint8_t kDashDot[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                              0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  switch (style) {
    case psDot:
      return {kDot, 2};
    case psDash:
      return {kDash, 24};
    case psDashDot:
      return {kDashDot, 24};
    default:
      return {kSolid, 1};
  }
}

i64 PenWidth(const TLogPen& pen) {
  return std::clamp<i64>(pen.Width, 1, kMaxPenWidth);
}

// A line from (x0, y0) towards (x1, y1), the end point left out. Step i (0 <= i < n) of the
// line is the Bresenham pixel; a pen of width w covers the square of side w centred on it
// (from -(w-1)/2 to w/2). The squares are gathered per column (per row for steep lines), so
// the work is bounded by the clip, not by the line's length.
template <class TSink>
void DrawLine(TSink& px, i64 x0, i64 y0, i64 x1, i64 y1, i64 width, TDash dash,
              std::uint32_t argb) {
  if (px.Empty()) return;
  const i64 dx = x1 - x0;
  const i64 dy = y1 - y0;
  const i64 n = std::max(std::abs(dx), std::abs(dy));
  if (n == 0) return;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const i64 u0 = xMajor ? x0 : y0;
  const i64 v0 = xMajor ? y0 : x0;
  const i64 su = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const i64 sv = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const i64 minorLength = xMajor ? std::abs(dy) : std::abs(dx);
  // The rounded minor coordinate of step i. Lines shorter than 2^30 steps (all but those
  // between far-off saturated coordinates) fit 64-bit arithmetic, which is several times
  // faster than the 128-bit division that the longest ones need.
  const bool narrow = n < (i64(1) << 30);
  const auto minorAt = [&](i64 i) {
    if (i == 0 || minorLength == 0) return v0;  // (2 i minorLength + n) / 2n rounds down to 0
    if (narrow) return v0 + sv * ((2 * i * minorLength + n) / (2 * n));
    return v0 + sv * i64((i128(2) * i * minorLength + n) / (i128(2) * n));
  };
  const i64 lo = (width - 1) / 2;
  const i64 hi = width / 2;
  const TRect& c = px.Clip();
  const i64 uClipMin = xMajor ? c.Left : c.Top;
  const i64 uClipMax = i64(xMajor ? c.Right : c.Bottom) - 1;
  const i64 uLast = u0 + su * (n - 1);
  const i64 uBegin = std::max(uClipMin, std::min(u0, uLast) - lo);
  const i64 uEnd = std::min(uClipMax, std::max(u0, uLast) + hi);
  for (i64 u = uBegin; u <= uEnd; ++u) {
    // The steps whose squares reach coordinate u of the major axis.
    i64 first = su > 0 ? u - hi - u0 : u0 - u - lo;
    i64 last = su > 0 ? u + lo - u0 : u0 - u + hi;
    first = std::max<i64>(first, 0);
    last = std::min<i64>(last, n - 1);
    if (first > last) continue;
    if (dash.Period > 1) {
      while (first <= last && dash.On[first % dash.Period] == 0) ++first;
      while (last >= first && dash.On[last % dash.Period] == 0) --last;
      if (first > last) continue;
    }
    const i64 va = minorAt(first);
    const i64 vb = minorAt(last);
    const i64 from = std::min(va, vb) - lo;
    const i64 to = std::max(va, vb) + hi;
    if (xMajor) {
      px.Column(u, from, to, argb);
    } else {
      px.Row(u, from, to, argb);
    }
  }
}

// The pixels of the ellipse that fits the box [L, R) x [T, B), row by row: the pixels whose
// centres lie inside, widened so that the middle row(s) touch the box's left and right
// columns and every row holds the middle pixel(s).
class TEllipseSpans {
 public:
  TEllipseSpans(i64 left, i64 top, i64 right, i64 bottom);
  bool Empty() const { return R_ <= L_ || B_ <= T_; }
  i64 Top() const { return T_; }
  i64 Bottom() const { return B_; }

  bool Row(i64 y, i64& xl, i64& xr) const {
    if (Empty() || y < T_ || y >= B_) return false;
    if (Table_ != nullptr) {
      const TSpan& span = (*Table_)[std::size_t(y - T_)];
      xl = L_ + span.Left;
      xr = L_ + span.Right;
      return span.Left <= span.Right;
    }
    return ComputeRow(L_, T_, R_, B_, y, xl, xr);
  }

 private:
  struct TSpan {
    std::int32_t Left, Right;  // relative to the box's left column
  };
  using TTable = std::vector<TSpan>;

  static bool ComputeRow(i64 L, i64 T, i64 R, i64 B, i64 y, i64& xl, i64& xr) {
    const long double rx = (long double)(R - L) / 2;
    const long double ry = (long double)(B - T) / 2;
    const long double cx = (long double)(L + R) / 2;
    const long double cy = (long double)(T + B) / 2;
    const long double dyc = ((long double)y + 0.5L - cy) / ry;
    const long double t = 1 - dyc * dyc;
    const long double hw = t > 0 ? rx * std::sqrt(t) : 0;
    const long double left = std::clamp(std::ceil(cx - hw - 0.5L), (long double)L, (long double)R);
    const long double right =
        std::clamp(std::floor(cx + hw - 0.5L), (long double)L - 1, (long double)R - 1);
    xl = ToI64(left);
    xr = ToI64(right);
    const i64 midX = FloorDiv2(L + R - 1);
    xl = std::min(xl, midX);
    xr = std::max(xr, midX + ((L + R - 1) & 1));
    const i64 midY = FloorDiv2(T + B - 1);
    if (y == midY || y == midY + ((T + B - 1) & 1)) {
      xl = L;
      xr = R - 1;
    }
    xl = std::max(xl, L);
    xr = std::min(xr, R - 1);
    return xl <= xr;
  }

  // The rows of a box depend on its width and height only, up to a shift by its corner: the
  // square root is taken of the same numbers wherever the box lies, and a box within
  // kTablePosition of the origin shifts the sums around it by whole pixels without rounding
  // any of them across an integer (for sides up to kTableSide, x - hw - 1/2 never lies nearer
  // to an integer than 2^-27, far above the 2^-40 that rounding near 2^21 can move it). Such
  // boxes, which markers are, take their rows from a table computed once per size.
  static constexpr i64 kTableSide = 256;
  static constexpr i64 kTablePosition = i64(1) << 20;
  static const TTable* TableFor(i64 width, i64 height);

  i64 L_, T_, R_, B_;
  const TTable* Table_ = nullptr;
};

TEllipseSpans::TEllipseSpans(i64 left, i64 top, i64 right, i64 bottom)
    : L_(left), T_(top), R_(right), B_(bottom) {
  if (Empty() || R_ - L_ > kTableSide || B_ - T_ > kTableSide) return;
  if (std::max({std::abs(L_), std::abs(T_), std::abs(R_), std::abs(B_)}) > kTablePosition) return;
  Table_ = TableFor(R_ - L_, B_ - T_);
}

// The sizes used last, per thread: a chart draws all its markers in one or two sizes. The
// least recently used size gives way, so the tables of the (at most three) spans that one
// shape holds at a time stay in place.
const TEllipseSpans::TTable* TEllipseSpans::TableFor(i64 width, i64 height) {
  struct TEntry {
    i64 Width = -1, Height = -1;
    std::uint64_t LastUse = 0;
    TTable Rows;
  };
  thread_local std::array<TEntry, 4> cache;
  thread_local std::uint64_t clock = 0;
  ++clock;
  TEntry* oldest = &cache[0];
  for (TEntry& entry : cache) {
    if (entry.Width == width && entry.Height == height) {
      entry.LastUse = clock;
      return &entry.Rows;
    }
    if (entry.LastUse < oldest->LastUse) oldest = &entry;
  }
  TEntry& entry = *oldest;
  entry.Width = width;
  entry.Height = height;
  entry.LastUse = clock;
  entry.Rows.resize(std::size_t(height));
  for (i64 y = 0; y < height; ++y) {
    i64 xl = 0, xr = -1;
    if (!ComputeRow(0, 0, width, height, y, xl, xr)) {
      xl = 0;
      xr = -1;
    }
    entry.Rows[std::size_t(y)] = TSpan{std::int32_t(xl), std::int32_t(xr)};
  }
  return &entry.Rows;
}

std::uint32_t ReadArgb(cairo_surface_t* surface, std::int32_t x, std::int32_t y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t v;
  std::memcpy(&v, data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, sizeof v);
  return v;
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Left > r.Right) r.Right = r.Left;
  if (r.Top > r.Bottom) r.Bottom = r.Top;
  return r;
}

void SetSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A polygon filled by the alternate rule, then outlined. Fill: a pixel is inside when a ray
// from its point (x, y) crosses the outline an odd number of times. The pixel is sampled at
// the whole coordinate its outline pixels are placed by, so that the fill meets the outline
// without leaking past it or leaving a gap before it. An edge counts for the rows
// Top <= y < Bottom (a horizontal one for none) and a crossing at x fills from x on, so rays
// through vertices count their edges right.
template <class TSink>
void DrawPolygon(TSink& px, std::span<const TPoint> points, bool fill, const TBrushFill& brush,
                 bool outline, i64 w, TDash dash, std::uint32_t argb) {
  const TRect& c = px.Clip();
  if (fill) {
    struct TEdge {
      long double Top, Bottom, X, Slope;  // Top < Bottom; X at Top; dx per unit of y
    };
    // Kept from call to call, so that the many small polygons of markers allocate nothing.
    thread_local std::vector<TEdge> edges;
    thread_local std::vector<const TEdge*> active;
    thread_local std::vector<long double> xs;
    edges.clear();
    active.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPoint a = points[i];
      const TPoint b = points[(i + 1) % points.size()];
      if (a.Y == b.Y) continue;
      const TPoint& top = a.Y < b.Y ? a : b;
      const TPoint& bottom = a.Y < b.Y ? b : a;
      edges.push_back({(long double)top.Y, (long double)bottom.Y, (long double)top.X,
                       ((long double)bottom.X - top.X) / ((long double)bottom.Y - top.Y)});
    }
    std::sort(edges.begin(), edges.end(),
              [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
    std::size_t next = 0;
    // Rows above the first edge cross nothing.
    const i64 firstRow =
        edges.empty() ? i64(c.Bottom) : std::max<i64>(c.Top, i64(edges.front().Top));
    for (i64 y = firstRow; y < c.Bottom; ++y) {
      const auto yc = (long double)y;
      while (next < edges.size() && edges[next].Top <= yc) active.push_back(&edges[next++]);
      std::erase_if(active, [yc](const TEdge* e) { return e->Bottom <= yc; });
      if (active.empty()) {
        if (next == edges.size()) break;
        continue;
      }
      xs.clear();
      for (const TEdge* e : active) xs.push_back(e->X + (yc - e->Top) * e->Slope);
      std::sort(xs.begin(), xs.end());
      const i64 minX = i64(c.Left) - 1;
      const i64 maxX = i64(c.Right) + 1;
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        // clamp(ceil(x) - 1, lo, hi) is clamp(ceil(x), lo + 1, hi + 1) - 1.
        const i64 from = CeilClamped(xs[k], minX, maxX);
        const i64 to = CeilClamped(xs[k + 1], minX + 1, maxX + 1) - 1;
        px.BrushRow(y, from, to, brush);
      }
    }
  }
  if (!outline) return;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint a = points[i];
    const TPoint b = points[(i + 1) % points.size()];
    DrawLine(px, a.X, a.Y, b.X, b.Y, w, dash, argb);
  }
}

// The spans of a small polygon relative to its first point, recorded once and replayed for
// every polygon of the same shape, pen width and pen style (markers are thousands of them).
// Replaying gives the pixels of drawing: the outline is integer arithmetic, which moves with
// the shape exactly, and the fill crossings X + (y - Top) * dx / dy are exact (so they move
// exactly too) when every edge's dx / dy is a binary fraction and the coordinates are small;
// only such polygons are recorded. Clipping a recorded span clips what drawing would clip.
class TPolygonSpans {
 public:
  static const TPolygonSpans* For(std::span<const TPoint> points, i64 width, TPenStyle style);

  void Replay(TPixels& px, TPoint origin, bool fill, const TBrushFill& brush, bool outline,
              std::uint32_t argb) const {
    const i64 ox = origin.X, oy = origin.Y;
    for (const TSpan& s : Spans_) {
      switch (s.Op) {
        case kBrushRow:
          if (fill) px.BrushRow(oy + s.A, ox + s.B, ox + s.C, brush);
          break;
        case kPenRow:
          if (outline) px.Row(oy + s.A, ox + s.B, ox + s.C, argb);
          break;
        case kPenColumn:
          if (outline) px.Column(ox + s.A, oy + s.B, oy + s.C, argb);
          break;
      }
    }
  }

  // The recording side: the sink DrawPolygon draws on, unclipped.
  bool Empty() const { return false; }
  const TRect& Clip() const { return kEverywhere; }
  void Row(i64 y, i64 x0, i64 x1, std::uint32_t) { Add(kPenRow, y, x0, x1); }
  void Column(i64 x, i64 y0, i64 y1, std::uint32_t) { Add(kPenColumn, x, y0, y1); }
  void BrushRow(i64 y, i64 x0, i64 x1, const TBrushFill&) { Add(kBrushRow, y, x0, x1); }

 private:
  enum TOp : std::uint8_t { kBrushRow, kPenRow, kPenColumn };
  struct TSpan {
    TOp Op;
    std::int32_t A, B, C;  // rows: y, x0, x1; columns: x, y0, y1
  };
  static constexpr std::size_t kMaxPoints = 8;
  static constexpr i64 kMaxExtent = 256;
  static constexpr i64 kMaxPosition = i64(1) << 20;
  static constexpr TRect kEverywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

  void Add(TOp op, i64 a, i64 b, i64 c) {
    Spans_.push_back(TSpan{op, std::int32_t(a), std::int32_t(b), std::int32_t(c)});
  }
  static bool Recordable(std::span<const TPoint> points);

  std::array<TPoint, kMaxPoints> Shape_{};  // the points less the first one
  std::size_t Count_ = 0;
  i64 Width_ = 0;
  TPenStyle Style_ = psSolid;
  std::uint64_t LastUse_ = 0;
  std::vector<TSpan> Spans_;
};

bool TPolygonSpans::Recordable(std::span<const TPoint> points) {
  if (points.size() > kMaxPoints) return false;
  i64 left = points[0].X, right = left, top = points[0].Y, bottom = top;
  for (const TPoint& p : points) {
    if (std::abs(i64(p.X)) > kMaxPosition || std::abs(i64(p.Y)) > kMaxPosition) return false;
    left = std::min<i64>(left, p.X);
    right = std::max<i64>(right, p.X);
    top = std::min<i64>(top, p.Y);
    bottom = std::max<i64>(bottom, p.Y);
  }
  if (right - left > kMaxExtent || bottom - top > kMaxExtent) return false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint a = points[i];
    const TPoint b = points[(i + 1) % points.size()];
    if (a.Y == b.Y) continue;
    // dx / dy is a binary fraction when the odd part of dy divides dx.
    const i64 dy = std::abs(i64(b.Y) - a.Y);
    const i64 odd = dy >> std::countr_zero(std::uint64_t(dy));
    if ((i64(b.X) - a.X) % odd != 0) return false;
  }
  return true;
}

// The shapes used last, per thread; the least recently used gives way.
const TPolygonSpans* TPolygonSpans::For(std::span<const TPoint> points, i64 width,
                                        TPenStyle style) {
  if (points.empty() || !Recordable(points)) return nullptr;
  thread_local std::array<TPolygonSpans, 8> cache;
  thread_local std::uint64_t clock = 0;
  ++clock;
  const TPoint origin = points[0];
  const auto sameShape = [&](const TPolygonSpans& entry) {
    if (entry.Count_ != points.size() || entry.Width_ != width || entry.Style_ != style) {
      return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const TPoint& p = entry.Shape_[i];
      if (p.X != points[i].X - origin.X || p.Y != points[i].Y - origin.Y) return false;
    }
    return true;
  };
  TPolygonSpans* oldest = &cache[0];
  for (TPolygonSpans& entry : cache) {
    if (sameShape(entry)) {
      entry.LastUse_ = clock;
      return &entry;
    }
    if (entry.LastUse_ < oldest->LastUse_) oldest = &entry;
  }
  TPolygonSpans& entry = *oldest;
  entry.Count_ = points.size();
  for (std::size_t i = 0; i < points.size(); ++i) {
    entry.Shape_[i] = TPoint{points[i].X - origin.X, points[i].Y - origin.Y};
  }
  entry.Width_ = width;
  entry.Style_ = style;
  entry.LastUse_ = clock;
  entry.Spans_.clear();
  const TBrushFill anyBrush(TLogBrush{});
  DrawPolygon(entry, std::span<const TPoint>(entry.Shape_.data(), entry.Count_), true, anyBrush,
              true, width, DashOf(style), 0);
  return &entry;
}

enum TShapeKind : int { kNoShape, kRectangleShape, kEllipseShape, kPolygonShape };

// The pixels of every surface, so that Cairo frees them with it.
const cairo_user_data_key_t kPixelsKey{};

// A new ARGB32 image whose pixels are not yet written (the surface writes them before anyone
// reads them), in memory that is cheap to touch first when it is large. Raises EOutOfMemory
// when it cannot be had.
cairo_surface_t* NewImage(std::int32_t width, std::int32_t height) {
  const auto fail = [&] {
    throw EOutOfMemory(SurfaceText("raster surface", width, height),
                       std::uint64_t(width) * std::uint64_t(height) * 4);
  };
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::unique_ptr<plume::TLargeBuffer> pixels;
  try {
    pixels = std::make_unique<plume::TLargeBuffer>(std::size_t(stride) * std::size_t(height),
                                                   plume::TLargeBuffer::AnyContent);
  } catch (const std::bad_alloc&) {
    fail();
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels->Data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  // The surface owns the pixels from here on (Cairo's interface takes a plain pointer and a
  // function that frees it).
  const auto release = [](void* p) { delete static_cast<plume::TLargeBuffer*>(p); };
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kPixelsKey, pixels.get(), release) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    fail();
  }
  (void)pixels.release();
  return surface;
}

// Every pixel opaque white, as a new surface shows.
void FillWhite(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0xFF,
              std::size_t(cairo_image_surface_get_stride(surface)) *
                  std::size_t(cairo_image_surface_get_height(surface)));
  cairo_surface_mark_dirty(surface);
}

}  // namespace

struct TRasterSurface::TLastShape {
  static constexpr std::size_t kMaxPoints = 8;
  int Kind = kNoShape;
  TRect Box;
  std::array<TPoint, kMaxPoints> Points{};
  std::size_t Count = 0;
  TLogPen Pen;
  TBrushStyle BrushStyle = bsSolid;
  TColor BrushColor = clWhite;
  std::shared_ptr<const TBrushPattern> BrushPattern;  // held, so that its address stays unique
};

TRasterSurface::TRasterSurface(std::int32_t width, std::int32_t height)
    : LastShape_(std::make_unique<TLastShape>()) {
  Resize(width, height);
}

cairo_surface_t* TRasterSurface::CairoSurface() const {
  ForgetLastShape();  // the caller may draw on it
  Paint();            // and read it
  return Surface_;
}

void TRasterSurface::ForgetLastShape() const {
  LastShape_->Kind = kNoShape;
}

// True when the shape equals the one drawn last; otherwise it becomes the one drawn last.
bool TRasterSurface::RepeatsLastShape(int kind, const TRect& box, std::span<const TPoint> points) {
  TLastShape& last = *LastShape_;
  const TLogPen& pen = Pen();
  const TLogBrush& brush = Brush();
  // A change of the clip forgets the last shape, so the clip needs no comparing.
  const bool same = last.Kind == kind && last.Box == box && last.Count == points.size() &&
                    std::equal(points.begin(), points.end(), last.Points.begin()) &&
                    last.Pen == pen && last.BrushStyle == brush.Style &&
                    last.BrushColor == brush.Color && last.BrushPattern == brush.Pattern;
  if (same) return true;
  if (points.size() > TLastShape::kMaxPoints) {
    last.Kind = kNoShape;
    return false;
  }
  last.Kind = kind;
  last.Box = box;
  last.Count = points.size();
  std::copy(points.begin(), points.end(), last.Points.begin());
  last.Pen = pen;
  last.BrushStyle = brush.Style;
  last.BrushColor = brush.Color;
  if (last.BrushPattern != brush.Pattern) last.BrushPattern = brush.Pattern;
  return false;
}

TRasterSurface::~TRasterSurface() {
  if (Cr_ != nullptr) cairo_destroy(Cr_);
  if (Surface_ != nullptr) cairo_surface_destroy(Surface_);
}

void TRasterSurface::Resize(std::int32_t width, std::int32_t height) {
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if (Surface_ != nullptr && width == Width_ && height == Height_) return;
  ForgetLastShape();
  cairo_surface_t* surface = nullptr;
  if (width > 0 && height > 0) {
    surface = NewImage(width, height);
  } else {
    width = 0;
    height = 0;
  }
  cairo_t* cr = surface != nullptr ? cairo_create(surface) : nullptr;
  // A surface all white so far stays so without a write; drawn pixels are kept.
  const bool drawn = Surface_ != nullptr && !Blank_;
  if (cr != nullptr && drawn) {
    FillWhite(surface);
    cairo_set_source_surface(cr, Surface_, 0, 0);
    cairo_rectangle(cr, 0, 0, std::min(width, Width_), std::min(height, Height_));
    cairo_fill(cr);
  }
  if (Cr_ != nullptr) cairo_destroy(Cr_);
  if (Surface_ != nullptr) cairo_surface_destroy(Surface_);
  Surface_ = surface;
  Cr_ = cr;
  Width_ = width;
  Height_ = height;
  Blank_ = surface != nullptr && !drawn;
}

void TRasterSurface::Paint() const {
  if (!Blank_) return;
  Blank_ = false;
  FillWhite(Surface_);
}

void TRasterSurface::PaintUnlessCovered(const TRect& fill) {
  const TRect c = Clip();
  if (Blank_ && fill.Left <= 0 && fill.Top <= 0 && fill.Right >= Width_ && fill.Bottom >= Height_ &&
      c.Left <= 0 && c.Top <= 0 && c.Right >= Width_ && c.Bottom >= Height_) {
    Blank_ = false;  // every pixel gets the fill's colour
    return;
  }
  Paint();
}

TColor TRasterSurface::Pixel(std::int32_t x, std::int32_t y) const {
  if (Surface_ == nullptr || x < 0 || y < 0 || x >= Width_ || y >= Height_) return clBlack;
  if (Blank_) return clWhite;
  const std::uint32_t v = ReadArgb(Surface_, x, y);
  const std::uint32_t a = v >> 24;
  auto channel = [a](std::uint32_t premultiplied) {
    return a == 0 ? 0u : std::min(255u, (premultiplied * 255 + a / 2) / a);
  };
  return RGB(std::uint8_t(channel((v >> 16) & 0xFF)), std::uint8_t(channel((v >> 8) & 0xFF)),
             std::uint8_t(channel(v & 0xFF)));
}

std::vector<std::uint8_t> TRasterSurface::EncodePng() const {
  Paint();
  return ::EncodePng(Surface_);
}

void TRasterSurface::SavePng(const std::string& path, const TFileSaveOptions& options) const {
  if (Surface_ == nullptr) {
    throw EFCreateError(Format("Cannot create file \"%s\". %s", path.c_str(),
                               cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE)));
  }
  SaveFileAtomically(path, EncodePng(), options);
}

TRect TRasterSurface::Clip() const {
  const TRect all{0, 0, Width_, Height_};
  return Clips_.empty() ? all : Intersect(all, Clips_.back());
}

void TRasterSurface::PushClip(const TRect& r) {
  ForgetLastShape();
  const TRect n = NormalizedRect(r);
  Clips_.push_back(Clips_.empty() ? n : Intersect(Clips_.back(), n));
}

void TRasterSurface::PopClip() {
  ForgetLastShape();
  if (!Clips_.empty()) Clips_.pop_back();
}

void TRasterSurface::DoLine(TPoint from, TPoint to) {
  const TLogPen& pen = Pen();
  // A line without steps draws nothing (dense data gives many).
  if (pen.Style == psClear || (from.X == to.X && from.Y == to.Y)) return;
  ForgetLastShape();
  Paint();
  TPixels px(Surface_, Clip());
  DrawLine(px, from.X, from.Y, to.X, to.Y, PenWidth(pen), DashOf(pen.Style), ToArgb(pen.Color));
}

void TRasterSurface::DoRectangle(const TRect& r) {
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  if (RepeatsLastShape(kRectangleShape, r, {})) return;
  const TBrushFill brush(Brush());
  if (brush.None()) {
    Paint();
  } else {
    PaintUnlessCovered(r);
  }
  TPixels px(Surface_, Clip());
  const TLogPen& pen = Pen();
  for (i64 y = std::max<i64>(r.Top, px.Clip().Top); y < std::min<i64>(r.Bottom, px.Clip().Bottom);
       ++y) {
    px.BrushRow(y, r.Left, i64(r.Right) - 1, brush);
  }
  if (pen.Style == psClear) return;
  const i64 l = r.Left, t = r.Top, rr = i64(r.Right) - 1, b = i64(r.Bottom) - 1;
  const i64 w = PenWidth(pen);
  const TDash dash = DashOf(pen.Style);
  const std::uint32_t argb = ToArgb(pen.Color);
  DrawLine(px, l, t, rr, t, w, dash, argb);
  DrawLine(px, rr, t, rr, b, w, dash, argb);
  DrawLine(px, rr, b, l, b, w, dash, argb);
  DrawLine(px, l, b, l, t, w, dash, argb);
  if (rr == l && b == t) {
    // A 1 x 1 box has no edge of any length: its outline is the pen's square on the pixel.
    for (i64 y = t - (w - 1) / 2; y <= t + w / 2; ++y) px.Row(y, l - (w - 1) / 2, l + w / 2, argb);
  }
}

void TRasterSurface::DoEllipse(const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (RepeatsLastShape(kEllipseShape, r, {})) return;
  const TEllipseSpans shape(r.Left, r.Top, r.Right, r.Bottom);
  Paint();
  TPixels px(Surface_, Clip());
  if (px.Empty()) return;
  const TRect& c = px.Clip();
  const TBrushFill brush(Brush());
  const TLogPen& pen = Pen();
  const i64 rowBegin = std::max<i64>(shape.Top(), c.Top);
  const i64 rowEnd = std::min<i64>(shape.Bottom(), c.Bottom);
  for (i64 y = rowBegin; y < rowEnd; ++y) {
    i64 xl, xr;
    if (shape.Row(y, xl, xr)) px.BrushRow(y, xl, xr, brush);
  }
  if (pen.Style == psClear) return;
  const std::uint32_t argb = ToArgb(pen.Color);
  const i64 w = PenWidth(pen);
  if (w == 1) {
    // The pixels of the shape with a neighbour above, below, left or right outside it.
    for (i64 y = rowBegin; y < rowEnd; ++y) {
      i64 xl, xr, ul, ur, dl, dr;
      if (!shape.Row(y, xl, xr)) continue;
      const bool up = shape.Row(y - 1, ul, ur);
      const bool down = shape.Row(y + 1, dl, dr);
      const i64 il = std::max({xl + 1, up ? ul : xr + 1, down ? dl : xr + 1});
      const i64 ir = std::min({xr - 1, up ? ur : xl - 1, down ? dr : xl - 1});
      if (il > ir) {
        px.Row(y, xl, xr, argb);
      } else {
        px.Row(y, xl, il - 1, argb);
        px.Row(y, ir + 1, xr, argb);
      }
    }
    return;
  }
  // A wide outline: the ring between the ellipse grown by the pen's outer half and the one
  // shrunk by its inner half.
  const i64 lo = (w - 1) / 2;
  const i64 hi = w / 2;
  const TEllipseSpans outer(i64(r.Left) - lo, i64(r.Top) - lo, i64(r.Right) + hi,
                            i64(r.Bottom) + hi);
  const TEllipseSpans inner(i64(r.Left) + 1 + hi, i64(r.Top) + 1 + hi, i64(r.Right) - 1 - lo,
                            i64(r.Bottom) - 1 - lo);
  for (i64 y = std::max<i64>(outer.Top(), c.Top); y < std::min<i64>(outer.Bottom(), c.Bottom);
       ++y) {
    i64 xl, xr, il, ir;
    if (!outer.Row(y, xl, xr)) continue;
    if (!inner.Row(y, il, ir)) {
      px.Row(y, xl, xr, argb);
    } else {
      px.Row(y, xl, il - 1, argb);
      px.Row(y, ir + 1, xr, argb);
    }
  }
}

void TRasterSurface::DoPolygon(std::span<const TPoint> points) {
  if (RepeatsLastShape(kPolygonShape, TRect{}, points)) return;
  Paint();
  TPixels px(Surface_, Clip());
  if (px.Empty()) return;
  const TBrushFill brush(Brush());
  const TLogPen& pen = Pen();
  const bool outline = pen.Style != psClear;
  const i64 w = PenWidth(pen);
  const TDash dash = DashOf(pen.Style);
  const std::uint32_t argb = ToArgb(pen.Color);
  if (const TPolygonSpans* spans = TPolygonSpans::For(points, w, pen.Style)) {
    spans->Replay(px, points[0], !brush.None(), brush, outline, argb);
    return;
  }
  DrawPolygon(px, points, !brush.None(), brush, outline, w, dash, argb);
}

void TRasterSurface::DoFillRect(const TRect& r) {
  ForgetLastShape();
  const TBrushFill brush(Brush());
  if (brush.None()) return;
  PaintUnlessCovered(r);
  TPixels px(Surface_, Clip());
  if (px.Empty()) return;
  const i64 top = std::max<i64>(r.Top, px.Clip().Top);
  const i64 bottom = std::min<i64>(r.Bottom, px.Clip().Bottom);
  for (i64 y = top; y < bottom; ++y) px.BrushRow(y, r.Left, i64(r.Right) - 1, brush);
}

void TRasterSurface::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  ForgetLastShape();
  if (Cr_ == nullptr || validUtf8.empty()) return;
  const TRect clip = Clip();
  if (clip.Left >= clip.Right || clip.Top >= clip.Bottom) return;
  Paint();
  const TLogFont& font = Font();
  const TSize extent = MeasureText(font, validUtf8);
  const long double angle = (long double)font.Escapement * std::numbers::pi_v<long double> / 1800;
  const long double cosA = std::cos(angle);
  const long double sinA = std::sin(angle);
  // The turned cell's bounding box, with a line height of room for glyphs that overhang it.
  long double minX = x, maxX = x, minY = y, maxY = y;
  for (const auto& [u, v] : {std::pair<long double, long double>{extent.cx, 0},
                             {0, extent.cy},
                             {extent.cx, extent.cy}}) {
    const long double px = x + u * cosA + v * sinA;
    const long double py = y - u * sinA + v * cosA;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  const long double margin = extent.cy + 2;
  if (maxX + margin < clip.Left || minX - margin > clip.Right || maxY + margin < clip.Top ||
      minY - margin > clip.Bottom) {
    return;
  }
  if (std::abs(i64(x)) > kMaxTextOrigin || std::abs(i64(y)) > kMaxTextOrigin) return;

  cairo_save(Cr_);
  cairo_rectangle(Cr_, clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top);
  cairo_clip(Cr_);
  cairo_translate(Cr_, x, y);
  cairo_rotate(Cr_, -double(angle));
  if (BkMode() == OPAQUE) {
    SetSource(Cr_, BkColor());
    cairo_rectangle(Cr_, 0, 0, extent.cx, extent.cy);
    cairo_fill(Cr_);
  }
  SetSource(Cr_, TextColor());
  ShowText(Cr_, font, validUtf8);
  cairo_restore(Cr_);
}
