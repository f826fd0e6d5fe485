#pragma once
// Basic value types shared by every layer: points, rectangles, colours and small sets.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle of pixels. Fills and shapes cover Left <= x < Right, Top <= y < Bottom.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The rectangle with Left <= Right and Top <= Bottom that covers the same band.
TRect NormalizedRect(const TRect& r);

// Moves every edge outwards by dx and dy (inwards for negative values). Saturates.
bool InflateRect(TRect& r, std::int32_t dx, std::int32_t dy);
// True when Left <= p.X < Right and Top <= p.Y < Bottom.
bool PtInRect(const TRect& r, TPoint p);
bool SetRectEmpty(TRect& r);
// The band both normalised rectangles cover; false, and dst all zero, when that band is empty.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);

// A colour 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr std::uint8_t GetRValue(TColor c) {
  return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GetGValue(TColor c) {
  return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t GetBValue(TColor c) {
  return std::uint8_t((c >> 16) & 0xFF);
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// System colours resolve to fixed values: there is no desktop theme to ask.
constexpr TColor clWindowText = clBlack;
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clWindow = clWhite;

// A small set of enumeration values (enumerations with at most 32 members).
template <class E>
class TSet {
 public:
  static_assert(std::is_enum_v<E>);
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (Bits_ & Bit(e)) != 0; }
  constexpr TSet& Include(E e) {
    Bits_ |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    Bits_ &= ~Bit(e);
    return *this;
  }
  constexpr bool Empty() const { return Bits_ == 0; }
  constexpr std::uint32_t Bits() const { return Bits_; }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

 private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << unsigned(e); }
  std::uint32_t Bits_ = 0;
};
