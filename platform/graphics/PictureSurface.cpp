// The surfaces behind the picture formats, and the canvas that only measures.
#include "platform/graphics/PictureSurface.h"

#include <optional>
#include <utility>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/VectorSurface.h"

namespace {

// Surface_ is declared before Canvas_, which holds its address: members are built in this order
// and destroyed in reverse, so the surface outlives the canvas.
class TRasterPicture final : public TPictureSurface {
 public:
  TRasterPicture(std::int32_t width, std::int32_t height)
      : Surface_(width, height), Canvas_(&Surface_) {}
  TCanvas& Canvas() override { return *Canvas_; }
  std::vector<std::uint8_t> Finish() override {
    // The canvas goes first, so nothing can draw through it while the pixels are encoded. Canvas
    // must not be called after this, as the optional is empty.
    Canvas_.reset();
    return Surface_.EncodePng();
  }

 private:
  TRasterSurface Surface_;
  std::optional<TCanvas> Canvas_;
};

// Serves three formats, told apart by the TVectorFormat it passes on. As in TRasterPicture, the
// surface must be declared before the canvas that points to it.
class TVectorPicture final : public TPictureSurface {
 public:
  TVectorPicture(TVectorFormat format, std::int32_t width, std::int32_t height, double scale,
                 TVectorDocument document)
      : Surface_(format, width, height, scale, std::move(document)), Canvas_(&Surface_) {}
  TCanvas& Canvas() override { return *Canvas_; }
  std::vector<std::uint8_t> Finish() override {
    Canvas_.reset();
    return Surface_.Finish();
  }

 private:
  TVectorSurface Surface_;
  std::optional<TCanvas> Canvas_;
};

class TMetafilePicture final : public TPictureSurface {
 public:
  // The size must be set before the canvas is made, because the TMetafileCanvas constructor reads
  // Width and Height for its recorder; a canvas made earlier would record a picture of 0 x 0. That
  // is why Canvas_ is emplaced in the body.
  TMetafilePicture(std::int32_t width, std::int32_t height, const TMetafileOptions& options) {
    Metafile_.SetWidth(width);
    Metafile_.SetHeight(height);
    Canvas_.emplace(Metafile_, options);
  }
  TCanvas& Canvas() override { return *Canvas_; }
  std::vector<std::uint8_t> Finish() override {
    Canvas_.reset();  // freeing the canvas completes the recording
    return Metafile_.Data();
  }

 private:
  TMetafile Metafile_;
  // Declared last so that it is destroyed first: its destructor stores the recording in Metafile_,
  // even when Finish was not called.
  std::optional<TMetafileCanvas> Canvas_;
};

// Draws nothing; text is measured by the device context itself.
class TMeasuringContext final : public TDeviceContext {
 protected:
  void DoLine(TPoint, TPoint) override {}
  void DoRectangle(const TRect&) override {}
  void DoEllipse(const TRect&) override {}
  void DoPolygon(std::span<const TPoint>) override {}
  void DoFillRect(const TRect&) override {}
  void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}
  void PushClip(const TRect&) override {}
  void PopClip() override {}
};

}  // namespace

std::unique_ptr<TPictureSurface> TPictureSurface::Create(TPictureFormat Format, std::int32_t Width,
                                                         std::int32_t Height, double Scale,
                                                         TVectorDocument Document,
                                                         const TMetafileOptions& Metafile) {
  switch (Format) {
    case pfPng:
      return std::make_unique<TRasterPicture>(Width, Height);
    case pfSmoothPng:
      return std::make_unique<TVectorPicture>(vfImage, Width, Height, Scale, std::move(Document));
    // SVG and PDF get a fixed scale of 1.0, so the caller's Scale has no effect on them.
    case pfSvg:
      return std::make_unique<TVectorPicture>(vfSvg, Width, Height, 1.0, std::move(Document));
    case pfPdf:
      return std::make_unique<TVectorPicture>(vfPdf, Width, Height, 1.0, std::move(Document));
    case pfEmf:
      return std::make_unique<TMetafilePicture>(Width, Height, Metafile);
  }
  // Reached only by a value that is no enumerator, such as 5 cast to TPictureFormat.
  throw EInvalidOperation("Unknown picture format");
}

std::int64_t TPictureSurface::ImageSide(std::int32_t Side, double Scale) {
  return TVectorSurface::ImageSide(Side, Scale);
}

TPictureSurface::~TPictureSurface() = default;

TMeasuringCanvas::TMeasuringCanvas() : Context_(std::make_unique<TMeasuringContext>()) {}

// Members are destroyed before the base class, so by the time the TCanvas destructor runs Context_
// is already gone; the release has to happen in this body.
TMeasuringCanvas::~TMeasuringCanvas() {
  // The canvas lets go of its objects while the context still exists.
  FreeHandle();
}

// Lends the context to the canvas; Context_ keeps the ownership.
TDeviceContext* TMeasuringCanvas::CreateHandle() {
  return Context_.get();
}
