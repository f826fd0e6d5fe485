#include "platform/graphics/Brush.h"

#include "platform/graphics/Bitmap.h"

void TBrush::SetColor(TColor color) {
  if (Data_.Color == color) return;
  Data_.Color = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (Data_.Style == style) return;
  Data_.Style = style;
  Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  // The snapshot is taken now: later changes of the bitmap's pixels do not reach the brush
  // until the bitmap is set again. An empty bitmap paints like no bitmap.
  std::shared_ptr<const TBrushPattern> pattern = bitmap != nullptr ? bitmap->Pattern() : nullptr;
  const bool samePattern =
      pattern == Data_.Pattern || (pattern && Data_.Pattern && *pattern == *Data_.Pattern);
  if (bitmap == Bitmap_ && samePattern) return;
  Bitmap_ = bitmap;
  Data_.Pattern = std::move(pattern);
  Changed();
}

void TBrush::Assign(const TBrush& other) {
  if (Bitmap_ == other.Bitmap_ && Data_ == other.Data_) return;
  Bitmap_ = other.Bitmap_;
  Data_ = other.Data_;
  Changed();
}
