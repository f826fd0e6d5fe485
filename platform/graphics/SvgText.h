#pragma once
// Real text in an SVG document. Cairo's SVG surface writes glyph outlines, which cannot be
// searched or copied; instead each text run is recorded here while the drawing fills the run's
// cell in a marker colour of its own, and the completed document gets a <text> element in
// place of each marker: in paint order and inside the marker's clip. The element places every
// cluster where the shared text layout (TextLayout.h) measured it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

/// Cairo's context type, declared here so that the header needs no Cairo header.
typedef struct _cairo cairo_t;

/// The text runs of one SVG document, recorded while it is drawn and written as `<text>`
/// elements once Cairo has finished the document.
class TSvgText {
 public:
  /// For a page of width x height pixels: characters wholly off the page are left out (a
  /// caption of 10^5 characters keeps the few that show).
  TSvgText(std::int32_t width, std::int32_t height);

  /// Records the text drawn with its cell's top-left corner at (x, y), turned by the font's
  /// escapement, and sets cr's source to the run's marker colour, in which the caller fills the
  /// cell. False (nothing recorded, cr untouched) when no marker is left: the caller then draws
  /// the text itself.
  bool Add(cairo_t* cr, std::int32_t x, std::int32_t y, std::string_view validUtf8,
           const TLogFont& font, TColor color);
  /// The document with every marker that Cairo wrote (a path in the marker colour; runs
  /// outside their clip have none) replaced by its run's `<text>` element; anything else is
  /// left as it is.
  std::string Replace(std::string_view svg) const;

 private:
  std::int32_t Width_;
  std::int32_t Height_;
  std::vector<std::string> Elements_;  // the `<text>` element of each run, in drawing order
};
