#include "platform/graphics/ScaledFontKeeper.h"

#include <pango/pangocairo.h>

#include <cstddef>
#include <mutex>
#include <unordered_set>

#include "platform/graphics/NeverDestroyed.h"

namespace plume::detail {

namespace {

// Charts use a handful of fonts, each at a few sizes and turns. Past this many, fonts are no
// longer kept, so that a program that turns text through every angle does not hold fonts
// without end; drawings with such a font take turns instead (DrawingMutex).
constexpr std::size_t kMaxKeptFonts = 4096;

struct TKeptFonts {
  std::mutex Mutex;
  std::unordered_set<cairo_scaled_font_t*> Fonts;  // one reference each, never given back
};

TKeptFonts& KeptFonts() {
  static TNeverDestroyed<TKeptFonts> kept;
  return kept.Get();
}

// Drawings with a font that could not be kept take turns on this.
std::mutex& DrawingMutex() {
  static TNeverDestroyed<std::mutex> mutex;
  return mutex.Get();
}

// Takes a reference to the font for the rest of the process and says whether it holds one
// now. The caller holds a reference of its own, so the font is alive here. A kept font is never
// freed, so its address is never reused and each thread can remember the fonts it has seen
// kept without asking the others.
bool Keep(cairo_scaled_font_t* font) {
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
  thread_local std::unordered_set<cairo_scaled_font_t*> seen;
  if (seen.contains(font)) return true;
  TKeptFonts& kept = KeptFonts();
  {
    std::lock_guard lock(kept.Mutex);
    if (!kept.Fonts.contains(font)) {
      if (kept.Fonts.size() >= kMaxKeptFonts) return false;
      kept.Fonts.insert(cairo_scaled_font_reference(font));
    }
  }
  seen.insert(font);
  return true;
}

}  // namespace

void ShowGlyphsSafely(cairo_t* cr, PangoLayout* layout) {
  // Taken only when a font cannot be kept: then this drawing waits for the others that may
  // share that font, and they for it.
  std::unique_lock turn(DrawingMutex(), std::defer_lock);
  cairo_scaled_font_t* previous = nullptr;  // runs in one font: its fonts are kept already
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
      PangoFont* font = static_cast<const PangoGlyphItem*>(r->data)->item->analysis.font;
      if (font == nullptr || !PANGO_IS_CAIRO_FONT(font)) continue;
      // Pango's font, which measuring uses on every thread and which is dropped when the
      // thread that made it ends.
      cairo_scaled_font_t* own = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
      if (own == nullptr || own == previous) continue;
      previous = own;
      Keep(own);
      // The font Cairo makes from it for this context's matrix and surface when the run is
      // drawn: Pango sets its font between a save and a restore of its own, so that font is
      // taken up and dropped within every drawing call.
      cairo_save(cr);
      cairo_set_scaled_font(cr, own);
      const bool kept = Keep(cairo_get_scaled_font(cr));
      if (!kept && !turn.owns_lock()) turn.lock();
      cairo_restore(cr);
    }
  }
  pango_cairo_show_layout(cr, layout);
}

}  // namespace plume::detail
