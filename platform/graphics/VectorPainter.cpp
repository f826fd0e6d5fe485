#include "platform/graphics/VectorPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/PolylineSimplifier.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Pen widths beyond this are drawn at this width (as on the raster surface).
constexpr std::int64_t kMaxPenWidth = std::int64_t(1) << 20;
// Text whose origin lies farther out than this is not drawn (as on the raster surface).
constexpr std::int64_t kMaxTextOrigin = std::int64_t(1) << 22;

double PenWidth(const TLogPen& pen) {
  return double(std::clamp<std::int64_t>(pen.Width, 1, kMaxPenWidth));
}

// Where a pen of width w puts the centre of the square it draws on a pixel, from the pixel's
// top-left corner: the raster covers -(w-1)/2 .. w/2 pixels around it.
double PenOffset(const TLogPen& pen) {
  return std::int64_t(PenWidth(pen)) % 2 == 1 ? 0.5 : 1.0;
}

bool Styled(const TLogPen& pen) {
  return pen.Style == psDot || pen.Style == psDash || pen.Style == psDashDot;
}

TVectorStroke StrokeOf(const TLogPen& pen, double stepLength) {
  TVectorStroke s{pen.Color, PenWidth(pen), 0, 0};
  if (pen.Style == psDot) {
    s.DashOn = s.DashOff = stepLength;
  } else if (pen.Style == psDash) {
    s.DashOn = 18 * stepLength;
    s.DashOff = 6 * stepLength;
  } else if (pen.Style == psDashDot) {
    s.DashOn = 12 * stepLength;
    s.DashOff = 5 * stepLength;
    s.DotOn = 2 * stepLength;
    s.DotOff = 5 * stepLength;
  }
  return s;
}

bool ValidPattern(const TBrushPattern* p) {
  return p != nullptr && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

}  // namespace

TVectorPainter::TVectorPainter(TVectorTarget& target, double simplifyTolerance)
    : Target_(target), SimplifyTolerance_(simplifyTolerance > 0 ? simplifyTolerance : 0) {}

TVectorPainter::~TVectorPainter() {
  Flush();
  while (ClipDepth_ > 0) PopClip();
}

bool TVectorPainter::Ok() const {
  return Target_.Ok();
}

bool TVectorPainter::FillWithBrush(const TLogBrush& brush) {
  TVectorFill fill;
  if (ValidPattern(brush.Pattern.get())) {
    fill.Pattern = brush.Pattern;
  } else if (brush.Style == bsClear) {
    return false;
  } else {
    fill.Color = brush.Color;
  }
  Target_.Fill(Path_, fill);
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
  const bool joined =
      !Lines_.empty() && LinesPen_ == pen && Lines_.back().X == from.X && Lines_.back().Y == from.Y;
  if (Simplifier_ != nullptr) {
    if (LinesPen_ == pen && LastLineEnd_.X == from.X && LastLineEnd_.Y == from.Y) {
      Simplifier_->Add(to);
      LastLineEnd_ = to;
      return;
    }
  } else if (joined) {
    Lines_.push_back(to);
    return;
  }
  Flush();
  LinesPen_ = pen;
  if (SimplifyTolerance_ > 0) {
    Simplifier_ = std::make_unique<TPolylineSimplifier>(Lines_, SimplifyTolerance_);
    Simplifier_->Add(from);
    Simplifier_->Add(to);
    LastLineEnd_ = to;
  } else {
    Lines_.push_back(from);
    Lines_.push_back(to);
  }
}

void TVectorPainter::Flush() {
  if (Simplifier_ != nullptr) {
    Simplifier_->Finish();
    Simplifier_.reset();
  }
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
  Path_.Clear();
  Path_.MoveTo(points[0].X + off - first.Ux * before, points[0].Y + off - first.Uy * before);
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    Path_.LineTo(points[i].X + off, points[i].Y + off);
  }
  const TPoint& a = points[points.size() - 2];
  const double reach = last.Length * (last.N - 1) + after;
  Path_.LineTo(a.X + off + last.Ux * reach, a.Y + off + last.Uy * reach);
  Target_.Stroke(Path_, StrokeOf(pen, first.Length));
}

// As StrokeLines, with exact points: the line starts half a pen width before the first point
// (a step's length for styled pens) and stops where the raster's last drawn step ends, short
// of the end point by a step less half a pen width.
void TVectorPainter::PolylineF(std::span<const TPointF> points, const TLogPen& pen) {
  Flush();
  if (pen.Style == psClear || !Ok()) return;
  std::vector<TPointF> p;
  p.reserve(points.size());
  for (const TPointF& q : points) {
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) continue;
    if (p.empty() || p.back().X != q.X || p.back().Y != q.Y) p.push_back(q);
  }
  if (p.size() < 2) return;
  if (SimplifyTolerance_ > 0) {
    std::vector<TPointF> kept;
    TBasicPolylineSimplifier<TPointF> simplifier(kept, SimplifyTolerance_);
    for (const TPointF& q : p) simplifier.Add(q);
    simplifier.Finish();
    p.swap(kept);
  }
  const auto stepOf = [](TPointF a, TPointF b, double& ux, double& uy) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length = std::hypot(dx, dy);
    ux = dx / length;
    uy = dy / length;
    return std::pair{length, length / std::max(std::abs(dx), std::abs(dy))};
  };
  const double off = PenOffset(pen), w = PenWidth(pen);
  double ux0, uy0, ux1, uy1;
  const auto [firstLength, firstStep] = stepOf(p[0], p[1], ux0, uy0);
  const auto [lastLength, lastStep] = stepOf(p[p.size() - 2], p.back(), ux1, uy1);
  (void)firstLength;
  const double before = Styled(pen) ? firstStep / 2 : w / 2;
  const double after = Styled(pen) ? lastStep / 2 : w / 2;
  const double pullBack = std::clamp(lastStep - after, 0.0, lastLength);
  Path_.Clear();
  Path_.MoveTo(p[0].X + off - ux0 * before, p[0].Y + off - uy0 * before);
  for (std::size_t i = 1; i + 1 < p.size(); ++i) Path_.LineTo(p[i].X + off, p[i].Y + off);
  Path_.LineTo(p.back().X + off - ux1 * pullBack, p.back().Y + off - uy1 * pullBack);
  Target_.Stroke(Path_, StrokeOf(pen, Styled(pen) ? 1.0 : firstStep));
}

void TVectorPainter::Rectangle(const TRect& r, const TLogPen& pen, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  Path_.Clear();
  Path_.Rect(r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top);
  FillWithBrush(brush);
  if (pen.Style == psClear) return;
  const double l = r.Left, t = r.Top, rr = double(r.Right) - 1, b = double(r.Bottom) - 1;
  const double w = PenWidth(pen);
  Path_.Clear();
  if (rr == l || b == t) {
    // No inside: the outline is the band the pen's squares cover.
    const double lo = std::floor((w - 1) / 2), hi = std::floor(w / 2);
    Path_.Rect(l - lo, t - lo, rr - l + lo + hi + 1, b - t + lo + hi + 1);
    Target_.Fill(Path_, TVectorFill{pen.Color, nullptr, false});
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
  Path_.Rect(l + off, t + off, rr - l, b - t);
  Target_.Stroke(Path_, StrokeOf(pen, 1));
}

// The fill is the ellipse of the whole box; the outline's centre line runs half a pixel inside
// it, so that a width-w outline covers the raster's ring of w pixels.
void TVectorPainter::Ellipse(const TRect& r, const TLogPen& pen, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  const double cx = (double(r.Left) + r.Right) / 2;
  const double cy = (double(r.Top) + r.Bottom) / 2;
  const double rx = (double(r.Right) - r.Left) / 2;
  const double ry = (double(r.Bottom) - r.Top) / 2;
  Path_.Clear();
  Path_.Ellipse(cx, cy, rx, ry);
  FillWithBrush(brush);
  if (pen.Style == psClear) return;
  if (rx <= 0.5 || ry <= 0.5) {
    Rectangle(
        r, pen,
        TLogBrush{bsClear, clWhite, nullptr});  // one pixel wide or high: the same band as a box
    return;
  }
  const double shift = PenOffset(pen) - 0.5;
  Path_.Clear();
  Path_.Ellipse(cx + shift, cy + shift, rx - 0.5, ry - 0.5);
  Target_.Stroke(Path_, StrokeOf(pen, 1));
}

// The raster samples a pixel's fill at its top-left corner: the same pixels are those whose
// centres lie inside the outline moved by half a pixel.
void TVectorPainter::Polygon(std::span<const TPoint> points, const TLogPen& pen,
                             const TLogBrush& brush) {
  Flush();
  if (points.empty() || !Ok()) return;
  Path_.Clear();
  bool first = true;
  for (const TPoint& p : points) {
    if (first) {
      Path_.MoveTo(p.X + 0.5, p.Y + 0.5);
      first = false;
    } else {
      Path_.LineTo(p.X + 0.5, p.Y + 0.5);
    }
  }
  Path_.Close();
  TVectorFill fill;
  fill.EvenOdd = points.size() > 3;  // a triangle covers the same either way
  if (ValidPattern(brush.Pattern.get())) {
    fill.Pattern = brush.Pattern;
    Target_.Fill(Path_, fill);
  } else if (brush.Style != bsClear) {
    fill.Color = brush.Color;
    Target_.Fill(Path_, fill);
  }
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
  Path_.Clear();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    if (a.X != b.X || a.Y != b.Y) any = true;
    if (i == 0) {
      Path_.MoveTo(a.X + off, a.Y + off);
    } else {
      Path_.LineTo(a.X + off, a.Y + off);
    }
  }
  if (!any) return;
  Path_.Close();
  Target_.Stroke(Path_, StrokeOf(pen, 1));
}

void TVectorPainter::FillRect(const TRect& r, const TLogBrush& brush) {
  Flush();
  if (r.Left >= r.Right || r.Top >= r.Bottom || !Ok()) return;
  Path_.Clear();
  Path_.Rect(r.Left, r.Top, double(r.Right) - r.Left, double(r.Bottom) - r.Top);
  FillWithBrush(brush);
}

void TVectorPainter::TextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8,
                             const TLogFont& font, TColor textColor, int bkMode, TColor bkColor) {
  Flush();
  if (validUtf8.empty() || !Ok()) return;
  if (std::abs(std::int64_t(x)) > kMaxTextOrigin || std::abs(std::int64_t(y)) > kMaxTextOrigin) {
    return;
  }
  Target_.Text(TVectorText{x, y, validUtf8, &font, textColor, bkMode == OPAQUE, bkColor});
}

void TVectorPainter::PushClip(const TRect& r) {
  Flush();
  const TRect n = NormalizedRect(r);
  ++ClipDepth_;
  Target_.PushClip(n.Left, n.Top, double(n.Right) - n.Left, double(n.Bottom) - n.Top);
}

void TVectorPainter::PopClip() {
  Flush();
  if (ClipDepth_ == 0) return;
  --ClipDepth_;
  Target_.PopClip();
}

void TVectorPainter::BeginGroup(std::string_view name) {
  Flush();
  Target_.BeginGroup(name);
}

void TVectorPainter::EndGroup() {
  Flush();
  Target_.EndGroup();
}
