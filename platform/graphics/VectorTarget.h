#pragma once
/// @file
/// What the vector painter draws, as values apart from any canvas: paths, the paint that fills
/// or strokes them, clips, text runs and named groups, handed to a target that renders them
/// (Cairo for PDF and images, our own writer for SVG).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

/// A path in user units (one logical pixel each): straight pieces, axis-aligned rectangles and
/// ellipses, each of the last two a closed figure of its own.
class TVectorPath {
 public:
  /// What an element of the path does.
  enum TOp : std::uint8_t {
    opMove,     ///< starts a new figure at (X, Y)
    opLine,     ///< a straight line to (X, Y)
    opClose,    ///< closes the figure
    opRect,     ///< a rectangle at (X, Y); the next element (opSize) holds its width and height
    opEllipse,  ///< an ellipse centred at (X, Y); the next element (opSize) holds its radii
    opSize,     ///< the size of the rectangle or ellipse before it
  };
  /// One element: what it does and the point (or size) it does it with.
  struct TElement {
    TOp Op;    ///< what the element does
    double X;  ///< its x, width or x radius
    double Y;  ///< its y, height or y radius
  };

  /// Appends an element: a new figure, a line, the figure closed, a rectangle of w x h at
  /// (x, y), an ellipse of radii rx and ry about (cx, cy).
  ///@{
  void MoveTo(double x, double y) { Elements_.push_back({opMove, x, y}); }
  void LineTo(double x, double y) { Elements_.push_back({opLine, x, y}); }
  void Close() { Elements_.push_back({opClose, 0, 0}); }
  void Rect(double x, double y, double w, double h) {
    Elements_.push_back({opRect, x, y});
    Elements_.push_back({opSize, w, h});
  }
  void Ellipse(double cx, double cy, double rx, double ry) {
    Elements_.push_back({opEllipse, cx, cy});
    Elements_.push_back({opSize, rx, ry});
  }
  ///@}
  /// Removes every element (the memory is kept for the next path).
  void Clear() { Elements_.clear(); }
  /// Whether the path has no element.
  bool Empty() const { return Elements_.empty(); }
  /// The elements in order.
  const std::vector<TElement>& Elements() const { return Elements_; }

 private:
  std::vector<TElement> Elements_;
};

/// How a path is filled: a colour, or a pattern repeated from the origin of user space.
struct TVectorFill {
  TColor Color = clBlack;  ///< the colour, unless Pattern is set
  /// While set (and valid: Width x Height pixels), the fill is this pattern, not Color.
  std::shared_ptr<const TBrushPattern> Pattern;
  bool EvenOdd = false;  ///< the even-odd rule instead of non-zero winding
};

/// How a path is stroked: butt caps, miter joins (limit 10), a width and an optional
/// on-off dash rhythm that starts at the path's beginning.
struct TVectorStroke {
  TColor Color = clBlack;  ///< the line's colour
  double Width = 1;        ///< its width in user units
  double DashOn = 0;       ///< the length of each dash; 0: a solid line
  double DashOff = 0;      ///< the gap after each dash
  double DotOn = 0;        ///< a dot after each gap (dash-dot lines); 0: none
  double DotOff = 0;       ///< the gap after each dot
};

/// A text run: the top-left corner of its cell at (X, Y), turned about it by the font's
/// escapement; with Opaque the cell (MeasureText's extent) is filled in Background first.
struct TVectorText {
  std::int32_t X = 0;              ///< the cell's left edge
  std::int32_t Y = 0;              ///< the cell's top edge
  std::string_view Utf8;           ///< the text, valid UTF-8
  const TLogFont* Font = nullptr;  ///< the font, never null
  TColor Color = clBlack;          ///< the text's colour
  bool Opaque = false;             ///< whether the cell is filled first
  TColor Background = clWhite;     ///< the cell's colour when Opaque
};

/// Where the painter's shapes go. Calls come in paint order; clips and groups nest.
class TVectorTarget {
 public:
  virtual ~TVectorTarget() = default;
  /// Fills the path's inside, strokes its outline, draws a text run.
  ///@{
  virtual void Fill(const TVectorPath& path, const TVectorFill& fill) = 0;
  virtual void Stroke(const TVectorPath& path, const TVectorStroke& stroke) = 0;
  virtual void Text(const TVectorText& text) = 0;
  ///@}
  /// Output until the matching PopClip is limited to the rectangle as well.
  ///@{
  virtual void PushClip(double x, double y, double w, double h) = 0;
  virtual void PopClip() = 0;
  ///@}
  /// A named part of the drawing (a chart's series), for formats that keep structure.
  ///@{
  virtual void BeginGroup(std::string_view /*name*/) {}
  virtual void EndGroup() {}
  ///@}
  /// False once the target failed (out of memory, a size it cannot hold, a write error).
  virtual bool Ok() const = 0;
};
