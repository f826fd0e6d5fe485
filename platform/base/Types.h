#pragma once
/// @file
/// Basic value types shared by every layer: points, rectangles, colours and small sets.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

/// A pixel position: X grows to the right, Y downwards.
struct TPoint {
  std::int32_t X = 0;  ///< column
  std::int32_t Y = 0;  ///< row
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// A size in pixels.
struct TSize {
  std::int32_t cx = 0;  ///< width
  std::int32_t cy = 0;  ///< height
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A rectangle of pixels. Fills and shapes cover Left <= x < Right, Top <= y < Bottom.
struct TRect {
  std::int32_t Left = 0;    ///< first column inside
  std::int32_t Top = 0;     ///< first row inside
  std::int32_t Right = 0;   ///< first column right of the rectangle
  std::int32_t Bottom = 0;  ///< first row below the rectangle
  friend bool operator==(const TRect&, const TRect&) = default;
};

/// The rectangle with Left <= Right and Top <= Bottom that covers the same band.
TRect NormalizedRect(const TRect& r);

/// The Windows-style calls and constants of the platform, kept out of the global namespace so
/// that they clash with no other library's names.
namespace plume::gdi {

/// Moves every edge outwards by dx and dy (inwards for negative values). Saturates.
bool InflateRect(TRect& r, std::int32_t dx, std::int32_t dy);
/// True when Left <= p.X < Right and Top <= p.Y < Bottom.
bool PtInRect(const TRect& r, TPoint p);
/// Sets every edge to 0; returns true.
bool SetRectEmpty(TRect& r);
/// The band both normalised rectangles cover; false, and dst all zero, when that band is empty.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);

}  // namespace plume::gdi

/// A colour 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

/// The colour of red, green and blue (0 .. 255 each).
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
/// The red, green and blue parts of a colour.
///@{
constexpr std::uint8_t GetRValue(TColor c) {
  return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GetGValue(TColor c) {
  return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t GetBValue(TColor c) {
  return std::uint8_t((c >> 16) & 0xFF);
}
///@}

/// The sixteen named colours (0x00BBGGRR).
///@{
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
///@}
/// System colours resolve to fixed values: there is no desktop theme to ask.
/// clWindowText is black, clBtnFace a light grey (240, 240, 240), clWindow white.
///@{
constexpr TColor clWindowText = clBlack;
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clWindow = clWhite;
///@}

/// A small set of enumeration values (enumerations with at most 32 members).
template <class E>
class TSet {
 public:
  static_assert(std::is_enum_v<E>);
  constexpr TSet() = default;
  /// The set of the given values.
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Bits_ |= Bit(e);
  }
  /// Whether e is in the set.
  constexpr bool Contains(E e) const { return (Bits_ & Bit(e)) != 0; }
  /// Adds e; returns the set.
  constexpr TSet& Include(E e) {
    Bits_ |= Bit(e);
    return *this;
  }
  /// Removes e; returns the set.
  constexpr TSet& Exclude(E e) {
    Bits_ &= ~Bit(e);
    return *this;
  }
  /// Whether the set has no value.
  constexpr bool Empty() const { return Bits_ == 0; }
  /// The set as bits: bit n stands for the value n.
  constexpr std::uint32_t Bits() const { return Bits_; }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

 private:
  static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << unsigned(e); }
  std::uint32_t Bits_ = 0;
};
