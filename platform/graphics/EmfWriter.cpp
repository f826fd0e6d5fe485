/*
 * Builds a metafile's bytes in one growing buffer. Each record is framed by Begin, which leaves
 * the size zero, and End, which pads the record, fills the size in and counts it. WriteHeader must
 * run before any other record is written, because Complete patches the bounds and totals at fixed
 * offsets from the start of the buffer before handing it out.
 */
#include "platform/graphics/EmfWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/base/OutOfMemory.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/EmfFormat.h"

namespace plume::emf {

namespace {

constexpr std::uint32_t HeaderFixedSize = 108;
constexpr char16_t Description[] = u"PlumeChart\0Chart\0";  // plus the array's own final NUL
// The array's own NUL counts too: 10 + 1 + 5 + 1 + 1 = 18 units or 36 bytes, so the header record
// is 108 + 36 = 144 bytes and needs no padding.
constexpr std::uint32_t DescriptionUnits = sizeof(Description) / sizeof(char16_t);

}  // namespace

TRecordWriter::TRecordWriter() {
  Reserve(64 * 1024);
}

void TRecordWriter::PutF32(float v) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  Put32(bits);
}

void TRecordWriter::PutBytes(std::span<const std::uint8_t> bytes) {
  Buffer_.insert(Buffer_.end(), bytes.begin(), bytes.end());
}

void TRecordWriter::Grow(std::size_t more) {
  // At least doubling the capacity keeps a series of small requests from copying the whole buffer
  // each time.
  const std::size_t wanted = std::max(Buffer_.size() + more, Buffer_.capacity() * 2);
  try {
    Buffer_.reserve(wanted);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("a metafile buffer", wanted);
  } catch (const std::length_error&) {
    throw EOutOfMemory("a metafile buffer", wanted);
  }
}

void TRecordWriter::TooLarge(std::size_t start) {
  // End has not counted the record yet, so cutting the buffer back here keeps Records_ in step
  // with its contents.
  Buffer_.resize(start);
  throw EInvalidGraphic("Metafile too large: a record exceeds the 4 GiB limit of the format");
}

void TRecordWriter::Simple(std::uint32_t type, std::uint32_t value) {
  const std::size_t start = Begin(type);
  Put32(value);
  End(start);
}

void TRecordWriter::Bare(std::uint32_t type) {
  End(Begin(type));
}

void TRecordWriter::WriteHeader(const THeaderInfo& info) {
  const std::size_t start = Begin(EMR_HEADER);
  PutRect(0, 0, 0, 0);  // ink bounds, patched by Complete
  // The frame is inclusive and in hundredths of a millimetre: 96 pixels are 2540 units, which
  // gives a right edge of 2539.
  PutRect(0, 0, RoundToInt(info.Width * 2540.0L / 96.0L) - 1,
          RoundToInt(info.Height * 2540.0L / 96.0L) - 1);
  Put32(0x464D4520);  // " EMF"
  Put32(0x00010000);
  Put32(0);  // nBytes
  Put32(0);  // nRecords
  Put16(0);  // nHandles
  Put16(0);
  Put32(DescriptionUnits);
  Put32(HeaderFixedSize);
  Put32(0);  // no palette
  PutI32(DevicePixelsX);
  PutI32(DevicePixelsY);
  PutI32(DeviceMillimetersX);
  PutI32(DeviceMillimetersY);
  Put32(0);  // no pixel format
  Put32(0);
  Put32(0);  // not OpenGL
  PutI32(DeviceMillimetersX * 1000);
  PutI32(DeviceMillimetersY * 1000);
  for (char16_t c : Description) Put16(static_cast<std::uint16_t>(c));
  End(start);
}

std::vector<std::uint8_t> TRecordWriter::Complete(std::int32_t left, std::int32_t top,
                                                  std::int32_t right, std::int32_t bottom,
                                                  std::uint32_t handles) {
  const std::size_t eof = Begin(EMR_EOF);
  Put32(0);   // no palette entries
  Put32(16);  // where they would start
  Put32(20);  // SizeLast: the size of this record
  End(eof);

  Patch32(8, static_cast<std::uint32_t>(left));
  Patch32(12, static_cast<std::uint32_t>(top));
  Patch32(16, static_cast<std::uint32_t>(right));
  Patch32(20, static_cast<std::uint32_t>(bottom));
  // Taken after End, so the size and the record count include EMR_EOF itself.
  Patch32(48, static_cast<std::uint32_t>(Buffer_.size()));
  Patch32(52, Records_);
  Buffer_[56] = std::uint8_t(handles);
  Buffer_[57] = std::uint8_t(handles >> 8);

  std::vector<std::uint8_t> out = std::move(Buffer_);
  // A moved-from vector has unspecified contents; clearing it makes it empty for certain.
  Buffer_.clear();
  Records_ = 0;
  return out;
}

}  // namespace plume::emf
