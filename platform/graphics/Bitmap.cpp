#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/base/SysUtils.h"

namespace {

// Images larger than this many pixels are refused rather than allocated.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

const char* const kInvalidBitmap = "Bitmap image is not valid";

std::uint32_t ReadU32(std::span<const std::byte> data, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint32_t(data[at + std::size_t(i)]);
  return v;
}

std::uint16_t ReadU16(std::span<const std::byte> data, std::size_t at) {
  return std::uint16_t(std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8));
}

std::int32_t ReadI32(std::span<const std::byte> data, std::size_t at) {
  const std::uint32_t u = ReadU32(data, at);
  std::int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// A colour from blue, green and red bytes as they are stored in DIB data.
TColor FromBgr(std::span<const std::byte> data, std::size_t at) {
  return RGB(std::uint8_t(data[at + 2]), std::uint8_t(data[at + 1]), std::uint8_t(data[at]));
}

}  // namespace

void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width_ && height == Height_) return;
  if (std::int64_t(width) * height > kMaxPixels) throw EInvalidGraphic(kInvalidBitmap);
  std::vector<TColor> pixels(std::size_t(width) * std::size_t(height), clWhite);
  const std::int32_t keepW = std::min(width, Width_);
  const std::int32_t keepH = std::min(height, Height_);
  for (std::int32_t y = 0; y < keepH; ++y) {
    std::copy_n(Pixels_.begin() + std::ptrdiff_t(y) * Width_, keepW,
                pixels.begin() + std::ptrdiff_t(y) * width);
  }
  Pixels_ = std::move(pixels);
  Width_ = width;
  Height_ = height;
  Pattern_.reset();
}

TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return clBlack;
  return Pixels_[std::size_t(y) * std::size_t(Width_) + std::size_t(x)];
}

void TBitmap::SetPixel(std::int32_t x, std::int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return;
  Pixels_[std::size_t(y) * std::size_t(Width_) + std::size_t(x)] = color;
  Pattern_.reset();
}

void TBitmap::LoadFromResourceName(HINSTANCE, const std::string& name) {
  // The program has a single module: every instance handle names it.
  const std::span<const std::byte> data = FindResource(TResourceType::Bitmap, name);
  if (data.empty()) throw EResNotFound(Format("Resource %s not found", name.c_str()));
  LoadFromDib(data);
}

void TBitmap::LoadFromDib(std::span<const std::byte> dib) {
  // BITMAPINFOHEADER: size, width, height, planes, bit count, compression, image size,
  // resolution x and y, colours used, colours important. Later header versions only add
  // fields, so any header size of 40 or more is read the same way.
  constexpr std::size_t kInfoHeader = 40;
  if (dib.size() < kInfoHeader) throw EInvalidGraphic(kInvalidBitmap);
  const std::uint32_t headerSize = ReadU32(dib, 0);
  const std::int32_t width = ReadI32(dib, 4);
  const std::int32_t rawHeight = ReadI32(dib, 8);
  const std::uint16_t planes = ReadU16(dib, 12);
  const std::uint16_t bitCount = ReadU16(dib, 14);
  const std::uint32_t compression = ReadU32(dib, 16);
  const std::uint32_t coloursUsed = ReadU32(dib, 32);
  if (headerSize < kInfoHeader || headerSize > dib.size() || planes != 1 || compression != 0) {
    throw EInvalidGraphic(kInvalidBitmap);
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
    throw EInvalidGraphic(kInvalidBitmap);
  }
  // A negative height stores the rows top-down; widen before negating INT32_MIN.
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -std::int64_t(rawHeight) : std::int64_t(rawHeight);
  if (width <= 0 || height == 0 || std::int64_t(width) * height > kMaxPixels) {
    throw EInvalidGraphic(kInvalidBitmap);
  }

  // Indexed formats carry a table of 2^bits entries unless the header says fewer; direct
  // formats may carry an optional table that is skipped.
  std::uint64_t tableEntries = coloursUsed;
  if (bitCount <= 8) {
    const std::uint64_t full = std::uint64_t(1) << bitCount;
    if (tableEntries == 0) tableEntries = full;
    if (tableEntries > full) throw EInvalidGraphic(kInvalidBitmap);
  }
  const std::uint64_t tableBytes = tableEntries * 4;
  const std::uint64_t stride = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
  const std::uint64_t pixelsAt = std::uint64_t(headerSize) + tableBytes;
  if (pixelsAt > dib.size() || stride * std::uint64_t(height) > dib.size() - pixelsAt) {
    throw EInvalidGraphic(kInvalidBitmap);
  }

  std::vector<TColor> palette;
  if (bitCount <= 8) {
    palette.reserve(std::size_t(tableEntries));
    for (std::uint64_t i = 0; i < tableEntries; ++i) {
      palette.push_back(FromBgr(dib, std::size_t(headerSize + i * 4)));
    }
  }

  const auto w = std::size_t(width);
  const auto h = std::size_t(height);
  std::vector<TColor> pixels(w * h);
  for (std::size_t row = 0; row < h; ++row) {
    const std::size_t y = topDown ? row : h - 1 - row;
    const std::size_t rowAt = std::size_t(pixelsAt + row * stride);
    for (std::size_t x = 0; x < w; ++x) {
      TColor colour = clBlack;
      if (bitCount <= 8) {
        const std::size_t bit = x * bitCount;
        const auto byte = std::uint32_t(dib[rowAt + bit / 8]);
        const std::uint32_t shift = 8 - bitCount - std::uint32_t(bit % 8);
        const std::uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
        // An index beyond a shortened table has no colour: black.
        if (index < palette.size()) colour = palette[index];
      } else {
        colour = FromBgr(dib, rowAt + x * (bitCount / 8));
      }
      pixels[y * w + x] = colour;
    }
  }
  Pixels_ = std::move(pixels);
  Width_ = width;
  Height_ = std::int32_t(height);
  Pattern_.reset();
}

std::shared_ptr<const TBrushPattern> TBitmap::Pattern() const {
  if (Empty()) return nullptr;
  if (!Pattern_) {
    auto pattern = std::make_shared<TBrushPattern>();
    pattern->Width = Width_;
    pattern->Height = Height_;
    pattern->Pixels = Pixels_;
    Pattern_ = std::move(pattern);
  }
  return Pattern_;
}
