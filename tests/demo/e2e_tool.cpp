// Helpers for the end-to-end test of the demo under Xvfb:
//   e2e_tool saturated PNG X Y W H        pixels in the box that are clearly coloured
//   e2e_tool differ PNG1 PNG2 X Y W H      pixels in the box that differ between two shots
//   e2e_tool frame PNG X Y W H             pixels of the box's edges (corners left out) that
//                                          differ from both their neighbours across the edge
//   e2e_tool emf FILE                      exit 0 when FILE is an enhanced metafile
//   e2e_tool close WINDOW                  asks the window to close, as a window manager does
#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Image {
  cairo_surface_t* surface = nullptr;
  int width = 0;
  int height = 0;
  explicit Image(const char* path) {
    surface = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "e2e_tool: cannot read %s\n", path);
      std::exit(2);
    }
    cairo_surface_flush(surface);
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
  }
  ~Image() { cairo_surface_destroy(surface); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // 0x00RRGGBB; black outside the image.
  std::uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface);
    std::uint32_t value = 0;
    std::memcpy(&value, row + std::ptrdiff_t(x) * 4, 4);
    return value & 0xFFFFFF;
  }
};

bool Saturated(std::uint32_t p) {
  const int r = int((p >> 16) & 0xFF);
  const int g = int((p >> 8) & 0xFF);
  const int b = int(p & 0xFF);
  return std::max({r, g, b}) - std::min({r, g, b}) > 64;
}

int Box(char** argv, int& x, int& y, int& w, int& h) {
  x = std::atoi(argv[0]);
  y = std::atoi(argv[1]);
  w = std::atoi(argv[2]);
  h = std::atoi(argv[3]);
  return 0;
}

std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

int CheckEmf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
  if (b.size() < 108 || U32(b, 0) != 1 || std::memcmp(b.data() + 40, " EMF", 4) != 0 ||
      U32(b, 48) != b.size() || U32(b, b.size() - 20) != 14) {
    std::fprintf(stderr, "e2e_tool: %s is no enhanced metafile (%zu bytes)\n", path, b.size());
    return 1;
  }
  return 0;
}

int Close(const char* window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(std::strtoul(window, nullptr, 0));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  int x = 0, y = 0, w = 0, h = 0;
  if (command == "saturated" && argc == 7) {
    Image image(argv[2]);
    Box(argv + 3, x, y, w, h);
    long count = 0;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) count += Saturated(image.Pixel(i, j)) ? 1 : 0;
    }
    std::printf("%ld\n", count);
    return 0;
  }
  if (command == "differ" && argc == 8) {
    Image a(argv[2]);
    Image b(argv[3]);
    Box(argv + 4, x, y, w, h);
    long count = 0;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) count += a.Pixel(i, j) != b.Pixel(i, j) ? 1 : 0;
    }
    std::printf("%ld\n", count);
    return 0;
  }
  if (command == "frame" && argc == 7) {
    Image image(argv[2]);
    Box(argv + 3, x, y, w, h);
    long count = 0;
    const auto edge = [&](int i, int j, int dx, int dy) {  // (dx, dy) points outwards
      const std::uint32_t p = image.Pixel(i, j);
      count += p != image.Pixel(i + dx, j + dy) && p != image.Pixel(i - dx, j - dy) ? 1 : 0;
    };
    for (int i = x + 1; i < x + w - 1; ++i) {
      edge(i, y, 0, -1);
      edge(i, y + h - 1, 0, 1);
    }
    for (int j = y + 1; j < y + h - 1; ++j) {
      edge(x, j, -1, 0);
      edge(x + w - 1, j, 1, 0);
    }
    std::printf("%ld\n", count);
    return 0;
  }
  if (command == "emf" && argc == 3) return CheckEmf(argv[2]);
  if (command == "close" && argc == 3) return Close(argv[2]);
  std::fprintf(stderr, "usage: e2e_tool saturated|differ|frame|emf|close ...\n");
  return 2;
}
