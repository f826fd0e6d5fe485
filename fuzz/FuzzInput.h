#pragma once
// Reads typed values from a fuzzer's input, front to back. Past the end every read gives
// zero, an empty string or false, so that any input is a complete program of calls.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* data, std::size_t size) : Data_(data), Size_(size) {}

  bool Empty() const { return Pos_ >= Size_; }

  std::uint8_t Byte() { return Pos_ < Size_ ? Data_[Pos_++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }

  // The next sizeof(T) bytes, zeros past the end. One copy instead of a loop of Byte(): GCC 12
  // at -O3 takes that loop for a write past the array (-Wstringop-overflow).
  template <class T>
  T Raw() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    const std::size_t count = std::min(sizeof(T), Size_ - std::min(Pos_, Size_));
    if (count > 0) std::memcpy(bytes, Data_ + Pos_, count);
    Pos_ += count;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  std::int32_t Int32() { return Raw<std::int32_t>(); }
  std::uint32_t UInt32() { return Raw<std::uint32_t>(); }
  double Double() { return Raw<double>(); }
  float Float() { return Raw<float>(); }

  // A value in [low, high], from one or four bytes after the width of the range.
  std::int32_t Range(std::int32_t low, std::int32_t high) {
    const std::uint64_t span = std::uint64_t(std::int64_t(high) - low) + 1;
    const std::uint64_t raw = span <= 256 ? Byte() : UInt32();
    return std::int32_t(std::int64_t(low) + std::int64_t(raw % span));
  }

  // A coordinate: mostly small, sometimes anywhere in the 32-bit range.
  std::int32_t Coordinate() {
    const std::uint8_t kind = Byte();
    if (kind < 200) return Range(-64, 1100);
    return Int32();
  }

  // A string of at most maxLength bytes, its length first.
  std::string String(std::size_t maxLength) {
    std::size_t length = Byte();
    if (length == 255) length = std::size_t(UInt32() % (maxLength + 1));
    length = std::min(length, maxLength);
    std::string s;
    s.reserve(length);
    for (std::size_t i = 0; i < length && !Empty(); ++i) s.push_back(char(Byte()));
    return s;
  }

  // The rest of the input as text.
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(Data_ + std::min(Pos_, Size_)),
                  Size_ - std::min(Pos_, Size_));
    Pos_ = Size_;
    return s;
  }

 private:
  const std::uint8_t* Data_;
  std::size_t Size_;
  std::size_t Pos_ = 0;
};

// Stops the run with a message: the fuzzer keeps the input as a finding.
[[noreturn]] inline void FuzzFailure(const std::string& message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
  std::abort();
}
