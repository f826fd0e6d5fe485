/*
 * Puts Windows-style free functions over the object table and the device contexts. The creation
 * functions pack their arguments into a logical description, which AddObject wraps in a TGdiObject
 * and enters in the table. The calls that take a device context forward to its method of the same
 * name, or return a neutral value when the context is null. DeleteObject works on the table first
 * and then notifies the contexts.
 */
#include "platform/graphics/Gdi.h"

#include <memory>
#include <utility>

namespace plume::gdi {

namespace {

// The type of the description picks the TGdiObject constructor and with it the object's Kind, so
// one template serves pens, brushes and fonts.
template <class TLog>
HGDIOBJ AddObject(TLog log) {
  return AddGdiObject(std::make_unique<TGdiObject>(std::move(log)));
}

}  // namespace

HPEN CreatePen(TPenStyle style, std::int32_t width, TColor color) {
  TLogPen pen;
  pen.Style = style;
  pen.Width = width;
  pen.Color = color;
  return AddObject(std::move(pen));
}

HBRUSH CreateBrushIndirect(const TLogBrush& brush) {
  return AddObject(brush);
}

HFONT CreateFontIndirect(const TLogFont& font) {
  return AddObject(font);
}

HFONT CreateFont(std::int32_t height, std::int32_t width, std::int32_t escapement,
                 std::int32_t orientation, std::int32_t weight, std::uint32_t italic,
                 std::uint32_t underline, std::uint32_t strikeOut, std::uint32_t charSet,
                 std::uint32_t outputPrecision, std::uint32_t clipPrecision, std::uint32_t quality,
                 std::uint32_t pitchAndFamily, const std::string& face) {
  TLogFont font;
  font.Height = height;
  font.Width = width;
  font.Escapement = escapement;
  font.Orientation = orientation;
  font.Weight = weight;
  font.Italic = italic != 0;
  font.Underline = underline != 0;
  font.StrikeOut = strikeOut != 0;
  // The byte-sized fields keep the low byte, as the Windows structure does.
  font.CharSet = std::uint8_t(charSet & 0xFF);
  font.OutPrecision = std::uint8_t(outputPrecision & 0xFF);
  font.ClipPrecision = std::uint8_t(clipPrecision & 0xFF);
  font.Quality = std::uint8_t(quality & 0xFF);
  font.PitchAndFamily = std::uint8_t(pitchAndFamily & 0xFF);
  font.FaceName = face;
  return AddObject(std::move(font));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr) return nullptr;
  return dc->SelectObject(object);
}

bool DeleteObject(HGDIOBJ object) {
  TObjectUsers users;
  std::unique_ptr<TGdiObject> owned = RemoveGdiObject(object, users);
  // A null result means the table gave nothing up, so there is nobody to notify.
  if (owned == nullptr) return false;
  // The object has left the table but stays alive in owned until this function returns, so the
  // contexts can still read its id and kind while they drop their references.
  TDeviceContext::NotifyObjectDeleted(*owned, users);
  return true;
}

int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr) return 0;
  return dc->SetBkMode(mode);
}

TColor SetTextColor(HDC dc, TColor color) {
  if (dc == nullptr) return clBlack;
  return dc->SetTextColor(color);
}

bool TextOut(HDC dc, std::int32_t x, std::int32_t y, std::string_view text) {
  if (dc == nullptr) return false;
  dc->TextOut(x, y, text);
  return true;
}

std::int32_t DrawText(HDC dc, std::string_view text, TRect& rect, std::uint32_t format) {
  if (dc == nullptr) return 0;
  return dc->DrawText(text, rect, format);
}

}  // namespace plume::gdi
