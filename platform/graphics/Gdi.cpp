#include "platform/graphics/Gdi.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// Storage for a process-wide object that is never destroyed, so that objects destroyed during
// program exit (a static canvas, a window) can still reach it. What it holds stays reachable,
// so leak checkers do not report it.
template <class T>
class TNeverDestroyed {
 public:
  template <class... TArgs>
  explicit TNeverDestroyed(TArgs&&... args) {
    new (Storage_) T(std::forward<TArgs>(args)...);
  }
  T& Get() { return *std::launder(reinterpret_cast<T*>(Storage_)); }

 private:
  alignas(T) unsigned char Storage_[sizeof(T)];
};

// Every pen, brush and font made by the Create* calls, from creation until DeleteObject.
struct TObjectTable {
  std::mutex Lock;
  std::unordered_map<const TGdiObject*, std::unique_ptr<TGdiObject>> Objects;
};

TObjectTable& Table() {
  static TNeverDestroyed<TObjectTable> table;
  return table.Get();
}

template <class TLog>
HGDIOBJ AddObject(TLog log) {
  auto object = std::make_unique<TGdiObject>(std::move(log));
  HGDIOBJ handle = object.get();
  TObjectTable& table = Table();
  std::lock_guard guard(table.Lock);
  table.Objects.emplace(handle, std::move(object));
  return handle;
}

TLogPen MakePen(TPenStyle style, TColor color) {
  TLogPen pen;
  pen.Style = style;
  pen.Color = color;
  return pen;
}

TLogBrush MakeBrush(TBrushStyle style, TColor color) {
  TLogBrush brush;
  brush.Style = style;
  brush.Color = color;
  return brush;
}

using TStockArray = std::array<TGdiObject, 6>;

TStockArray& StockObjects() {
  // Same order as TStockObject. Never destroyed: contexts alive at exit may still refer to them.
  static TNeverDestroyed<TStockArray> stock(
      TStockArray{TGdiObject(MakePen(psSolid, clBlack)), TGdiObject(MakePen(psClear, clBlack)),
                  TGdiObject(MakeBrush(bsSolid, clWhite)), TGdiObject(MakeBrush(bsSolid, clBlack)),
                  TGdiObject(MakeBrush(bsClear, clBlack)), TGdiObject(TLogFont{})});
  return stock.Get();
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

HGDIOBJ GetStockObject(TStockObject which) {
  const auto index = std::size_t(which);
  TStockArray& stock = StockObjects();
  if (index >= stock.size()) return nullptr;
  return &stock[index];
}

bool IsStockObject(HGDIOBJ object) {
  if (object == nullptr) return false;
  TStockArray& stock = StockObjects();
  for (const TGdiObject& s : stock) {
    if (&s == object) return true;
  }
  return false;
}

bool IsGdiObject(HGDIOBJ object) {
  if (object == nullptr) return false;
  if (IsStockObject(object)) return true;
  TObjectTable& table = Table();
  std::lock_guard guard(table.Lock);
  return table.Objects.contains(object);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr) return nullptr;
  return dc->SelectObject(object);
}

bool DeleteObject(HGDIOBJ object) {
  if (object == nullptr || IsStockObject(object)) return false;
  std::unique_ptr<TGdiObject> owned;
  {
    TObjectTable& table = Table();
    std::lock_guard guard(table.Lock);
    auto it = table.Objects.find(object);
    if (it == table.Objects.end()) return false;  // unknown or already deleted
    if (TDeviceContext::IsSelectedAnywhere(object)) return false;
    owned = std::move(it->second);
    table.Objects.erase(it);
  }
  TDeviceContext::NotifyObjectDeleted(*owned);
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
