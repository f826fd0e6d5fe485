#pragma once

#include <memory>

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

class TBitmap;

// Fill of shapes and text backgrounds. A new brush is solid white without bitmap. While a
// bitmap is set the brush paints it, repeated from the canvas origin, whatever its style and
// colour. The brush refers to the bitmap (it does not own it) and takes a snapshot of its
// pixels when the bitmap is set.
class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return Data_.Color; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return Data_.Style; }
  void SetStyle(TBrushStyle style);
  TBitmap* Bitmap() const { return Bitmap_; }
  void SetBitmap(TBitmap* bitmap);
  void Assign(const TBrush& other);
  const TLogBrush& LogBrush() const { return Data_; }

 private:
  TLogBrush Data_;
  TBitmap* Bitmap_ = nullptr;
};
