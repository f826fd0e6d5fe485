/*
 * Turns a failed allocation into an exception whose text joins the caller's description with the
 * size scaled by ByteSizeText, while the exact byte count stays readable through Bytes().
 */
#include "platform/base/OutOfMemory.h"

#include <cstdio>
#include <iterator>

std::string ByteSizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = double(bytes) / 1024;
  std::size_t unit = 0;
  // Units[0] already stands for the first division: 3145728 bytes enters as 3072, divides once
  // more and prints "3.0 MiB".
  while (value >= 1024 && unit + 1 < std::size(Units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
  return text;
}

std::string SurfaceText(std::string_view name, std::int64_t width, std::int64_t height) {
  // The empty test guards name[0]; only a lower-case vowel selects "an".
  const bool vowel =
      !name.empty() && std::string_view("aeiou").find(name[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(name) + " of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels";
}

EOutOfMemory::EOutOfMemory(std::string_view what, std::uint64_t bytes)
    : Exception("Out of memory: cannot allocate " + std::string(what) + " (" + ByteSizeText(bytes) +
                ")"),
      Bytes_(bytes) {}
