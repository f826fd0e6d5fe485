#include "platform/graphics/VectorSurface.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/base/OutOfMemory.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/PngEncoder.h"
#include "platform/graphics/SvgIds.h"
#include "platform/graphics/SvgText.h"
#include "platform/graphics/SvgTiles.h"
#include "platform/graphics/VectorPainter.h"

namespace {

// Points per logical pixel of a PDF page: 72 points per inch at 96 pixels per inch.
constexpr double kPdfPointsPerPixel = 72.0 / 96.0;
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 8.0;

// Called by Cairo: nothing may be thrown through it, so a failed allocation becomes Cairo's
// out-of-memory status, which Finish reports.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::exception&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

const char* DocumentName(TVectorFormat format) {
  return format == vfSvg ? "SVG document" : format == vfPdf ? "PDF document" : "image surface";
}

}  // namespace

std::int64_t TVectorSurface::ImageSide(std::int32_t side, double scale) {
  return std::int64_t(std::ceil(double(side) * scale - 1e-9));
}

TVectorSurface::TVectorSurface(TVectorFormat format, std::int32_t width, std::int32_t height,
                               double scale)
    : Format_(format), Width_(std::max(width, 1)), Height_(std::max(height, 1)) {
  if (!(scale >= kMinScale)) scale = kMinScale;  // also for NaN
  scale = std::min(scale, kMaxScale);
  switch (format) {
    case vfSvg:
      Surface_ = cairo_svg_surface_create_for_stream(AppendBytes, &Bytes_, Width_, Height_);
      cairo_svg_surface_set_document_unit(Surface_, CAIRO_SVG_UNIT_PX);
      SvgText_ = std::make_unique<TSvgText>(Width_, Height_);
      break;
    case vfPdf:
      Surface_ = cairo_pdf_surface_create_for_stream(
          AppendBytes, &Bytes_, Width_ * kPdfPointsPerPixel, Height_ * kPdfPointsPerPixel);
      cairo_pdf_surface_set_metadata(Surface_, CAIRO_PDF_METADATA_CREATOR, "PlumeChart");
      break;
    case vfImage: {
      const auto side = [scale](std::int32_t n) {
        return int(std::min<std::int64_t>(ImageSide(n, scale), MaxSurfaceSide));
      };
      Surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side(Width_), side(Height_));
      if (cairo_surface_status(Surface_) == CAIRO_STATUS_NO_MEMORY) {
        cairo_surface_destroy(Surface_);
        throw EOutOfMemory(SurfaceText("image surface", side(Width_), side(Height_)),
                           std::uint64_t(side(Width_)) * std::uint64_t(side(Height_)) * 4);
      }
      break;
    }
  }
  Cr_ = cairo_create(Surface_);
  if (format == vfPdf) cairo_scale(Cr_, kPdfPointsPerPixel, kPdfPointsPerPixel);
  if (format == vfImage) {
    cairo_set_source_rgb(Cr_, 1, 1, 1);
    cairo_paint(Cr_);
    cairo_scale(Cr_, scale, scale);
  }
  Painter_ = std::make_unique<TVectorPainter>(Cr_, SvgText_.get());
}

// The painter (holding the hatch patterns) goes after the surface is finished: Cairo 1.16's
// SVG surface loses the snapshot of a pattern whose tile is freed while it is still open.
TVectorSurface::~TVectorSurface() {
  cairo_surface_finish(Surface_);
  Painter_.reset();
  cairo_destroy(Cr_);
  cairo_surface_destroy(Surface_);
}

std::vector<std::uint8_t> TVectorSurface::Finish() {
  if (Finished_) return {};
  Finished_ = true;
  Painter_->Flush();
  std::vector<std::uint8_t> bytes;
  std::size_t documentBytes = 0;  // how far the document got, for an out-of-memory message
  const auto outOfMemory = [&] {
    Painter_.reset();
    return EOutOfMemory(SurfaceText(DocumentName(Format_), Width_, Height_),
                        std::max(documentBytes, std::max(bytes.size(), Bytes_.size())));
  };
  cairo_status_t status = cairo_status(Cr_);
  try {
    if (status == CAIRO_STATUS_SUCCESS) {
      if (Format_ == vfImage) {
        cairo_surface_flush(Surface_);
        status = cairo_surface_status(Surface_);
        if (status == CAIRO_STATUS_SUCCESS) bytes = EncodePng(Surface_);
      } else {
        cairo_surface_finish(Surface_);
        status = cairo_surface_status(Surface_);
        documentBytes = Bytes_.size();
        bytes = std::move(Bytes_);
        if (Format_ == vfSvg) {
          // The text last: its characters are not markup for the other passes to read.
          const std::string svg = SvgText_->Replace(NumberSurfaceIds(VectorizeImageTiles(
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
          bytes.assign(svg.begin(), svg.end());
        }
      }
    }
  } catch (const std::bad_alloc&) {
    throw outOfMemory();
  }
  if (status == CAIRO_STATUS_NO_MEMORY) throw outOfMemory();
  Painter_.reset();
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EFCreateError(
        ::Format("Cannot complete the drawing. %s", cairo_status_to_string(status)));
  }
  return bytes;
}

void TVectorSurface::DoLine(TPoint from, TPoint to) {
  if (Painter_) Painter_->Line(from, to, Pen());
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
  if (Painter_) Painter_->FillRect(r, Brush());
}

void TVectorSurface::DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) {
  if (Painter_) Painter_->TextOut(x, y, validUtf8, Font(), TextColor(), BkMode(), BkColor());
}

void TVectorSurface::PushClip(const TRect& r) {
  if (Painter_) Painter_->PushClip(r);
}

void TVectorSurface::PopClip() {
  if (Painter_) Painter_->PopClip();
}
