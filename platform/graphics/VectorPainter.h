#pragma once
/// @file

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObject.h"
#include "platform/graphics/PolylineSimplifier.h"
#include "platform/graphics/VectorTarget.h"

class TVectorTarget;
struct TVectorFill;

/// The drawing primitives of a device context as vector shapes handed to a target
/// (VectorTarget.h), with the geometry of the raster surface (RasterSurface.h): one logical pixel
/// is one user unit, and a shape covers the area of the pixels the raster surface sets. Lines run
/// through the pixel centres so that a width-1 line is one thin line at any zoom; pens keep their
/// width and their dotted and dashed rhythm (gaps left untouched); consecutive solid lines in one
/// pen become one joined path, simplified within a tolerance when asked (PolylineSimplifier.h);
/// hatch and bitmap brushes are repeating pattern fills, anchored at the origin like the
/// raster's; clipping is by rectangles. Text goes to the target as runs that it lays out
/// through the shared text layout (TextLayout.h). Rectangles come normalised, text as valid
/// UTF-8, as TDeviceContext hands them to its surfaces.
class TVectorPainter {
 public:
  /// Draws on the target, which must outlive the painter. A positive simplifyTolerance (in
  /// user units) lets joined solid lines drop vertices that move the line by less than it.
  explicit TVectorPainter(TVectorTarget& target, double simplifyTolerance = 0);
  ~TVectorPainter();
  TVectorPainter(const TVectorPainter&) = delete;
  TVectorPainter& operator=(const TVectorPainter&) = delete;

  /// The primitives of TDeviceContext (see there) with the pen and brush given: a line without its
  /// end point, a rectangle and an ellipse outlined and filled, a polygon (even-odd rule), a fill.
  ///@{
  void Line(TPoint from, TPoint to, const TLogPen& pen);
  /// A polyline through exact points (TDeviceContext::PolylineF): the path the raster's line
  /// of the rounded points approximates, one joined path without its end point, simplified
  /// within the tolerance when one is set.
  void PolylineF(std::span<const TPointF> points, const TLogPen& pen);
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
  /// A named part of the drawing (a chart's series), for targets that keep structure.
  ///@{
  void BeginGroup(std::string_view name);
  void EndGroup();
  ///@}
  /// Strokes the lines still gathered into one path; every other call does so first.
  void Flush();
  /// False once the context failed (out of memory, a size the target cannot hold).
  bool Ok() const;

 private:
  /// Fills the path with the brush; false (nothing drawn) for a bsClear brush.
  bool FillWithBrush(const TLogBrush& brush);
  void StrokeLines(const std::vector<TPoint>& points, const TLogPen& pen);

  TVectorTarget& Target_;
  std::int32_t ClipDepth_ = 0;
  /// The path being built; kept to reuse its memory.
  TVectorPath Path_;
  /// Solid lines drawn one after another, each starting where the last one ended.
  std::vector<TPoint> Lines_;
  TLogPen LinesPen_;
  TPoint LastLineEnd_;  ///< where the last simplified line ended
  /// Set while lines are simplified: the vertices of Lines_ go through it.
  std::unique_ptr<TPolylineSimplifier> Simplifier_;
  double SimplifyTolerance_ = 0;
};
