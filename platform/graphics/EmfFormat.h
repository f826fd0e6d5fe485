#pragma once
/// @file
/// Numbers of the enhanced-metafile format that the recorder's parts share: record types, the
/// player's stock objects, pen and brush flags, and the reference device. Private to the
/// graphics library.

#include <cstdint>

#include "platform/base/Types.h"

namespace plume::emf {

/// Record types.
///@{
constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_POLYGON = 3;
constexpr std::uint32_t EMR_POLYLINE = 4;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETMAPMODE = 17;
constexpr std::uint32_t EMR_SETBKMODE = 18;
constexpr std::uint32_t EMR_SETPOLYFILLMODE = 19;
constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_MOVETOEX = 27;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_SAVEDC = 33;
constexpr std::uint32_t EMR_RESTOREDC = 34;
constexpr std::uint32_t EMR_SETWORLDTRANSFORM = 35;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_CREATEPEN = 38;
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_DELETEOBJECT = 40;
constexpr std::uint32_t EMR_ELLIPSE = 42;
constexpr std::uint32_t EMR_RECTANGLE = 43;
constexpr std::uint32_t EMR_LINETO = 54;
constexpr std::uint32_t EMR_BITBLT = 76;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_POLYGON16 = 86;
constexpr std::uint32_t EMR_POLYLINE16 = 87;
constexpr std::uint32_t EMR_POLYPOLYLINE16 = 90;
constexpr std::uint32_t EMR_CREATEDIBPATTERNBRUSHPT = 94;
constexpr std::uint32_t EMR_EXTCREATEPEN = 95;
///@}

/// Stock objects of the player, selected with the high bit set.
///@{
constexpr std::uint32_t STOCK_WHITE_BRUSH = 0x80000000;
constexpr std::uint32_t STOCK_LTGRAY_BRUSH = 0x80000001;
constexpr std::uint32_t STOCK_GRAY_BRUSH = 0x80000002;
constexpr std::uint32_t STOCK_DKGRAY_BRUSH = 0x80000003;
constexpr std::uint32_t STOCK_BLACK_BRUSH = 0x80000004;
constexpr std::uint32_t STOCK_NULL_BRUSH = 0x80000005;
constexpr std::uint32_t STOCK_WHITE_PEN = 0x80000006;
constexpr std::uint32_t STOCK_BLACK_PEN = 0x80000007;
constexpr std::uint32_t STOCK_NULL_PEN = 0x80000008;
constexpr std::uint32_t STOCK_SYSTEM_FONT = 0x8000000D;
constexpr std::uint32_t StockBit = 0x80000000;
///@}

/// Pen, brush and raster-operation values.
///@{
constexpr std::uint32_t PS_USERSTYLE = 7;
constexpr std::uint32_t PS_GEOMETRIC = 0x10000;
constexpr std::uint32_t PS_ENDCAP_FLAT = 0x200;
constexpr std::uint32_t PS_JOIN_MITER = 0x2000;
constexpr std::uint32_t BS_SOLID = 0;
constexpr std::uint32_t BS_NULL = 1;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t DIB_RGB_COLORS = 0;
///@}

/// The reference device: 1920 x 1440 pixels on 508 x 381 mm is exactly 96 pixels per inch.
///@{
constexpr std::int32_t DevicePixelsX = 1920;
constexpr std::int32_t DevicePixelsY = 1440;
constexpr std::int32_t DeviceMillimetersX = 508;
constexpr std::int32_t DeviceMillimetersY = 381;
///@}

/// A colour as the records carry it: 0x00BBGGRR, never the palette-index form.
inline std::uint32_t ColorRef(TColor color) {
  return color & 0x00FFFFFF;
}

}  // namespace plume::emf
