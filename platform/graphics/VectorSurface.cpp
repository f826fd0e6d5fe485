/*
 * Turns drawing calls into one SVG, PDF or PNG document by passing them, with the current pen,
 * brush and font, to a painter that draws on either the SVG writer or a Cairo context. SVG and PDF
 * bytes pass through Keep as they are produced, while an image is encoded only in Finish. Finish
 * flushes the painter, drops it, closes the output and then turns any recorded failure into an
 * exception. A null painter marks the end of drawing, so each drawing method tests it first.
 */
#include "platform/graphics/VectorSurface.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/base/OutOfMemory.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/CairoTarget.h"
#include "platform/graphics/PngEncoder.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/VectorPainter.h"

namespace {

// Points per logical pixel of a PDF page: 72 points per inch at 96 pixels per inch.
constexpr double kPdfPointsPerPixel = 72.0 / 96.0;
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 8.0;

const char* DocumentName(TVectorFormat format) {
  return format == vfSvg ? "SVG document" : format == vfPdf ? "PDF document" : "image surface";
}

}  // namespace

std::int64_t TVectorSurface::ImageSide(std::int32_t side, double scale) {
  // The small subtraction absorbs floating-point noise before rounding up: 100 at scale 1.1 gives
  // 110.00000000000001, which would otherwise become 111 pixels instead of 110.
  return std::int64_t(std::ceil(double(side) * scale - 1e-9));
}

TVectorSurface::TVectorSurface(TVectorFormat format, std::int32_t width, std::int32_t height,
                               double scale, TVectorDocument document)
    : Format_(format),
      Width_(std::max(width, 1)),
      Height_(std::max(height, 1)),
      Sink_(std::move(document.Sink)) {
  if (!(scale >= kMinScale)) scale = kMinScale;  // also for NaN
  scale = std::min(scale, kMaxScale);
  // Bytes go to the sink when there is one, else they are kept for Finish.
  TByteSink sink = [this](std::string_view bytes) { return Keep(bytes); };
  // A negative or NaN tolerance fails the comparison and becomes 0.
  double tolerance = document.SimplifyTolerance > 0 ? document.SimplifyTolerance : 0;
  switch (format) {
    case vfSvg:
      Svg_ = std::make_unique<TSvgWriter>(Width_, Height_, document.Title, document.Description,
                                          std::move(sink));
      Painter_ = std::make_unique<TVectorPainter>(*Svg_, tolerance);
      // The Cairo members stay null for SVG; Finish and the destructor rely on that.
      return;
    case vfPdf:
      // Called by Cairo: nothing may be thrown through it, so a failed allocation becomes
      // Cairo's out-of-memory status, which Finish reports.
      Surface_ = cairo_pdf_surface_create_for_stream(
          [](void* closure, const unsigned char* data, unsigned int length) {
            // The closure is this object, so Surface_ must be finished while the sink and the byte
            // buffer still exist.
            auto* self = static_cast<TVectorSurface*>(closure);
            try {
              return self->Keep(std::string_view(reinterpret_cast<const char*>(data), length))
                         ? CAIRO_STATUS_SUCCESS
                         : CAIRO_STATUS_WRITE_ERROR;
            } catch (const std::bad_alloc&) {
              return CAIRO_STATUS_NO_MEMORY;
            }
          },
          this, Width_ * kPdfPointsPerPixel, Height_ * kPdfPointsPerPixel);
      cairo_pdf_surface_set_metadata(Surface_, CAIRO_PDF_METADATA_CREATOR, "PlumeChart");
      if (!document.Title.empty()) {
        // Cairo copies the string, so the temporary may end with this statement.
        cairo_pdf_surface_set_metadata(Surface_, CAIRO_PDF_METADATA_TITLE,
                                       SanitizeUtf8(document.Title).c_str());
      }
      if (!document.Description.empty()) {
        cairo_pdf_surface_set_metadata(Surface_, CAIRO_PDF_METADATA_SUBJECT,
                                       SanitizeUtf8(document.Description).c_str());
      }
      break;
    case vfImage: {
      const auto side = [scale](std::int32_t n) {
        // The limit is applied in 64 bits, before narrowing to int.
        return int(std::min<std::int64_t>(ImageSide(n, scale), MaxSurfaceSide));
      };
      Surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side(Width_), side(Height_));
      // Only lack of memory is raised here. Another error stays in the surface, passes to the
      // context made from it and is reported by Finish. The surface is destroyed by hand because
      // the destructor does not run when a constructor throws.
      if (cairo_surface_status(Surface_) == CAIRO_STATUS_NO_MEMORY) {
        cairo_surface_destroy(Surface_);
        Surface_ = nullptr;
        throw EOutOfMemory(SurfaceText("image surface", side(Width_), side(Height_)),
                           std::uint64_t(side(Width_)) * std::uint64_t(side(Height_)) * 4);
      }
      tolerance = 0;
      break;
    }
  }
  Cr_ = cairo_create(Surface_);
  if (format == vfPdf) cairo_scale(Cr_, kPdfPointsPerPixel, kPdfPointsPerPixel);
  if (format == vfImage) {
    // Painted before the scale is set; from then on one user unit is one logical pixel, so at
    // scale 2 the point (10, 10) lands on pixel (20, 20).
    cairo_set_source_rgb(Cr_, 1, 1, 1);
    cairo_paint(Cr_);
    cairo_scale(Cr_, scale, scale);
  }
  Cairo_ = std::make_unique<TCairoTarget>(Cr_, format == vfPdf ? tkVector : tkImage);
  Painter_ = std::make_unique<TVectorPainter>(*Cairo_, tolerance);
}

TVectorSurface::~TVectorSurface() {
  // The painter refers to its target and goes first. Finishing the surface explicitly makes Cairo
  // write any remaining PDF bytes now, while Keep can still take them.
  Painter_.reset();
  if (Surface_ != nullptr) cairo_surface_finish(Surface_);
  Cairo_.reset();
  if (Cr_ != nullptr) cairo_destroy(Cr_);
  if (Surface_ != nullptr) cairo_surface_destroy(Surface_);
}

bool TVectorSurface::Keep(std::string_view bytes) {
  // A refusal is final: later bytes are dropped, so the sink never gets a document with a gap in
  // the middle.
  if (SinkFailed_) return false;
  if (Sink_) {
    try {
      SinkFailed_ = !Sink_(bytes);
    } catch (const std::bad_alloc&) {
      // Passed on without setting SinkFailed_, so that lack of memory is reported as such and not
      // as a refused write.
      throw;
    } catch (...) {
      SinkFailed_ = true;  // told by Finish
    }
    return !SinkFailed_;
  }
  Bytes_.insert(Bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

std::vector<std::uint8_t> TVectorSurface::Finish() {
  if (Finished_) return {};
  // Set before the work starts, so a call after a failed Finish returns no bytes instead of
  // closing the document twice.
  Finished_ = true;
  const auto outOfMemory = [this] {
    // Flush may have thrown with the painter still alive; dropping it here stops later drawing in
    // that case too.
    Painter_.reset();
    return EOutOfMemory(SurfaceText(DocumentName(Format_), Width_, Height_), Bytes_.size());
  };
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  try {
    // The painter can hold back output, so it is flushed while its target is still open.
    Painter_->Flush();
    Painter_.reset();
    if (Svg_) {
      Svg_->Finish();
      if (!Svg_->Ok()) SinkFailed_ = true;
    } else {
      Cairo_.reset();  // restores the context's state
      status = cairo_status(Cr_);
      if (status == CAIRO_STATUS_SUCCESS) {
        if (Format_ == vfImage) {
          // Completes pending drawing so that the encoder reads final pixels.
          cairo_surface_flush(Surface_);
          status = cairo_surface_status(Surface_);
          if (status == CAIRO_STATUS_SUCCESS) {
            std::vector<std::uint8_t> png = EncodePng(Surface_);
            if (Sink_) {
              // The result is not needed here, since a refusal is remembered in SinkFailed_ and
              // tested below.
              Keep(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
            } else {
              Bytes_ = std::move(png);
            }
          }
        } else {
          // Cairo writes the rest of the PDF during this call, so the status is read only
          // afterwards.
          cairo_surface_finish(Surface_);
          status = cairo_surface_status(Surface_);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    throw outOfMemory();
  }
  // The order picks the most exact reason: a refused PDF write also leaves a Cairo error, but is
  // reported as a sink failure.
  if (status == CAIRO_STATUS_NO_MEMORY) throw outOfMemory();
  if (SinkFailed_) {
    throw EFCreateError("Cannot complete the drawing. The document could not be written");
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EFCreateError(
        ::Format("Cannot complete the drawing. %s", cairo_status_to_string(status)));
  }
  // A member is not moved implicitly on return; without the move the whole document would be
  // copied.
  return std::move(Bytes_);
}

void TVectorSurface::DoLine(TPoint from, TPoint to) {
  if (Painter_) Painter_->Line(from, to, Pen());
}

void TVectorSurface::DoPolylineF(std::span<const TPointF> points) {
  if (Painter_) Painter_->PolylineF(points, Pen());
}

void TVectorSurface::DoRectangle(const TRect& r) {
  if (Painter_) Painter_->Rectangle(r, Pen(), Brush());
}

void TVectorSurface::DoEllipse(const TRect& r) {
  if (Painter_) Painter_->Ellipse(r, Pen(), Brush());
}

void TVectorSurface::DoPolygon(std::span<const TPoint> points) {
  if (Painter_) Painter_->Polygon(points, Pen(), Brush());
}

void TVectorSurface::DoFillRect(const TRect& r) {
  // Takes no pen, so unlike DoRectangle it draws no outline.
  if (Painter_) Painter_->FillRect(r, Brush());
}

void TVectorSurface::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  if (Painter_) Painter_->TextOut(x, y, validUtf8, Font(), TextColor(), BkMode(), BkColor());
}

void TVectorSurface::PushClip(const TRect& r) {
  if (Painter_) Painter_->PushClip(r);
}

void TVectorSurface::PopClip() {
  // The guard also lets a clip or group still open at Finish be closed afterwards without effect.
  if (Painter_) Painter_->PopClip();
}

void TVectorSurface::DoBeginGroup(std::string_view name) {
  if (Painter_) Painter_->BeginGroup(name);
}

void TVectorSurface::DoEndGroup() {
  if (Painter_) Painter_->EndGroup();
}
