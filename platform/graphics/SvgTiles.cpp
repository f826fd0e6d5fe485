/*
 * Scans an SVG document for image tags and swaps the small opaque PNG tiles among them for groups
 * of filled paths. VectorizeImageTiles copies the text between tags and hands each tag to
 * VectorTile, which reads the attributes, decodes the base64 data, lets cairo decode the PNG from
 * memory and turns its rows into runs of one colour. A step that fails gives an empty result up
 * the chain, and the tag is then copied as it was. No state outlives a call.
 */
#include "platform/graphics/SvgTiles.h"

#include <cairo.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

// Bounds the size of the replacement: in the worst case, where no two neighbours are equal, a tile
// gives 64 x 64 = 4096 runs.
constexpr std::int32_t kMaxTileSide = 64;

// Gathers six bits per character and writes three bytes for every four characters. A character
// outside the alphabet, a line break included, gives nullopt, so the caller keeps its tag. Empty
// text gives an empty vector, which fails later as a PNG.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      // Padding ends the loop; what is left in `bits` is handled below it.
      break;
    } else {
      return std::nullopt;
    }
    bits = (bits << 6) | std::uint32_t(v);
    if (++count == 4) {
      out.push_back(std::uint8_t(bits >> 16));
      out.push_back(std::uint8_t(bits >> 8));
      out.push_back(std::uint8_t(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two characters left hold 12 bits, one byte and four filler bits: "TQ==" gives 19 * 64 + 16 =
  // 1232, and 1232 >> 4 = 77, the letter M. Three left hold 18 bits, two bytes and two filler
  // bits.
  if (count == 2) out.push_back(std::uint8_t(bits >> 4));
  if (count == 3) {
    out.push_back(std::uint8_t(bits >> 10));
    out.push_back(std::uint8_t(bits >> 2));
  }
  return out;
}

// The value of attribute `name` within one tag.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  // The leading space keeps "id" from matching the end of a longer name such as "data-id". The
  // value returned is a view into `tag`, with its entities left as written.
  std::string key = " ";  // appended: GCC 12 misreads `" " + std::string` at -O3 (-Wrestrict)
  key += name;
  key += "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + key.size();
  const std::size_t end = tag.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return tag.substr(begin, end - begin);
}

// The group replacing one image tag, or nothing when the tag is not a small embedded PNG.
std::optional<std::string> VectorTile(std::string_view tag) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  const auto id = Attribute(tag, "id");
  const auto href = Attribute(tag, "xlink:href");
  if (!id || !href || href->substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const auto png = DecodeBase64(href->substr(kPrefix.size()));
  if (!png) return std::nullopt;
  struct TReader {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t At = 0;
  } reader{&*png};
  // Cairo asks for the bytes in pieces, so the reader keeps its position between calls. A request
  // beyond the end is an error, which makes a truncated PNG show up in the surface status instead
  // of being read past its end.
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<TReader*>(closure);
        if (r->Bytes->size() - r->At < length) return CAIRO_STATUS_READ_ERROR;
        for (unsigned int i = 0; i < length; ++i) data[i] = (*r->Bytes)[r->At + i];
        r->At += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  std::optional<std::string> group;
  // Only a PNG without transparency loads as RGB24; the paths carry no opacity, so an image with
  // an alpha channel stays an image.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24) {
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (width <= kMaxTileSide && height <= kMaxTileSide) {
      cairo_surface_flush(image);
      const unsigned char* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      // Runs of equal pixels per row, gathered by colour.
      std::map<std::uint32_t, std::string> paths;
      for (int y = 0; y < height; ++y) {
        // Rows lie `stride` bytes apart, which need not be the width times four. The top byte of
        // an RGB24 pixel is unused, hence the mask wherever pixels are compared.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        int x = 0;
        while (x < width) {
          const std::uint32_t colour = row[x] & 0xFFFFFF;
          int end = x + 1;
          while (end < width && (row[end] & 0xFFFFFF) == colour) ++end;
          // Appended piece by piece: no temporaries, and none of the `"M" + std::string` that
          // GCC 12 misreads at -O3 (-Wrestrict).
          std::string& path = paths[colour];
          const std::string run = std::to_string(end - x);
          // Four equal pixels from x = 3 in row 2 become "M3 2h4v1h-4z", a box one unit high.
          path += 'M';
          path += std::to_string(x);
          path += ' ';
          path += std::to_string(y);
          path += 'h';
          path += run;
          path += "v1h-";
          path += run;
          path += 'z';
          x = end;
        }
      }
      std::string out = "<g id=\"" + std::string(*id) + "\">";
      // The map is sorted by colour, so equal tiles give equal text; the runs do not overlap, so
      // the order does not change the picture.
      for (const auto& [colour, d] : paths) {
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%06X", unsigned(colour));
        out += "<path fill=\"" + std::string(fill) + "\" d=\"" + d + "\"/>";
      }
      out += "</g>";
      group = std::move(out);
    }
  }
  // Reached on failure as well: cairo returns a surface object even for an error, and destroying
  // it is allowed.
  cairo_surface_destroy(image);
  return group;
}

}  // namespace

std::string VectorizeImageTiles(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t begin = svg.find("<image ", at);
    // A tag without its "/>" ends the search like no tag at all, and the rest of the document is
    // copied unchanged below.
    const std::size_t end = begin == std::string_view::npos ? begin : svg.find("/>", begin);
    if (end == std::string_view::npos) break;
    out.append(svg.substr(at, begin - at));
    const std::string_view tag = svg.substr(begin, end + 2 - begin);
    const std::optional<std::string> group = VectorTile(tag);
    out.append(group ? std::string_view(*group) : tag);
    at = end + 2;
  }
  out.append(svg.substr(at));
  return out;
}
