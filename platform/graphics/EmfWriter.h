#pragma once
/// @file
/// The byte level of a metafile recording: little-endian fields appended to one buffer, records
/// framed by their type and size (padded to four bytes and counted), the 108-byte header with
/// the picture's frame and the file's description, and the closing EMR_EOF with the header's
/// totals patched in.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace plume::emf {

/// Header fields that depend on the picture: see TRecordWriter::WriteHeader.
struct THeaderInfo {
  std::int32_t Width = 1;   ///< picture size in pixels, at least 1
  std::int32_t Height = 1;  ///< picture size in pixels, at least 1
};

/// Appends records to a growing file; see the file's description. The field writers are
/// inline: recordings of dense data call them millions of times.
class TRecordWriter {
 public:
  /// The largest record or file the 32-bit size fields can describe, rounded down to whole
  /// four-byte words.
  static constexpr std::size_t MaxRecordSize = std::numeric_limits<std::uint32_t>::max() - 3;

  TRecordWriter();

  /// Starts a record of `type`; returns where it starts, for End.
  std::size_t Begin(std::uint32_t type) {
    Reserve(4096);  // most records fit; larger ones reserve their own size
    const std::size_t start = Buffer_.size();
    Put32(type);
    Put32(0);  // size, patched by End
    return start;
  }
  /// Pads the record that started at `start` to four bytes, stores its size and counts it.
  /// Raises EInvalidGraphic, dropping the record, when it or the file outgrows MaxRecordSize.
  void End(std::size_t start) {
    while (Buffer_.size() % 4 != 0) Buffer_.push_back(0);
    const std::size_t size = Buffer_.size() - start;
    if (size > MaxRecordSize || Buffer_.size() > MaxRecordSize) TooLarge(start);
    Patch32(start + 4, static_cast<std::uint32_t>(size));
    ++Records_;
  }
  /// A record with one 32-bit value, and one without any.
  ///@{
  void Simple(std::uint32_t type, std::uint32_t value);
  void Bare(std::uint32_t type);
  ///@}

  /// Fields.
  ///@{
  void Put32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    Buffer_.insert(Buffer_.end(), bytes, bytes + 4);
  }
  void PutI32(std::int32_t value) { Put32(static_cast<std::uint32_t>(value)); }
  void Put16(std::uint16_t value) {
    const std::uint8_t bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    Buffer_.insert(Buffer_.end(), bytes, bytes + 2);
  }
  void PutF32(float value);
  void PutRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    PutI32(l);
    PutI32(t);
    PutI32(r);
    PutI32(b);
  }
  void PutBytes(std::span<const std::uint8_t> bytes);
  ///@}
  /// Makes room for `more` bytes at once, for long point lists and bitmaps, growing the buffer
  /// geometrically. Raises EOutOfMemory naming the buffer's size when memory cannot be had.
  void Reserve(std::size_t more) {
    if (Buffer_.capacity() - Buffer_.size() < more) Grow(more);
  }

  /// The header record, with bounds and counts left for Complete.
  void WriteHeader(const THeaderInfo& info);
  /// Appends EMR_EOF and patches the header: the inclusive ink bounds, the file size, the
  /// record count and the handle count. Returns the file; the writer is empty afterwards.
  std::vector<std::uint8_t> Complete(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, std::uint32_t handles);

  /// Bytes written so far.
  std::size_t Size() const { return Buffer_.size(); }

 private:
  void Patch32(std::size_t offset, std::uint32_t value) {
    Buffer_[offset] = std::uint8_t(value);
    Buffer_[offset + 1] = std::uint8_t(value >> 8);
    Buffer_[offset + 2] = std::uint8_t(value >> 16);
    Buffer_[offset + 3] = std::uint8_t(value >> 24);
  }
  /// Drops the record that started at `start` and raises EInvalidGraphic.
  [[noreturn]] void TooLarge(std::size_t start);
  void Grow(std::size_t more);

  std::vector<std::uint8_t> Buffer_;
  std::uint32_t Records_ = 0;
};

}  // namespace plume::emf
