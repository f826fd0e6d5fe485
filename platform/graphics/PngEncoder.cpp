#include "platform/graphics/PngEncoder.h"

#include <cairo.h>

#include "platform/base/SysUtils.h"

std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface) {
  std::vector<std::uint8_t> bytes;
  cairo_status_t status = CAIRO_STATUS_INVALID_SIZE;
  if (surface != nullptr) {
    cairo_surface_flush(surface);
    status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
          auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
          out->insert(out->end(), data, data + length);
          return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EFCreateError(Format("Cannot encode PNG. %s", cairo_status_to_string(status)));
  }
  return bytes;
}
