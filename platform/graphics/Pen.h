#pragma once

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

// Colour, width and style of lines and outlines. A new pen is black, solid, width 1.
class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return Data_.Color; }
  void SetColor(TColor color);
  std::int32_t Width() const { return Data_.Width; }
  void SetWidth(std::int32_t width);
  TPenStyle Style() const { return Data_.Style; }
  void SetStyle(TPenStyle style);
  void Assign(const TPen& other);
  const TLogPen& LogPen() const { return Data_; }

 private:
  TLogPen Data_;
};
