#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/DeviceContext.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

// What a vector surface produces.
enum TVectorFormat : std::uint8_t {
  vfSvg = 0,    // an SVG document, one user unit (px) per logical pixel
  vfPdf = 1,    // a one-page PDF at 96 logical pixels per inch (800 x 600 px -> 600 x 450 pt)
  vfImage = 2,  // an anti-aliased ARGB image of scale x the logical size, encoded as PNG
};

// A device context that draws with Cairo's paths on a vector or image surface, with the
// geometry of the raster surface (RasterSurface.h): one logical pixel is one user unit, and a
// shape covers the area of the pixels the raster surface sets. Lines run through the pixel
// centres so that a width-1 line is one thin line at any zoom; pens keep their width and their
// dotted and dashed rhythm (gaps left untouched); hatch and bitmap brushes are repeating
// pattern fills made of rectangles, anchored at the origin like the raster's; clipping is by
// paths. Text goes through the shared text layout (TextLayout.h) and stays text where the
// format keeps it (PDF: searchable, copyable).
class TVectorSurface : public TDeviceContext {
 public:
  // A new document of width x height logical pixels; the image is opaque white when created.
  // Sizes below 1 count as 1. A scale (image only) outside 0.25 .. 8 is brought into it.
  TVectorSurface(TVectorFormat format, std::int32_t width, std::int32_t height, double scale = 1.0);
  // Draws on a Cairo context owned by the caller, in its user space (a window's context at
  // its device scale); Finish then returns no bytes.
  explicit TVectorSurface(cairo_t* cr);
  ~TVectorSurface() override;

  TVectorFormat Format() const { return Format_; }
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  // Completes the document and returns its file bytes (PNG bytes for the image); later
  // drawing does nothing. Raises EFCreateError with Cairo's reason when the surface failed
  // (out of memory, a size the format cannot hold).
  std::vector<std::uint8_t> Finish();

 protected:
  void DoLine(TPoint from, TPoint to) override;
  void DoRectangle(const TRect& r) override;
  void DoEllipse(const TRect& r) override;
  void DoPolygon(std::span<const TPoint> points) override;
  void DoFillRect(const TRect& r) override;
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8) override;
  void PushClip(const TRect& r) override;
  void PopClip() override;

 private:
  bool Drawable() const;
  // Sets the pen's colour, width, caps, joins and dash for a path along steps of this length.
  void SetPen(const TLogPen& pen, double stepLength);
  // Strokes the solid lines gathered so far.
  void FlushLines();
  void StrokeLines(const std::vector<TPoint>& points, const TLogPen& pen);
  // Fills the current path with the brush (keeps the path); false for a bsClear brush.
  bool FillWithBrush();
  cairo_pattern_t* PatternFor(const TLogBrush& brush);

  TVectorFormat Format_ = vfSvg;
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  bool Finished_ = false;
  bool OwnsContext_ = true;
  std::vector<std::uint8_t> Bytes_;
  cairo_surface_t* Surface_ = nullptr;
  cairo_t* Cr_ = nullptr;
  std::int32_t ClipDepth_ = 0;
  // Solid lines drawn one after another, each starting where the last one ended.
  std::vector<TPoint> Lines_;
  TLogPen LinesPen_;
  // The pattern of the last patterned brush, rebuilt only when the brush's pattern changes.
  std::shared_ptr<const TBrushPattern> PatternKey_;
  cairo_pattern_t* Pattern_ = nullptr;
};
