#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = TSet<TFontStyle>;

constexpr std::int32_t ScreenPixelsPerInch = 96;

// A text font. A new font is "Arial", 8 points (Height -11), regular, clWindowText. Size is in
// points and Height in pixels at 96 pixels per inch (negative: the character height without
// internal leading); setting one sets the other. The change notification fires once per
// Assign or setter call that really changes an attribute.
class TFont : public TGraphicsObject {
 public:
  void Assign(const TFont& other);
  const std::string& Name() const { return Name_; }
  void SetName(const std::string& name);
  std::int32_t Size() const;
  void SetSize(std::int32_t points);
  std::int32_t Height() const { return Height_; }
  void SetHeight(std::int32_t pixels);
  TFontStyles Style() const { return Style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return Color_; }
  void SetColor(TColor color);
  std::uint8_t Charset() const { return Charset_; }
  void SetCharset(std::uint8_t charset);
  // The logical font this font selects (no escapement).
  TLogFont LogFont() const;

 private:
  std::string Name_ = "Arial";
  std::int32_t Height_ = -11;
  TFontStyles Style_;
  TColor Color_ = clWindowText;
  std::uint8_t Charset_ = 1;
};
