#pragma once
/// @file
/// The font: face, size, style and colour of text.

#include <cstdint>
#include <string>

#include "platform/graphics/GdiObject.h"
#include "platform/graphics/GraphicsObject.h"

/// Font styles, combined in TFontStyles.
enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
/// A set of font styles; empty for regular text.
using TFontStyles = TSet<TFontStyle>;

/// The resolution at which point sizes become pixels: 96 pixels per inch.
constexpr std::int32_t ScreenPixelsPerInch = 96;

/// A text font. A new font is "Arial", 8 points (Height -11), regular, clWindowText. Size is in
/// points and Height in pixels at 96 pixels per inch (negative: the character height without
/// internal leading); setting one sets the other. The change notification fires once per
/// Assign or setter call that really changes an attribute.
class TFont : public TGraphicsObject {
 public:
  /// Copies every attribute of other; notifies once when something changed.
  void Assign(const TFont& other);
  /// The face name; "Arial" by default (drawn with an Arial-metric font).
  ///@{
  const std::string& Name() const { return Name_; }
  void SetName(const std::string& name);
  ///@}
  /// The size in points, 8 by default; sets Height to -(points x 96 / 72), rounded.
  ///@{
  std::int32_t Size() const;
  void SetSize(std::int32_t points);
  ///@}
  /// The height in pixels, -11 by default (negative: the character height without internal
  /// leading).
  ///@{
  std::int32_t Height() const { return Height_; }
  void SetHeight(std::int32_t pixels);
  ///@}
  /// Bold, italic, underline and strike-out; regular by default.
  ///@{
  TFontStyles Style() const { return Style_; }
  void SetStyle(TFontStyles style);
  ///@}
  /// The text colour; clWindowText (black) by default.
  ///@{
  TColor Color() const { return Color_; }
  void SetColor(TColor color);
  ///@}
  /// The character set, kept for the metafile; 1 (the default set) by default.
  ///@{
  std::uint8_t Charset() const { return Charset_; }
  void SetCharset(std::uint8_t charset);
  ///@}
  /// The logical font this font selects (no escapement).
  TLogFont LogFont() const;

 private:
  std::string Name_ = "Arial";
  std::int32_t Height_ = -11;
  TFontStyles Style_;
  TColor Color_ = clWindowText;
  std::uint8_t Charset_ = 1;
};
