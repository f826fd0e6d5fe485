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
  enum TOp : std::uint8_t {
    opMove,     ///< starts a new figure at (X, Y)
    opLine,     ///< a straight line to (X, Y)
    opClose,    ///< closes the figure
    opRect,     ///< a rectangle at (X, Y); the next element (opSize) holds its width and height
    opEllipse,  ///< an ellipse centred at (X, Y); the next element (opSize) holds its radii
    opSize,     ///< the size of the rectangle or ellipse before it
  };
  struct TElement {
    TOp Op;
    double X, Y;
  };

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
  void Clear() { Elements_.clear(); }
  bool Empty() const { return Elements_.empty(); }
  const std::vector<TElement>& Elements() const { return Elements_; }

 private:
  std::vector<TElement> Elements_;
};

/// How a path is filled: a colour, or a pattern repeated from the origin of user space.
struct TVectorFill {
  TColor Color = clBlack;
  /// While set (and valid: Width x Height pixels), the fill is this pattern, not Color.
  std::shared_ptr<const TBrushPattern> Pattern;
  bool EvenOdd = false;  ///< the even-odd rule instead of non-zero winding
};

/// How a path is stroked: butt caps, miter joins (limit 10), a width and an optional
/// on-off dash rhythm that starts at the path's beginning.
struct TVectorStroke {
  TColor Color = clBlack;
  double Width = 1;
  double DashOn = 0;  ///< 0: a solid line
  double DashOff = 0;
};

/// A text run: the top-left corner of its cell at (X, Y), turned about it by the font's
/// escapement; with Opaque the cell (MeasureText's extent) is filled in Background first.
struct TVectorText {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::string_view Utf8;  ///< valid UTF-8
  const TLogFont* Font = nullptr;
  TColor Color = clBlack;
  bool Opaque = false;
  TColor Background = clWhite;
};

/// Where the painter's shapes go. Calls come in paint order; clips and groups nest.
class TVectorTarget {
 public:
  virtual ~TVectorTarget() = default;
  virtual void Fill(const TVectorPath& path, const TVectorFill& fill) = 0;
  virtual void Stroke(const TVectorPath& path, const TVectorStroke& stroke) = 0;
  virtual void Text(const TVectorText& text) = 0;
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
