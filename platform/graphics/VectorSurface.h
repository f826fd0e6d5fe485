#pragma once
/// @file

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/PolylineSimplifier.h"
#include "platform/graphics/SvgWriter.h"

/// Cairo's types, declared here so that the header needs no Cairo header.
///@{
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
///@}
class TVectorPainter;
class TCairoTarget;

/// What a vector surface produces.
enum TVectorFormat : std::uint8_t {
  vfSvg = 0,    ///< an SVG document, one user unit (px) per logical pixel
  vfPdf = 1,    ///< a one-page PDF at 96 logical pixels per inch (800 x 600 px -> 600 x 450 pt)
  vfImage = 2,  ///< an anti-aliased ARGB image of scale x the logical size, encoded as PNG
};

/// What a document says about itself and where it goes.
struct TVectorDocument {
  /// The document's title and description: SVG `<title>` and `<desc>`, the PDF's Title and
  /// Subject. Empty: left out.
  ///@{
  std::string Title;
  std::string Description;
  ///@}
  /// SVG and PDF: joined solid lines leave out vertices that move the line by at most this many
  /// logical pixels (PolylineSimplifier.h), so that dense data gives a small file drawn the
  /// same; 0 keeps every vertex. Images keep every vertex whatever it says.
  double SimplifyTolerance = DefaultSimplifyTolerance;
  /// Set: the bytes are handed to it as they are made (SVG while drawing, PDF as Cairo writes
  /// them, the PNG at the end) and Finish returns none. Unset: Finish returns them all.
  TByteSink Sink;
};

/// A device context that draws a new SVG, PDF or image document through TVectorPainter: the
/// raster surface's geometry (RasterSurface.h), vector paths, crisp repeating hatch patterns
/// and text through the shared text layout, kept as text where the format allows (PDF:
/// searchable, copyable; SVG: `<text>` elements). SVG is written by our own writer
/// (SvgWriter.h) as the drawing goes; PDF and images are drawn by Cairo.
class TVectorSurface : public TDeviceContext {
 public:
  /// A new document of width x height logical pixels; the image is opaque white when created.
  /// Sizes below 1 count as 1. A scale (image only) outside 0.25 .. 8 is brought into it.
  TVectorSurface(TVectorFormat format, std::int32_t width, std::int32_t height, double scale = 1.0,
                 TVectorDocument document = {});
  ~TVectorSurface() override;

  /// The image's pixels (vfImage) along a side of `side` logical pixels at `scale`: the
  /// product rounded up, before the image is held to MaxSurfaceSide.
  static std::int64_t ImageSide(std::int32_t side, double scale);

  /// The document's format and its size in logical pixels.
  ///@{
  TVectorFormat Format() const { return Format_; }
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  ///@}
  /// Completes the document and returns its file bytes (PNG bytes for the image; none when
  /// they went to a sink); later drawing does nothing. Raises EFCreateError with the reason
  /// when the document failed (out of memory, a size the format cannot hold, the sink refused
  /// the bytes).
  std::vector<std::uint8_t> Finish();

  /// Curves keep their exact points in every format.
  bool KeepsSubpixel() const override { return true; }

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoPolylineF(std::span<const TPointF> points) override;
  void DoRectangle(const TRect& r) override;
  void DoEllipse(const TRect& r) override;
  void DoPolygon(std::span<const TPoint> points) override;
  void DoFillRect(const TRect& r) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;
  void DoBeginGroup(std::string_view name) override;
  void DoEndGroup() override;

 private:
  /// Hands bytes to the sink, or keeps them for Finish; false once the sink refused some.
  bool Keep(std::string_view bytes);

  TVectorFormat Format_ = vfSvg;
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  bool Finished_ = false;
  TByteSink Sink_;
  bool SinkFailed_ = false;
  std::vector<std::uint8_t> Bytes_;
  cairo_surface_t* Surface_ = nullptr;  ///< PDF and image
  cairo_t* Cr_ = nullptr;
  std::unique_ptr<TSvgWriter> Svg_;          ///< SVG
  std::unique_ptr<TCairoTarget> Cairo_;      ///< PDF and image
  std::unique_ptr<TVectorPainter> Painter_;  ///< nullptr once finished
};
