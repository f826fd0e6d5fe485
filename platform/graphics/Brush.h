#pragma once
/// @file
/// The brush: how shapes are filled.

#include <memory>

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

class TBitmap;

/// Fill of shapes and text backgrounds. A new brush is solid white without bitmap. While a
/// bitmap is set the brush paints it, repeated from the canvas origin, whatever its style and
/// colour. The brush refers to the bitmap (it does not own it) and takes a snapshot of its
/// pixels when the bitmap is set.
class TBrush : public TGraphicsObject {
 public:
  /// The fill colour; clWhite by default.
  ///@{
  TColor Color() const { return Data_.Color; }
  void SetColor(TColor color);
  ///@}
  /// bsSolid fills (and paints the colour behind text), bsClear leaves the inside and the text
  /// background alone; bsSolid by default.
  ///@{
  TBrushStyle Style() const { return Data_.Style; }
  void SetStyle(TBrushStyle style);
  ///@}
  /// The pattern bitmap, or nullptr (the default) for plain style-and-colour fills.
  ///@{
  TBitmap* Bitmap() const { return Bitmap_; }
  void SetBitmap(TBitmap* bitmap);
  ///@}
  /// Copies colour, style and bitmap; notifies once when something changed.
  void Assign(const TBrush& other);
  /// The logical brush a device context creates from this brush.
  const TLogBrush& LogBrush() const { return Data_; }

 private:
  TLogBrush Data_;
  TBitmap* Bitmap_ = nullptr;
};
