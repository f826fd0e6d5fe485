#pragma once
/// @file

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

/// Cairo's types, declared here so that the header needs no Cairo header.
///@{
typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;
///@}
class TSvgText;

/// The drawing primitives of a device context as Cairo paths on a context owned by the caller,
/// with the geometry of the raster surface (RasterSurface.h): one logical pixel is one user
/// unit, and a shape covers the area of the pixels the raster surface sets. Lines run through
/// the pixel centres so that a width-1 line is one thin line at any zoom; pens keep their width
/// and their dotted and dashed rhythm (gaps left untouched); consecutive solid lines in one pen
/// become one joined path; hatch and bitmap brushes are repeating pattern fills made of
/// rectangles, anchored at the origin like the raster's; clipping is by paths. Text goes
/// through the shared text layout (TextLayout.h). Rectangles come normalised, text as valid
/// UTF-8, as TDeviceContext hands them to its surfaces. Given a TSvgText, text is recorded
/// there and only its marker is drawn (SvgText.h).
class TVectorPainter {
 public:
  /// Draws on cr in its current user space; restores cr's state when destroyed. svgText, when
  /// given, must outlive the painter.
  explicit TVectorPainter(cairo_t* cr, TSvgText* svgText = nullptr);
  ~TVectorPainter();
  TVectorPainter(const TVectorPainter&) = delete;
  TVectorPainter& operator=(const TVectorPainter&) = delete;

  /// The primitives of TDeviceContext (see there) with the pen and brush given: a line without its
  /// end point, a rectangle and an ellipse outlined and filled, a polygon (even-odd rule), a fill.
  ///@{
  void Line(TPoint from, TPoint to, const TLogPen& pen);
  void Rectangle(const TRect& r, const TLogPen& pen, const TLogBrush& brush);
  void Ellipse(const TRect& r, const TLogPen& pen, const TLogBrush& brush);
  void Polygon(std::span<const TPoint> points, const TLogPen& pen, const TLogBrush& brush);
  void FillRect(const TRect& r, const TLogBrush& brush);
  ///@}
  /// Turned by the font's escapement; with OPAQUE the cell is filled in bkColor first.
  void TextOut(std::int32_t x, std::int32_t y, std::string_view validUtf8, const TLogFont& font,
               TColor textColor, int bkMode, TColor bkColor);
  /// Limits the output to r (within an outer clip) until the matching PopClip.
  ///@{
  void PushClip(const TRect& r);
  void PopClip();
  ///@}
  /// Strokes the lines still gathered into one path; every other call does so first.
  void Flush();
  /// False once the context failed (out of memory, a size the target cannot hold).
  bool Ok() const;

 private:
  void SetPen(const TLogPen& pen, double stepLength);
  /// Fills the current path with the brush (keeps the path); false for a bsClear brush.
  bool FillWithBrush(const TLogBrush& brush);
  cairo_pattern_t* PatternFor(const TLogBrush& brush);
  void StrokeLines(const std::vector<TPoint>& points, const TLogPen& pen);

  cairo_t* Cr_;
  TSvgText* SvgText_;
  std::int32_t ClipDepth_ = 0;
  /// Solid lines drawn one after another, each starting where the last one ended.
  std::vector<TPoint> Lines_;
  TLogPen LinesPen_;
  /// The repeating fill made for each brush pattern used so far.
  struct TTile {
    std::shared_ptr<const TBrushPattern> Key;
    cairo_pattern_t* Pattern;
  };
  std::vector<TTile> Tiles_;
};
