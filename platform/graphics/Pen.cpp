/*
 * Setters that store a new pen attribute before they notify, so that a handler reads the new
 * value.
 */
#include "platform/graphics/Pen.h"

void TPen::SetColor(TColor color) {
  if (Data_.Color == color) return;
  Data_.Color = color;
  Changed();
}

void TPen::SetWidth(std::int32_t width) {
  if (Data_.Width == width) return;
  Data_.Width = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (Data_.Style == style) return;
  Data_.Style = style;
  Changed();
}

void TPen::Assign(const TPen& other) {
  if (Data_ == other.Data_) return;
  // All attributes are replaced before the single notification.
  Data_ = other.Data_;
  Changed();
}
