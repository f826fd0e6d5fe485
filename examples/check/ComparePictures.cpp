// Compares two PNG files pixel by pixel: ComparePictures EXPECTED ACTUAL. Exit code 0 when
// both have the same size and the same colour in every pixel, 1 (with the size or the number
// of differing pixels and the first one on standard error) when not, 2 when a file cannot be
// read.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using TSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

TSurface Load(const char* path) {
  TSurface surface(cairo_image_surface_create_from_png(path), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot read the picture %s: %s\n", path,
                 cairo_status_to_string(cairo_surface_status(surface.get())));
    return TSurface(nullptr, &cairo_surface_destroy);
  }
  // Pixels of an opaque RGB24 picture carry an undefined alpha byte: compare ARGB32 only.
  TSurface argb(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface.get()),
                                 cairo_image_surface_get_height(surface.get())),
      &cairo_surface_destroy);
  cairo_t* cr = cairo_create(argb.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(argb.get());
  return argb;
}

std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* row =
      cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s);
  std::uint32_t pixel;
  std::memcpy(&pixel, row + 4 * x, 4);
  return pixel;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ComparePictures EXPECTED.png ACTUAL.png\n");
    return 2;
  }
  TSurface expected = Load(argv[1]);
  TSurface actual = Load(argv[2]);
  if (!expected || !actual) return 2;
  const int w = cairo_image_surface_get_width(expected.get());
  const int h = cairo_image_surface_get_height(expected.get());
  const int aw = cairo_image_surface_get_width(actual.get());
  const int ah = cairo_image_surface_get_height(actual.get());
  if (w != aw || h != ah) {
    std::fprintf(stderr, "%s is %d x %d pixels, the new picture %s is %d x %d\n", argv[1], w, h,
                 argv[2], aw, ah);
    return 1;
  }
  long differing = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (PixelAt(expected.get(), x, y) != PixelAt(actual.get(), x, y)) {
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
  if (differing == 0) return 0;
  std::fprintf(stderr,
               "%ld of %ld pixels differ between %s and the new picture %s; the first at "
               "(%d, %d): 0x%08x there, 0x%08x now\n",
               differing, long(w) * h, argv[1], argv[2], firstX, firstY,
               unsigned(PixelAt(expected.get(), firstX, firstY)),
               unsigned(PixelAt(actual.get(), firstX, firstY)));
  return 1;
}
