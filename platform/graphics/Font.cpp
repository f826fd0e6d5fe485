#include "platform/graphics/Font.h"

#include "platform/base/PixelMath.h"

using namespace plume::gdi;  // the Windows-style calls and constants

// Points and pixels convert at 96 pixels per inch, rounded to the nearest integer with ties to
// even, the library's rounding rule. Whole points never give a tie in pixels; a height of
// 4k + 2 pixels does give one in points: -6 pixels is 4.5 points, so Size is 4 (Windows'
// MulDiv rounds ties away from zero and would give 5).
namespace {

std::int32_t PointsToHeight(std::int32_t points) {
  return RoundToInt(-(static_cast<long double>(points) * ScreenPixelsPerInch / 72.0L));
}

std::int32_t HeightToPoints(std::int32_t height) {
  return RoundToInt(-(static_cast<long double>(height) * 72.0L / ScreenPixelsPerInch));
}

}  // namespace

void TFont::Assign(const TFont& other) {
  if (this == &other) return;
  const bool differs = Name_ != other.Name_ || Height_ != other.Height_ || Style_ != other.Style_ ||
                       Color_ != other.Color_ || Charset_ != other.Charset_;
  if (!differs) return;
  Name_ = other.Name_;
  Height_ = other.Height_;
  Style_ = other.Style_;
  Color_ = other.Color_;
  Charset_ = other.Charset_;
  Changed();
}

void TFont::SetName(const std::string& name) {
  if (Name_ == name) return;
  Name_ = name;
  Changed();
}

std::int32_t TFont::Size() const {
  return HeightToPoints(Height_);
}

void TFont::SetSize(std::int32_t points) {
  SetHeight(PointsToHeight(points));
}

void TFont::SetHeight(std::int32_t pixels) {
  if (Height_ == pixels) return;
  Height_ = pixels;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (Style_ == style) return;
  Style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (Color_ == color) return;
  Color_ = color;
  Changed();
}

void TFont::SetCharset(std::uint8_t charset) {
  if (Charset_ == charset) return;
  Charset_ = charset;
  Changed();
}

TLogFont TFont::LogFont() const {
  TLogFont font;
  font.Height = Height_;
  font.Weight = Style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  font.Italic = Style_.Contains(fsItalic);
  font.Underline = Style_.Contains(fsUnderline);
  font.StrikeOut = Style_.Contains(fsStrikeOut);
  font.CharSet = Charset_;
  font.FaceName = Name_;
  return font;
}
