#pragma once
/// @file
/// Text measurement shared by every surface, so that what is measured is exactly what is
/// drawn: Pango lays out the text with hinting of metrics turned off, independent of the
/// surface's resolution. Font descriptions are cached per logical font.
///
/// Threads: every function may be called from any thread. Each thread has a Pango font map,
/// context and font cache of its own (made on its first call, freed when it ends), so threads
/// never wait for each other here and nothing in the cache is shared. The main thread's is
/// freed by an exit handler instead, so that objects destroyed during the exit can still measure
/// and draw text.

#include <cstdint>
#include <span>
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

/// The part of a line of text that measuring and drawing it can reach: the text itself, or for
/// a line of more than a few hundred thousand bytes a prefix that holds every character its
/// layout can place. A line is laid out only as far as its glyphs stay within 2^18 pixels and
/// its characters within a weight of 2^16 (tabs, variation selectors and characters ignored
/// when drawn weigh 16 each); the functions below lay out and read no more of any text.
std::string_view LaidOutPart(std::string_view utf8);

/// How many bytes of the valid UTF-8 text its line lays out: all of them, or the prefix within
/// the limits LaidOutPart tells; TextAdvances gives the rest no width.
std::size_t LaidOutLength(const TLogFont& font, std::string_view validUtf8);

/// Sets up the calling thread's text engine now, if it has none yet. The first engine of the
/// process starts reading the font configuration on a thread of Pango's own, which takes a few
/// milliseconds; a device context calls this when it is made, so that the reading goes on
/// while the caller prepares what to draw instead of holding up the first text measured. Cheap
/// when the thread has its engine. A fork waits until the reading is done, so that a child
/// process can use text as well.
void PrepareText();

/// Asks for the fonts ahead of their first use: fontconfig matches them on Pango's threads
/// together, while the caller goes on, instead of one after the other as each is first
/// measured. A chart that names its fonts before its layout measures its first texts sooner.
/// Waits only for the font configuration to be read; changes no measurement, and costs little
/// for a font that the thread has used already.
void PrepareFonts(std::span<const TLogFont> fonts);

/// "Arial" and other Windows face names resolve to metric-compatible fonts (Liberation Sans).
TTextMetrics GetTextMetrics(const TLogFont& font);
/// Advance width of the text and the line height, ignoring the escapement.
TSize MeasureText(const TLogFont& font, std::string_view utf8);
/// The text in UTF-16 and the advance of each UTF-16 unit in pixels (the second unit of a
/// surrogate pair gets 0); the advances add up to MeasureText's width. Of a very long line,
/// only its LaidOutPart.
std::vector<std::int32_t> TextAdvances(const TLogFont& font, std::string_view utf8,
                                       std::u16string& utf16);

/// Draws the text, unturned, with the top-left corner of its cell (MeasureText's extent, the
/// baseline GetTextMetrics' Ascent below the top) at the origin of cr's user space, in cr's
/// current source. The caller sets up position, turning and clipping; the layout is the one
/// MeasureText uses, so drawn and measured text always agree.
void ShowText(cairo_t* cr, const TLogFont& font, std::string_view utf8);

/// One cluster of a laid-out text: its bytes in TTextPlacement::Text, its left edge from the
/// cell's left and its advance, in pixels.
struct TTextCluster {
  std::size_t Begin = 0;   ///< first byte of the cluster in TTextPlacement::Text
  std::size_t Length = 0;  ///< its length in bytes
  double X = 0;            ///< its left edge from the cell's left, in pixels
  double Width = 0;        ///< its advance, in pixels
};

/// Where ShowText puts a text, for writers of real text (SVG): the font as the layout asked for
/// it and the position of every cluster, in text order.
struct TTextPlacement {
  std::string Text;           ///< the text as laid out: valid UTF-8, embedded NULs as U+FFFD
  std::string Family;         ///< the family asked for ("Arial" resolved to "Liberation Sans")
  double Size = 0;            ///< em size in pixels
  std::int32_t Weight = 400;  ///< CSS weight, 400 normal, 700 bold
  bool Italic = false;        ///< drawn italic
  bool Underline = false;     ///< drawn underlined
  bool StrikeOut = false;     ///< drawn struck out
  std::int32_t Baseline = 0;  ///< below the cell's top: GetTextMetrics' Ascent
  std::int32_t Height = 0;    ///< GetTextMetrics' Height
  std::vector<TTextCluster> Clusters;  ///< every cluster, in text order
};
/// The placement ShowText gives the text in the font: the same layout, the same positions.
TTextPlacement PlaceText(const TLogFont& font, std::string_view utf8);

/// Valid UTF-8: every invalid sequence replaced by U+FFFD (one for each maximal invalid
/// subsequence, as the Unicode standard recommends).
std::string SanitizeUtf8(std::string_view text);
/// The text in UTF-16, invalid UTF-8 replaced as SanitizeUtf8 does.
std::u16string Utf8ToUtf16(std::string_view text);
