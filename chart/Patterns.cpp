// The monochrome fill patterns, built at compile time from their pixel rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "chart/PatternsInternal.h"
#include "platform/graphics/Resources.h"

namespace {

// One pattern as drawn: the rows from top to bottom, one byte per row, the most significant bit
// the leftmost pixel; a 1 bit is white, a 0 bit black. Only the Size high bits of a row count.
struct TPatternRows {
  std::string_view Name;
  std::int32_t Size;  // width and height in pixels
  std::array<std::uint8_t, 8> Rows;
};

constexpr std::array<TPatternRows, 16> PatternRows = {{
    {"BRUSH01", 8, {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}},
    {"BRUSH02", 8, {0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA, 0x15}},
    {"BRUSH03", 8, {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}},
    {"BRUSH04", 8, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {"BRUSH05", 8, {0xFE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}},
    {"BRUSH06", 8, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {"BRUSH07", 8, {0xFF, 0xDD, 0xFF, 0x75, 0xFF, 0xDD, 0xFF, 0x55}},
    {"BRUSH08", 8, {0xA8, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {"BRUSH09", 8, {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77}},
    {"BRUSH10", 8, {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55}},
    {"BRUSH11", 6, {0x00, 0x6C, 0x6C, 0x00, 0x6C, 0x6C, 0x00, 0x00}},
    {"BRUSH12", 8, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    {"BRUSH13", 8, {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}},
    {"BRUSH14", 8, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}},
    {"BRUSH15", 8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"BRUSH16", 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
}};

constexpr std::size_t HeaderSize = 40;
constexpr std::size_t ColorTableSize = 2 * 4;
constexpr std::size_t RowStride = 4;  // one byte of pixels, padded to four
constexpr std::size_t MaxDibSize = HeaderSize + ColorTableSize + 8 * RowStride;

struct TPatternDib {
  std::array<std::byte, MaxDibSize> Bytes{};
  std::size_t Length = 0;
};

constexpr void PutLittleEndian(TPatternDib& dib, std::size_t at, std::uint32_t value,
                               std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    dib.Bytes[at + i] = std::byte((value >> (8 * i)) & 0xFF);
  }
}

constexpr TPatternDib BuildDib(const TPatternRows& pattern) {
  TPatternDib dib;
  const auto size = std::uint32_t(pattern.Size);
  const std::uint32_t imageSize = size * std::uint32_t(RowStride);
  PutLittleEndian(dib, 0, 40, 4);          // header size
  PutLittleEndian(dib, 4, size, 4);        // width
  PutLittleEndian(dib, 8, size, 4);        // height, positive: bottom row first
  PutLittleEndian(dib, 12, 1, 2);          // planes
  PutLittleEndian(dib, 14, 1, 2);          // bits per pixel
  PutLittleEndian(dib, 16, 0, 4);          // no compression
  PutLittleEndian(dib, 20, imageSize, 4);  // image size
  PutLittleEndian(dib, 24, 3780, 4);       // pixels per metre, horizontal
  PutLittleEndian(dib, 28, 3780, 4);       // pixels per metre, vertical
  PutLittleEndian(dib, 32, 0, 4);          // colours used
  PutLittleEndian(dib, 36, 0, 4);          // colours important
  // Colour table (blue, green, red, reserved): entry 0 black, entry 1 white.
  PutLittleEndian(dib, HeaderSize, 0x00000000, 4);
  PutLittleEndian(dib, HeaderSize + 4, 0x00FFFFFF, 4);
  const std::size_t rows = HeaderSize + ColorTableSize;
  for (std::size_t r = 0; r < size; ++r) {
    const std::size_t fromTop = size - 1 - r;
    dib.Bytes[rows + r * RowStride] = std::byte(pattern.Rows[fromTop]);
  }
  dib.Length = rows + imageSize;
  return dib;
}

constexpr std::array<TPatternDib, 16> BuildAll() {
  std::array<TPatternDib, 16> all{};
  for (std::size_t k = 0; k < all.size(); ++k) all[k] = BuildDib(PatternRows[k]);
  return all;
}

// Static storage: the resource table refers to these bytes for the life of the program.
constexpr std::array<TPatternDib, 16> PatternDibs = BuildAll();

static_assert(PatternDibs[0].Length == 40 + 8 + 32);
static_assert(PatternDibs[10].Length == 40 + 8 + 24);

}  // namespace

std::span<const std::byte> PatternDib(std::int32_t k) {
  if (k < 0 || k >= std::int32_t(PatternDibs.size())) return {};
  const TPatternDib& dib = PatternDibs[std::size_t(k)];
  return {dib.Bytes.data(), dib.Length};
}

void RegisterPatternResources() {
  static const bool registered = [] {
    for (std::int32_t k = 0; k < std::int32_t(PatternRows.size()); ++k) {
      RegisterResource(TResourceType::Bitmap, PatternRows[std::size_t(k)].Name, PatternDib(k));
    }
    return true;
  }();
  (void)registered;
}
