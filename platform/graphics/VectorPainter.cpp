#include "platform/graphics/VectorPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/SvgText.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Pen widths beyond this are drawn at this width (as on the raster surface).
constexpr std::int64_t kMaxPenWidth = std::int64_t(1) << 20;
// Text whose origin lies farther out than this is not drawn (as on the raster surface).
constexpr std::int64_t kMaxTextOrigin = std::int64_t(1) << 22;

void SetSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

double PenWidth(const TLogPen& pen) {
  return double(std::clamp<std::int64_t>(pen.Width, 1, kMaxPenWidth));
}

// Where a pen of width w puts the centre of the square it draws on a pixel, from the pixel's
// top-left corner: the raster covers -(w-1)/2 .. w/2 pixels around it.
double PenOffset(const TLogPen& pen) {
  return std::int64_t(PenWidth(pen)) % 2 == 1 ? 0.5 : 1.0;
}

bool Styled(const TLogPen& pen) {
  return pen.Style == psDot || pen.Style == psDash;
}

// A repeating tile of the brush's pattern: an image of its pixels, repeated from the origin
// and never smoothed (PDF viewers show it as sharp blocks at any zoom; SVG documents are given
// the vector form of their tiles when they are completed).
cairo_pattern_t* NewTilePattern(const TBrushPattern& p) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.Width, p.Height);
  if (cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS) {
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    for (std::int32_t y = 0; y < p.Height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
      for (std::int32_t x = 0; x < p.Width; ++x) {
        const TColor c = p.Pixels[std::size_t(y) * std::size_t(p.Width) + std::size_t(x)];
        row[x] = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
                 std::uint32_t(GetBValue(c));
      }
    }
    cairo_surface_mark_dirty(tile);
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  return pattern;
}

bool ValidPattern(const TBrushPattern* p) {
  return p != nullptr && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

}  // namespace

TVectorPainter::TVectorPainter(cairo_t* cr, TSvgText* svgText) : Cr_(cr), SvgText_(svgText) {
  cairo_save(Cr_);
}

TVectorPainter::~TVectorPainter() {
  Flush();
  while (ClipDepth_ > 0) PopClip();
  cairo_restore(Cr_);
  for (const TTile& tile : Tiles_) cairo_pattern_destroy(tile.Pattern);
}

bool TVectorPainter::Ok() const {
  return cairo_status(Cr_) == CAIRO_STATUS_SUCCESS;
}

void TVectorPainter::SetPen(const TLogPen& pen, double stepLength) {
  SetSource(Cr_, pen.Color);
  cairo_set_line_width(Cr_, PenWidth(pen));
  cairo_set_line_cap(Cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr_, CAIRO_LINE_JOIN_MITER);
  if (pen.Style == psDot) {
    const double dashes[] = {stepLength, stepLength};
    cairo_set_dash(Cr_, dashes, 2, 0);
  } else if (pen.Style == psDash) {
    const double dashes[] = {18 * stepLength, 6 * stepLength};
    cairo_set_dash(Cr_, dashes, 2, 0);
  } else {
    cairo_set_dash(Cr_, nullptr, 0, 0);
  }
}

// One tile per distinct pattern, so that redrawing with brushes of equal patterns adds none;
// a program drawing ever new patterns starts afresh once there are many.
cairo_pattern_t* TVectorPainter::PatternFor(const TLogBrush& brush) {
  for (const TTile& tile : Tiles_) {
    if (tile.Key == brush.Pattern || *tile.Key == *brush.Pattern) return tile.Pattern;
  }
  constexpr std::size_t kMaxTiles = 256;
  if (Tiles_.size() >= kMaxTiles) {
    for (const TTile& tile : Tiles_) cairo_pattern_destroy(tile.Pattern);
    Tiles_.clear();
  }
  Tiles_.push_back({brush.Pattern, NewTilePattern(*brush.Pattern)});
  return Tiles_.back().Pattern;
}

bool TVectorPainter::FillWithBrush(const TLogBrush& brush) {
  if (ValidPattern(brush.Pattern.get())) {
    cairo_set_source(Cr_, PatternFor(brush));
  } else if (brush.Style == bsClear) {
    return false;
  } else {
    SetSource(Cr_, brush.Color);
  }
  cairo_fill_preserve(Cr_);
  return true;
}

// The raster line covers the pen's square on each step 0 .. n-1 of the Bresenham line. Solid
// lines run from the first step's centre to the last one's, lengthened by half the pen width at
// both ends; consecutive solid lines in the same pen are one joined path (a polyline costs one
// path element, not one per segment). Styled lines cover whole steps, so that their rhythm
// falls on the same pixels, and start it afresh as the raster's do.
void TVectorPainter::Line(TPoint from, TPoint to, const TLogPen& pen) {
  if (pen.Style == psClear || !Ok() || (from.X == to.X && from.Y == to.Y)) return;
  if (Styled(pen)) {
    Flush();
    StrokeLines(std::vector<TPoint>{from, to}, pen);
    return;
  }
  if (Lines_.empty() || !(LinesPen_ == pen) || Lines_.back().X != from.X ||
      Lines_.back().Y != from.Y) {
    Flush();
    Lines_.push_back(from);
    LinesPen_ = pen;
  }
  Lines_.push_back(to);
}

void TVectorPainter::Flush() {
  if (Lines_.size() >= 2) StrokeLines(Lines_, LinesPen_);
  Lines_.clear();
}

// Points are consecutive distinct vertices; the last one is left out like a line's end point.
void TVectorPainter::StrokeLines(const std::vector<TPoint>& points, const TLogPen& pen) {
  struct TStep {
    double Ux, Uy, Length;  // unit direction and the length of one step along it
    double N;               // steps
  };
  const auto stepOf = [](TPoint a, TPoint b) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double n = std::max(std::abs(dx), std::abs(dy));
    const double length = std::hypot(dx, dy);
    return TStep{dx / length, dy / length, length / n, n};
  };
  const double off = PenOffset(pen);
  const TStep first = stepOf(points[0], points[1]);
  const TStep last = stepOf(points[points.size() - 2], points.back());
  const double before = Styled(pen) ? first.Length / 2 : PenWidth(pen) / 2;
  const double after = Styled(pen) ? last.Length / 2 : PenWidth(pen) / 2;
  cairo_new_path(Cr_);
  cairo_move_to(Cr_, points[0].X + off - first.Ux * before, points[0].Y + off - first.Uy * before);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    cairo_line_to(Cr_, points[i].X + off, points[i].Y + off);
  }
  const TPoint& a = points[points.size() - 2];
  const double reach = last.Length * (last.N - 1) + after;
  cairo_line_to(Cr_, a.X + off + last.Ux * reach, a.Y + off + last.Uy * reach);
  SetPen(pen, first.Length);
  cairo_stroke(Cr_);
}

void TVectorPainter::Rectangle(const TRect& r, const TLogPen& pen, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  cairo_new_path(Cr_);
  cairo_rectangle(Cr_, r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top);
  FillWithBrush(brush);
  cairo_new_path(Cr_);
  if (pen.Style == psClear) return;
  const double l = r.Left, t = r.Top, rr = double(r.Right) - 1, b = double(r.Bottom) - 1;
  const double w = PenWidth(pen);
  if (rr == l || b == t) {
    // No inside: the outline is the band the pen's squares cover.
    const double lo = std::floor((w - 1) / 2), hi = std::floor(w / 2);
    SetSource(Cr_, pen.Color);
    cairo_rectangle(Cr_, l - lo, t - lo, rr - l + lo + hi + 1, b - t + lo + hi + 1);
    cairo_fill(Cr_);
    return;
  }
  if (Styled(pen)) {
    // Each side starts its rhythm afresh, as the raster's four lines do.
    const TPoint corners[] = {
        {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
    for (int i = 0; i < 4; ++i) Line(corners[i], corners[(i + 1) % 4], pen);
    return;
  }
  const double off = PenOffset(pen);
  cairo_rectangle(Cr_, l + off, t + off, rr - l, b - t);
  SetPen(pen, 1);
  cairo_stroke(Cr_);
}

// The fill is the ellipse of the whole box; the outline's centre line runs half a pixel inside
// it, so that a width-w outline covers the raster's ring of w pixels.
void TVectorPainter::Ellipse(const TRect& r, const TLogPen& pen, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  const auto ellipse = [this](double cx, double cy, double rx, double ry) {
    cairo_new_path(Cr_);
    cairo_save(Cr_);
    cairo_translate(Cr_, cx, cy);
    cairo_scale(Cr_, rx, ry);
    cairo_arc(Cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(Cr_);
    cairo_restore(Cr_);
  };
  const double cx = (double(r.Left) + r.Right) / 2;
  const double cy = (double(r.Top) + r.Bottom) / 2;
  const double rx = (double(r.Right) - r.Left) / 2;
  const double ry = (double(r.Bottom) - r.Top) / 2;
  ellipse(cx, cy, rx, ry);
  FillWithBrush(brush);
  cairo_new_path(Cr_);
  if (pen.Style == psClear) return;
  if (rx <= 0.5 || ry <= 0.5) {
    Rectangle(
        r, pen,
        TLogBrush{bsClear, clWhite, nullptr});  // one pixel wide or high: the same band as a box
    return;
  }
  const double shift = PenOffset(pen) - 0.5;
  ellipse(cx + shift, cy + shift, rx - 0.5, ry - 0.5);
  SetPen(pen, 1);
  cairo_stroke(Cr_);
}

// The raster samples a pixel's fill at its top-left corner: the same pixels are those whose
// centres lie inside the outline moved by half a pixel.
void TVectorPainter::Polygon(std::span<const TPoint> points, const TLogPen& pen,
                             const TLogBrush& brush) {
  Flush();
  if (points.empty() || !Ok()) return;
  cairo_new_path(Cr_);
  for (const TPoint& p : points) cairo_line_to(Cr_, p.X + 0.5, p.Y + 0.5);
  cairo_close_path(Cr_);
  cairo_set_fill_rule(Cr_, CAIRO_FILL_RULE_EVEN_ODD);
  FillWithBrush(brush);
  cairo_set_fill_rule(Cr_, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(Cr_);
  if (pen.Style == psClear) return;
  if (Styled(pen) || points.size() < 3) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      Line(points[i], points[(i + 1) % points.size()], pen);
    }
    Flush();
    return;
  }
  // Solid: one closed outline, so that corners are joined instead of overlapping.
  const double off = PenOffset(pen);
  bool any = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    if (a.X != b.X || a.Y != b.Y) any = true;
    cairo_line_to(Cr_, a.X + off, a.Y + off);
  }
  if (!any) return;
  cairo_close_path(Cr_);
  SetPen(pen, 1);
  cairo_stroke(Cr_);
}

void TVectorPainter::FillRect(const TRect& r, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  cairo_new_path(Cr_);
  cairo_rectangle(Cr_, r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top);
  FillWithBrush(brush);
  cairo_new_path(Cr_);
}

void TVectorPainter::TextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8,
                             const TLogFont& font, TColor textColor, int bkMode, TColor bkColor) {
  Flush();
  if (validUtf8.empty() || !Ok()) return;
  if (std::abs(std::int64_t(x)) > kMaxTextOrigin || std::abs(std::int64_t(y)) > kMaxTextOrigin) {
    return;
  }
  cairo_save(Cr_);
  cairo_new_path(Cr_);
  cairo_translate(Cr_, x, y);
  cairo_rotate(Cr_, -double(font.Escapement) * std::numbers::pi / 1800);
  // The cell is filled for an opaque background and as the marker of SVG text: measured once.
  const TSize extent =
      bkMode == OPAQUE || SvgText_ != nullptr ? MeasureText(font, validUtf8) : TSize{};
  if (bkMode == OPAQUE) {
    SetSource(Cr_, bkColor);
    cairo_rectangle(Cr_, 0, 0, extent.cx, extent.cy);
    cairo_fill(Cr_);
  }
  if (SvgText_ != nullptr && SvgText_->Add(Cr_, x, y, validUtf8, font, textColor)) {
    cairo_rectangle(Cr_, 0, 0, extent.cx, extent.cy);
    cairo_fill(Cr_);
  } else {
    SetSource(Cr_, textColor);
    ShowText(Cr_, font, validUtf8);
  }
  cairo_restore(Cr_);
}

void TVectorPainter::PushClip(const TRect& r) {
  Flush();
  const TRect n = NormalizedRect(r);
  cairo_save(Cr_);
  ++ClipDepth_;
  cairo_new_path(Cr_);
  cairo_rectangle(Cr_, n.Left, n.Top, double(n.Right) - n.Left, double(n.Bottom) - n.Top);
  cairo_clip(Cr_);
}

void TVectorPainter::PopClip() {
  Flush();
  if (ClipDepth_ == 0) return;
  --ClipDepth_;
  cairo_restore(Cr_);
}
