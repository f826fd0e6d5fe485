// The start-up floor of a program that draws text and saves a picture: initialise Pango on
// Cairo, draw one string into an image, write a 1 x 1 PNG through Cairo's own writer and exit.
// plumechart's whole-process time is compared with this one.
//
//   startup_floor PATH   the PNG goes to PATH
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 50);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Arial 14");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Chart Title", -1);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  bool ok = cairo_image_surface_get_data(surface) != nullptr;
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  ok = ok && cairo_surface_write_to_png(pixel, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pixel);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
