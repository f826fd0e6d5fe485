#pragma once
/// @file

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

/// Colour, width and style of lines and outlines. A new pen is black, solid, width 1.
class TPen : public TGraphicsObject {
 public:
  /// The line colour; clBlack by default.
  ///@{
  TColor Color() const { return Data_.Color; }
  void SetColor(TColor color);
  ///@}
  /// The width in pixels, 1 by default; a wide line is centred on its path.
  ///@{
  std::int32_t Width() const { return Data_.Width; }
  void SetWidth(std::int32_t width);
  ///@}
  /// psSolid (the default), psDash, psDot, psDashDot or psClear (no line).
  ///@{
  TPenStyle Style() const { return Data_.Style; }
  void SetStyle(TPenStyle style);
  ///@}
  /// Copies colour, width and style; notifies once when something changed.
  void Assign(const TPen& other);
  /// The logical pen a device context creates from this pen.
  const TLogPen& LogPen() const { return Data_; }

 private:
  TLogPen Data_;
};
