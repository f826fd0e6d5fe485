/*
 * Draws each primitive twice: first into the raster base class, then, while a scaled image exists,
 * through a vector painter onto an image Scale_ times as wide and high. Painter_ doubles as the
 * flag for that image, so the drawing overrides test it alone. Both sides get the same logical
 * coordinates and the current pen, brush or font. A change of scale or size rebuilds image,
 * context, target and painter together, and ShownSurface() picks which picture the window gets.
 */
#include "platform/graphics/ScaledRasterSurface.h"

#include <cairo.h>

#include <algorithm>

#include "platform/base/PixelMath.h"
#include "platform/graphics/CairoTarget.h"
#include "platform/graphics/VectorPainter.h"

namespace {

// Device scales beyond this are drawn at this scale (GTK uses whole scales, 1 to 3 in practice).
constexpr std::int32_t kMaxScale = 8;

}  // namespace

TScaledRasterSurface::TScaledRasterSurface(std::int32_t width, std::int32_t height)
    : TRasterSurface(width, height) {}

TScaledRasterSurface::~TScaledRasterSurface() {
  DropScaled();
}

void TScaledRasterSurface::SetDeviceScale(std::int32_t scale) {
  // Clamping comes before the comparison, so asking for 12 while at 8 keeps the image and its
  // contents.
  scale = std::clamp(scale, 1, kMaxScale);
  if (scale == Scale_) return;
  Scale_ = scale;
  MakeScaled();
}

void TScaledRasterSurface::ResizeAll(std::int32_t width, std::int32_t height) {
  Resize(width, height);
  MakeScaled();
}

cairo_surface_t* TScaledRasterSurface::ShownSurface() {
  if (Painter_ == nullptr) return CairoSurface();
  // The painter goes first, so that lines it is still joining reach the image before Cairo flushes
  // it. The returned surface stays owned here and dies at the next rebuild.
  Painter_->Flush();
  cairo_surface_flush(Scaled_);
  return Scaled_;
}

void TScaledRasterSurface::DropScaled() {
  // Torn down in the reverse of the building order, since the painter refers to the target and the
  // target to the context.
  Painter_.reset();
  Target_.reset();
  if (ScaledCr_ != nullptr) cairo_destroy(ScaledCr_);
  if (Scaled_ != nullptr) cairo_surface_destroy(Scaled_);
  ScaledCr_ = nullptr;
  Scaled_ = nullptr;
}

void TScaledRasterSurface::MakeScaled() {
  DropScaled();
  if (Scale_ == 1 || Width() == 0 || Height() == 0) return;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width() * Scale_, Height() * Scale_);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Out of memory: the window shows the raster instead.
    cairo_surface_destroy(surface);
    return;
  }
  // At scale 2, a 300 x 200 surface gets 600 x 400 pixels, yet the painter goes on drawing in 300
  // x 200 coordinates.
  cairo_surface_set_device_scale(surface, Scale_, Scale_);
  Scaled_ = surface;
  ScaledCr_ = cairo_create(Scaled_);
  cairo_set_source_rgb(ScaledCr_, 1, 1, 1);
  cairo_paint(ScaledCr_);
  Target_ = std::make_unique<TCairoTarget>(ScaledCr_);
  Painter_ = std::make_unique<TVectorPainter>(*Target_);
}

void TScaledRasterSurface::DoLine(TPoint from, TPoint to) {
  TRasterSurface::DoLine(from, to);
  if (Painter_) Painter_->Line(from, to, Pen());
}

// The raster sees the moves and lines of the rounded points, exactly as MoveTo and LineTo
// would give them; the scaled image the exact curve.
void TScaledRasterSurface::DoPolylineF(std::span<const TPointF> points) {
  TPoint at{RoundToInt(points[0].X), RoundToInt(points[0].Y)};
  TRasterSurface::DoMoveTo(at);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TPoint to{RoundToInt(points[i].X), RoundToInt(points[i].Y)};
    // The base version is named outright: the virtual DoLine would also send the rounded segment
    // to the painter, which gets the exact curve below.
    TRasterSurface::DoLine(at, to);
    at = to;
  }
  if (Painter_) Painter_->PolylineF(points, Pen());
}

void TScaledRasterSurface::DoRectangle(const TRect& r) {
  TRasterSurface::DoRectangle(r);
  if (Painter_) Painter_->Rectangle(r, Pen(), Brush());
}

void TScaledRasterSurface::DoEllipse(const TRect& r) {
  TRasterSurface::DoEllipse(r);
  if (Painter_) Painter_->Ellipse(r, Pen(), Brush());
}

void TScaledRasterSurface::DoPolygon(std::span<const TPoint> points) {
  TRasterSurface::DoPolygon(points);
  if (Painter_) Painter_->Polygon(points, Pen(), Brush());
}

void TScaledRasterSurface::DoFillRect(const TRect& r) {
  TRasterSurface::DoFillRect(r);
  if (Painter_) Painter_->FillRect(r, Brush());
}

void TScaledRasterSurface::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  TRasterSurface::DoTextOut(x, y, validUtf8);
  if (Painter_) Painter_->TextOut(x, y, validUtf8, Font(), TextColor(), BkMode(), BkColor());
}

// Change scale or size only while no clip is pushed: a new painter starts without the earlier
// pushes but would still receive their pops.
void TScaledRasterSurface::PushClip(const TRect& r) {
  TRasterSurface::PushClip(r);
  if (Painter_) Painter_->PushClip(r);
}

void TScaledRasterSurface::PopClip() {
  TRasterSurface::PopClip();
  if (Painter_) Painter_->PopClip();
}
