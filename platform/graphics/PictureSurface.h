#pragma once
/// @file
/// What a picture file is drawn on, chosen by its format: a canvas to draw on and, when the
/// drawing is done, the file's bytes. Lets a program write pictures without naming the
/// surface behind each format; and a canvas that only measures text.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileOptions.h"
#include "platform/graphics/VectorSurface.h"

/// The picture files a TPictureSurface makes.
enum TPictureFormat : std::uint8_t {
  pfPng = 0,        ///< PNG of the pixel-exact raster, as a window shows it
  pfSmoothPng = 1,  ///< PNG drawn anti-aliased at a scale
  pfSvg = 2,        ///< an SVG document, one user unit per pixel
  pfPdf = 3,        ///< a one-page PDF at 96 pixels per inch
  pfEmf = 4,        ///< an enhanced metafile
};

/// A picture of Width x Height pixels being drawn: draw on Canvas, then Finish.
class TPictureSurface {
 public:
  /// A new picture, white where nothing is drawn (a metafile: empty). Scale, the image pixels
  /// per pixel, counts for pfSmoothPng only; Document (its title, description, line
  /// simplification and a sink for its bytes) for pfSvg, pfPdf and pfSmoothPng only; Metafile
  /// for pfEmf only.
  static std::unique_ptr<TPictureSurface> Create(
      TPictureFormat Format, std::int32_t Width, std::int32_t Height, double Scale = 1.0,
      TVectorDocument Document = {}, const TMetafileOptions& Metafile = TMetafileOptions());
  /// The image pixels along a side of Side pixels at Scale for pfSmoothPng: the product
  /// rounded up, before the image is held to MaxSurfaceSide.
  static std::int64_t ImageSide(std::int32_t Side, double Scale);

  virtual ~TPictureSurface();
  TPictureSurface(const TPictureSurface&) = delete;
  TPictureSurface& operator=(const TPictureSurface&) = delete;

  /// The canvas that draws on the picture, until Finish.
  virtual TCanvas& Canvas() = 0;
  /// Completes the picture and returns its file bytes; the canvas is gone afterwards. Raises
  /// EFCreateError when the picture cannot be encoded (out of memory).
  virtual std::vector<std::uint8_t> Finish() = 0;

 protected:
  TPictureSurface() = default;
};

/// A canvas that measures text as every surface measures it (the shared text layout) and
/// draws nothing: for laying a picture out before, or apart from, drawing it.
class TMeasuringCanvas : public TCanvas {
 public:
  TMeasuringCanvas();
  ~TMeasuringCanvas() override;

 protected:
  TDeviceContext* CreateHandle() override;

 private:
  std::unique_ptr<TDeviceContext> Context_;
};
