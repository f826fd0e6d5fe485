// The start-up floor of a program that draws text: initialise Pango on Cairo, draw one string
// into an image and exit. plumechart's whole-process time is compared with this one.
#include <cairo.h>
#include <pango/pangocairo.h>

int main() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 50);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Arial 14");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Chart Title", -1);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  const int ok = cairo_image_surface_get_data(surface) != nullptr;
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
