#pragma once
/// @file
/// The Windows-style calls the chart makes directly on a device context, with their names and
/// argument orders. Objects live in the platform's object table (ObjectTable.h, which also has
/// the stock objects) from their creation until DeleteObject. Every call may be made from any
/// thread; see ObjectTable.h for what the caller locks.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObject.h"
#include "platform/graphics/ObjectTable.h"

namespace plume::gdi {

/// Values of CreateFont's arguments.
///@{
constexpr std::uint32_t DEFAULT_CHARSET = 1;
constexpr std::uint32_t OUT_TT_PRECIS = 4;
constexpr std::uint32_t CLIP_LH_ANGLES = 16;
constexpr std::uint32_t ANTIALIASED_QUALITY = 4;
///@}

/// A new pen object; delete it with DeleteObject.
HPEN CreatePen(TPenStyle style, std::int32_t width, TColor color);
/// A new brush object; delete it with DeleteObject.
HBRUSH CreateBrushIndirect(const TLogBrush& brush);
/// A new font object; delete it with DeleteObject.
HFONT CreateFontIndirect(const TLogFont& font);
/// A new font object from the fields of TLogFont; delete it with DeleteObject.
HFONT CreateFont(std::int32_t height, std::int32_t width, std::int32_t escapement,
                 std::int32_t orientation, std::int32_t weight, std::uint32_t italic,
                 std::uint32_t underline, std::uint32_t strikeOut, std::uint32_t charSet,
                 std::uint32_t outputPrecision, std::uint32_t clipPrecision, std::uint32_t quality,
                 std::uint32_t pitchAndFamily, const std::string& face);

/// Returns the previously selected object of the same kind, nullptr for a null argument.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/// Frees the object and tells the device contexts that used it (TDeviceContext::ObjectDeleted).
/// Returns false, freeing nothing, for a null or stock object and for an object still selected
/// into a live device context.
bool DeleteObject(HGDIOBJ object);
/// TDeviceContext::SetBkMode on dc; returns the previous mode.
int SetBkMode(HDC dc, int mode);
/// TDeviceContext::SetTextColor on dc; returns the previous colour.
TColor SetTextColor(HDC dc, TColor color);
/// TDeviceContext::TextOut on dc; returns true.
bool TextOut(HDC dc, std::int32_t x, std::int32_t y, std::string_view text);
/// See TDeviceContext::DrawText.
std::int32_t DrawText(HDC dc, std::string_view text, TRect& rect, std::uint32_t format);

}  // namespace plume::gdi
