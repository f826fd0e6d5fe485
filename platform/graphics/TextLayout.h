#pragma once
/// @file
/// Text measurement shared by every surface, so that what is measured is exactly what is
/// drawn: Pango lays out the text with hinting of metrics turned off, independent of the
/// surface's resolution. Font descriptions are cached per logical font.
///
/// Threads: every function may be called from any thread. Each thread has a Pango font map,
/// context and font cache of its own (made on its first call, freed when it ends), so threads
/// never wait for each other here and nothing in the cache is shared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

/// Cairo's drawing context, declared here so that the header needs no Cairo header.
typedef struct _cairo cairo_t;

/// Vertical metrics of a font in pixels.
struct TTextMetrics {
  std::int32_t Ascent = 0;   ///< from the top of the cell to the baseline
  std::int32_t Descent = 0;  ///< from the baseline to the bottom of the cell
  std::int32_t Height = 0;   ///< Ascent + Descent: the line height
};

/// "Arial" and other Windows face names resolve to metric-compatible fonts (Liberation Sans).
TTextMetrics GetTextMetrics(const TLogFont& font);
/// Advance width of the text and the line height, ignoring the escapement.
TSize MeasureText(const TLogFont& font, std::string_view utf8);
/// The text in UTF-16 and the advance of each UTF-16 unit in pixels (the second unit of a
/// surrogate pair gets 0); the advances add up to MeasureText's width.
std::vector<std::int32_t> TextAdvances(const TLogFont& font, std::string_view utf8,
                                       std::u16string& utf16);

/// Draws the text, unturned, with the top-left corner of its cell (MeasureText's extent, the
/// baseline GetTextMetrics' Ascent below the top) at the origin of cr's user space, in cr's
/// current source. The caller sets up position, turning and clipping; the layout is the one
/// MeasureText uses, so drawn and measured text always agree.
void ShowText(cairo_t* cr, const TLogFont& font, std::string_view utf8);

/// Valid UTF-8: every invalid sequence replaced by U+FFFD (one for each maximal invalid
/// subsequence, as the Unicode standard recommends).
std::string SanitizeUtf8(std::string_view text);
/// The text in UTF-16, invalid UTF-8 replaced as SanitizeUtf8 does.
std::u16string Utf8ToUtf16(std::string_view text);
