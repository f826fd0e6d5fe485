#pragma once
/// @file
/// The pieces of SVG markup the SVG writer (SvgWriter.h) builds its elements from: numbers,
/// colours, escaped text, and real text as `<text>` elements that place every cluster where
/// the shared text layout (TextLayout.h) measured it, so that the text can be searched, copied
/// and read aloud.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

/// A number with at most `decimals` decimals, locale-independent, without trailing zeros
/// (non-finite values as 0, magnitudes held to 10^15).
void AppendSvgNumber(std::string& out, double v, int decimals = 2);
/// The colour as `#RRGGBB`, or `#RGB` where that says the same.
void AppendSvgColor(std::string& out, TColor color);
/// Valid UTF-8 escaped for XML content or a quoted attribute; line feeds and tabs are kept,
/// characters XML cannot hold (other controls, U+FFFE, U+FFFF) are left out.
void AppendSvgText(std::string& out, std::string_view validUtf8);
/// A text as a document's title, description or names keep it (they are read, not drawn): the
/// text as valid UTF-8, or when longer than 4096 bytes, its first characters within them and
/// an ellipsis, so that a chart given a huge caption still gives a file of the usual size.
std::string ReaderText(std::string_view utf8);
/// The CSS font-family list for a family: the family quoted, then the families it stands for,
/// escaped for a quoted attribute.
std::string SvgFontFamilies(std::string_view family);

/// The font a text element inherits: what it need not say.
struct TSvgTextDefaults {
  std::string_view Family;  ///< as TTextPlacement names it
  double Size = 0;          ///< em size in pixels
};

/// The `<text>` element of a run with its cell's top-left corner at (x, y), turned by the
/// font's escapement, on a page of width x height pixels: characters wholly off the page are
/// left out (a caption of 10^5 characters keeps the few that show); nothing is appended when
/// none is left. Whitespace is kept as it stands (`xml:space="preserve"` on the element or an
/// ancestor); the family and size are left out where they are those inherited.
void AppendSvgTextElement(std::string& out, std::int32_t x, std::int32_t y,
                          std::string_view validUtf8, const TLogFont& font, TColor color,
                          std::int32_t width, std::int32_t height,
                          const TSvgTextDefaults& inherited = {});
