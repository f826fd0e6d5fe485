#pragma once
// Drawing glyphs safely on several threads at once with Cairo 1.16.
//
// Cairo keeps one table of scaled fonts for the whole process: threads with fonts of the same
// face, size, matrix and options share one cairo_scaled_font_t. When a thread drops the last
// reference to such a font, Cairo 1.16 checks that the font's glyph cache is not in use only
// after it has counted the reference down; another thread can take the font up again from the
// table in between and start drawing with it, and the check aborts the process
// ("cairo_scaled_font_destroy: !cache_frozen"). References drop at the end of every run of
// text drawn and whenever a thread's fonts are freed, so charts drawn on several threads meet
// this sooner or later.
//
// ShowGlyphsSafely() draws a layout so that this cannot happen: before drawing, it takes a
// reference for the life of the process to every scaled font the drawing will use (Pango's
// fonts of the layout, and the fonts Cairo makes from them for the context's matrix and
// surface), so that no thread can count one of them down to zero any more. Drawing then needs
// no lock, and charts on separate threads draw in parallel. Past a bound on the fonts kept, a
// drawing with a font not kept takes turns with the others instead.

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace plume::detail {

/// pango_cairo_show_layout(cr, layout), safe against Cairo's scaled-font race (above).
void ShowGlyphsSafely(cairo_t* cr, PangoLayout* layout);

}  // namespace plume::detail
