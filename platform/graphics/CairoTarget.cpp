#include "platform/graphics/CairoTarget.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/TextLayout.h"

namespace {

void SetSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

bool ValidPattern(const TBrushPattern* p) {
  return p != nullptr && p->Width > 0 && p->Height > 0 &&
         p->Pixels.size() == std::size_t(p->Width) * std::size_t(p->Height);
}

// The pattern's pixels as an image, repeated from the origin and never smoothed.
cairo_pattern_t* NewImageTile(const TBrushPattern& p) {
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

// The position within a pattern of side n of page position v, also for negative v.
std::int64_t Wrap(std::int64_t v, std::int64_t n) {
  const std::int64_t r = v % n;
  return r < 0 ? r + n : r;
}

// Fills of at most this many pixels are drawn square by square; larger ones use the tile.
constexpr double kMaxSquaresArea = double(1 << 22);

// The pattern as vector shapes: the tile filled with its most frequent colour, then every
// other colour as one path of unit-high runs (one fill per colour, so that readers leave no
// seams between neighbouring squares). PDF writes it as a tiling pattern of paths, which
// readers fill without smoothing an image.
cairo_pattern_t* NewVectorTile(const TBrushPattern& p) {
  const std::vector<TColor> colours = plume::ColoursByFrequency(p);
  const cairo_rectangle_t extents{0, 0, double(p.Width), double(p.Height)};
  cairo_surface_t* tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
  cairo_t* cr = cairo_create(tile);
  SetSource(cr, colours[0]);
  cairo_paint(cr);
  for (std::size_t k = 1; k < colours.size(); ++k) {
    const TColor colour = colours[k];
    cairo_new_path(cr);
    plume::ForEachRunOf(p, colour, [cr](std::int32_t x, std::int32_t y, std::int32_t length) {
      cairo_rectangle(cr, x, y, length, 1);
    });
    SetSource(cr, colour);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  return pattern;
}

}  // namespace

TCairoTarget::TCairoTarget(cairo_t* cr, TTileKind tiles) : Cr_(cr), Tiles_(tiles) {
  cairo_save(Cr_);
}

TCairoTarget::~TCairoTarget() {
  while (ClipDepth_ > 0) PopClip();
  cairo_restore(Cr_);
  for (const TTile& tile : Cache_) cairo_pattern_destroy(tile.Pattern);
}

bool TCairoTarget::Ok() const {
  return cairo_status(Cr_) == CAIRO_STATUS_SUCCESS;
}

void TCairoTarget::SetPath(const TVectorPath& path) {
  cairo_new_path(Cr_);
  const auto& e = path.Elements();
  for (std::size_t i = 0; i < e.size(); ++i) {
    switch (e[i].Op) {
      case TVectorPath::opMove:
        cairo_move_to(Cr_, e[i].X, e[i].Y);
        break;
      case TVectorPath::opLine:
        cairo_line_to(Cr_, e[i].X, e[i].Y);
        break;
      case TVectorPath::opClose:
        cairo_close_path(Cr_);
        break;
      case TVectorPath::opRect:
        if (i + 1 < e.size()) cairo_rectangle(Cr_, e[i].X, e[i].Y, e[i + 1].X, e[i + 1].Y);
        ++i;
        break;
      case TVectorPath::opEllipse:
        if (i + 1 < e.size()) {
          cairo_save(Cr_);
          cairo_translate(Cr_, e[i].X, e[i].Y);
          cairo_scale(Cr_, e[i + 1].X, e[i + 1].Y);
          cairo_arc(Cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
          cairo_close_path(Cr_);
          cairo_restore(Cr_);
        }
        ++i;
        break;
      case TVectorPath::opSize:
        break;
    }
  }
}

// One tile per distinct pattern, so that redrawing with brushes of equal patterns adds none;
// a program drawing ever new patterns starts afresh once there are many.
cairo_pattern_t* TCairoTarget::PatternFor(const std::shared_ptr<const TBrushPattern>& pattern) {
  for (const TTile& tile : Cache_) {
    if (tile.Key == pattern || *tile.Key == *pattern) return tile.Pattern;
  }
  constexpr std::size_t kMaxTiles = 256;
  if (Cache_.size() >= kMaxTiles) {
    for (const TTile& tile : Cache_) cairo_pattern_destroy(tile.Pattern);
    Cache_.clear();
  }
  Cache_.push_back(
      {pattern, Tiles_ == tkVector ? NewVectorTile(*pattern) : NewImageTile(*pattern)});
  return Cache_.back().Pattern;
}

// Hatches in PDF are drawn as the pattern's own squares, clipped to the shape: readers fill
// pixel-aligned squares crisply at any resolution, where the same squares as a tiling pattern
// come out smoothed in some (poppler) and spill over the shape in others (LibreOffice).
bool TCairoTarget::FillWithSquares(const TBrushPattern& p, bool wholePixelRect) {
  double x0, y0, x1, y1;
  cairo_fill_extents(Cr_, &x0, &y0, &x1, &y1);
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(Cr_, &cx0, &cy0, &cx1, &cy1);
  x0 = std::floor(std::max(x0, cx0));
  y0 = std::floor(std::max(y0, cy0));
  x1 = std::ceil(std::min(x1, cx1));
  y1 = std::ceil(std::min(y1, cy1));
  if (!(x1 > x0 && y1 > y0)) return true;  // nothing shows
  if ((x1 - x0) * (y1 - y0) > kMaxSquaresArea) return false;
  const std::vector<TColor> colours = plume::ColoursByFrequency(p);
  cairo_save(Cr_);
  // The shape in the background colour; the squares stay inside a rectangle of whole pixels
  // by themselves (readers that ignore clips, such as LibreOffice's, keep them there), inside
  // other shapes by the clip.
  SetSource(Cr_, colours[0]);
  cairo_fill_preserve(Cr_);
  if (wholePixelRect) {
    cairo_new_path(Cr_);
  } else {
    cairo_clip(Cr_);  // takes the path
  }
  // Each square a rectangle of its own ("re" in PDF), which readers snap to whole pixels;
  // runs of a row that the next rows repeat grow into one taller rectangle.
  const auto left = std::int64_t(x0), right = std::int64_t(x1);
  struct TOpen {
    std::int64_t X, End, Top, Bottom;
  };
  for (std::size_t k = 1; k < colours.size(); ++k) {
    const TColor colour = colours[k];
    SetSource(Cr_, colour);
    const auto emit = [this](const TOpen& r) {
      cairo_rectangle(Cr_, double(r.X), double(r.Top), double(r.End - r.X),
                      double(r.Bottom - r.Top));
      cairo_fill(Cr_);
    };
    std::vector<TOpen> open, next;
    for (auto y = std::int64_t(y0); y < std::int64_t(y1); ++y) {
      const TColor* row = p.Pixels.data() + std::size_t(Wrap(y, p.Height)) * std::size_t(p.Width);
      next.clear();
      std::size_t o = 0;  // open rectangles are in order of X, as runs are
      std::int64_t x = left;
      while (x < right) {
        if (row[Wrap(x, p.Width)] != colour) {
          ++x;
          continue;
        }
        std::int64_t end = x + 1;
        while (end < right && row[Wrap(end, p.Width)] == colour) ++end;
        while (o < open.size() && open[o].X < x) emit(open[o++]);
        if (o < open.size() && open[o].X == x && open[o].End == end) {
          next.push_back(open[o++]);
          next.back().Bottom = y + 1;
        } else {
          next.push_back({x, end, y, y + 1});
        }
        x = end;
      }
      while (o < open.size()) emit(open[o++]);
      open.swap(next);
    }
    for (const TOpen& r : open) emit(r);
  }
  cairo_restore(Cr_);
  return true;
}

void TCairoTarget::Fill(const TVectorPath& path, const TVectorFill& fill) {
  SetPath(path);
  if (fill.EvenOdd) cairo_set_fill_rule(Cr_, CAIRO_FILL_RULE_EVEN_ODD);
  const auto& e = path.Elements();
  const bool wholePixelRect = e.size() == 2 && e[0].Op == TVectorPath::opRect &&
                              e[0].X == std::floor(e[0].X) && e[0].Y == std::floor(e[0].Y) &&
                              e[1].X == std::floor(e[1].X) && e[1].Y == std::floor(e[1].Y);
  if (Tiles_ == tkVector && ValidPattern(fill.Pattern.get()) &&
      FillWithSquares(*fill.Pattern, wholePixelRect)) {
    cairo_new_path(Cr_);
    if (fill.EvenOdd) cairo_set_fill_rule(Cr_, CAIRO_FILL_RULE_WINDING);
    return;
  }
  if (ValidPattern(fill.Pattern.get())) {
    cairo_set_source(Cr_, PatternFor(fill.Pattern));
  } else {
    SetSource(Cr_, fill.Color);
  }
  cairo_fill(Cr_);
  if (fill.EvenOdd) cairo_set_fill_rule(Cr_, CAIRO_FILL_RULE_WINDING);
}

void TCairoTarget::Stroke(const TVectorPath& path, const TVectorStroke& stroke) {
  SetPath(path);
  SetSource(Cr_, stroke.Color);
  cairo_set_line_width(Cr_, stroke.Width);
  cairo_set_line_cap(Cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr_, CAIRO_LINE_JOIN_MITER);
  if (stroke.DashOn > 0) {
    const double dashes[] = {stroke.DashOn, stroke.DashOff, stroke.DotOn, stroke.DotOff};
    cairo_set_dash(Cr_, dashes, stroke.DotOn > 0 ? 4 : 2, 0);
  } else {
    cairo_set_dash(Cr_, nullptr, 0, 0);
  }
  cairo_stroke(Cr_);
}

void TCairoTarget::Text(const TVectorText& text) {
  cairo_save(Cr_);
  cairo_new_path(Cr_);
  cairo_translate(Cr_, text.X, text.Y);
  cairo_rotate(Cr_, -double(text.Font->Escapement) * std::numbers::pi / 1800);
  if (text.Opaque) {
    const TSize extent = MeasureText(*text.Font, text.Utf8);
    SetSource(Cr_, text.Background);
    cairo_rectangle(Cr_, 0, 0, extent.cx, extent.cy);
    cairo_fill(Cr_);
  }
  SetSource(Cr_, text.Color);
  ShowText(Cr_, *text.Font, text.Utf8);
  cairo_restore(Cr_);
}

void TCairoTarget::PushClip(double x, double y, double w, double h) {
  cairo_save(Cr_);
  ++ClipDepth_;
  cairo_new_path(Cr_);
  cairo_rectangle(Cr_, x, y, w, h);
  cairo_clip(Cr_);
}

void TCairoTarget::PopClip() {
  if (ClipDepth_ == 0) return;
  --ClipDepth_;
  cairo_restore(Cr_);
}
