#pragma once
/// @file
/// The error raised when memory for a surface or a buffer cannot be had: it names what was
/// being allocated and how much, so that the message tells which size to lower.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/SysUtils.h"

/// "Out of memory: cannot allocate WHAT (SIZE)", e.g. "Out of memory: cannot allocate a raster
/// surface of 32767 x 32767 pixels (4.0 GiB)".
class EOutOfMemory : public Exception {
 public:
  /// `what` names the allocation ("a raster surface of 800 x 600 pixels"); `bytes` its size.
  EOutOfMemory(std::string_view what, std::uint64_t bytes);
  /// The size that could not be allocated, in bytes.
  std::uint64_t Bytes() const { return Bytes_; }

 private:
  std::uint64_t Bytes_;
};

/// A byte count for people: "512 bytes", "3.2 KiB", "4.0 GiB".
std::string ByteSizeText(std::uint64_t bytes);

/// "a NAME of W x H pixels" (or "an ..."), the way the messages name a surface.
std::string SurfaceText(std::string_view name, std::int64_t width, std::int64_t height);
