/*
 * Keeps a device context in step with a pen, a brush and a font, and draws through it. Drawing and
 * measuring calls run Sync first, which obtains the context from RequireDC and selects matching
 * objects, and then forward to DC_. The context is looked up lazily and its serial is checked on
 * each use, so a canvas may outlive it. FreeHandle returns the canvas to the state without context
 * or objects, from which the next call starts again.
 */
#include "platform/graphics/Canvas.h"

#include "platform/base/SysUtils.h"
#include "platform/graphics/Gdi.h"

using namespace plume::gdi;  // the Windows-style calls and constants

// A non-null dc must be live here, since its serial is read at once.
TCanvas::TCanvas(TDeviceContext* dc) : DC_(dc), DCSerial_(dc != nullptr ? dc->Serial() : 0) {}

TCanvas::~TCanvas() {
  FreeHandle();
}

TDeviceContext* TCanvas::CreateHandle() {
  throw EInvalidOperation("Canvas does not allow drawing");
}

TDeviceContext& TCanvas::RequireDC() {
  // A context destroyed behind the canvas's back is forgotten rather than used.
  if (DC_ != nullptr && !TDeviceContext::IsLive(DC_, DCSerial_)) FreeHandle();
  // Also reached when the context given to the constructor has died; CreateHandle then has to
  // supply another, and the default one raises.
  if (DC_ == nullptr) {
    TDeviceContext* dc = CreateHandle();
    if (dc == nullptr) throw EInvalidOperation("Canvas does not allow drawing");
    DC_ = dc;
    DCSerial_ = dc->Serial();
  }
  return *DC_;
}

void TCanvas::FreeHandle() {
  // Liveness decides only whether objects are deselected; they are deleted either way. A second
  // call finds only null handles and does nothing.
  const bool live = DC_ != nullptr && TDeviceContext::IsLive(DC_, DCSerial_);
  HGDIOBJ* own[] = {&OwnPen_, &OwnBrush_, &OwnFont_};
  const TStockObject stock[] = {TStockObject::BlackPen, TStockObject::WhiteBrush,
                                TStockObject::DefaultFont};
  for (std::size_t i = 0; i < 3; ++i) {
    HGDIOBJ& object = *own[i];
    if (object == nullptr) continue;
    // An object someone else selected stays in place; only the canvas's own gives way to the stock
    // one, before it is deleted.
    if (live && DC_->SelectedObject(object->Kind()) == object) {
      DC_->SelectObject(GetStockObject(stock[i]));
    }
    DeleteObject(object);
    object = nullptr;
  }
  DC_ = nullptr;
  DCSerial_ = 0;
}

namespace {

// Makes `own` an object for `wanted` selected into dc: a new object only when the attributes
// changed (the replaced one is deleted), a reselection when something else was selected.
template <class TLog, class TCreate, class TRead>
void SyncObject(TDeviceContext& dc, HGDIOBJ& own, TGdiObjectKind kind, const TLog& wanted,
                TCreate create, TRead read) {
  if (own != nullptr && read(*own) == wanted) {
    if (dc.SelectedObject(kind) != own) dc.SelectObject(own);
    return;
  }
  // The order matters: the old object stays selected until the new one replaces it, and only then
  // is deleted. For a pen going from width 1 to 2, the width 2 pen is created and selected before
  // the width 1 pen goes.
  HGDIOBJ created = create(wanted);
  dc.SelectObject(created);
  if (own != nullptr) DeleteObject(own);
  own = created;
}

}  // namespace

void TCanvas::Sync() {
  TDeviceContext& dc = RequireDC();
  SyncObject(
      dc, OwnPen_, TGdiObjectKind::Pen, Pen_.LogPen(),
      [](const TLogPen& p) { return CreatePen(p.Style, p.Width, p.Color); },
      [](const TGdiObject& o) -> const TLogPen& { return o.Pen(); });
  SyncObject(
      dc, OwnBrush_, TGdiObjectKind::Brush, Brush_.LogBrush(),
      [](const TLogBrush& b) { return CreateBrushIndirect(b); },
      [](const TGdiObject& o) -> const TLogBrush& { return o.Brush(); });
  SyncObject(
      dc, OwnFont_, TGdiObjectKind::Font, Font_.LogFont(),
      [](const TLogFont& f) { return CreateFontIndirect(f); },
      [](const TGdiObject& o) -> const TLogFont& { return o.Font(); });
  if (dc.TextColor() != Font_.Color()) dc.SetTextColor(Font_.Color());
  // Text is drawn on the brush colour with a solid brush and on nothing with a clear one.
  const int mode = Brush_.Style() == bsClear ? TRANSPARENT : OPAQUE;
  if (dc.BkMode() != mode) dc.SetBkMode(mode);
  // In transparent mode the context keeps its old background colour; the first Sync after a return
  // to opaque brings it up to date.
  if (mode == OPAQUE && dc.BkColor() != Brush_.Color()) dc.SetBkColor(Brush_.Color());
}

void TCanvas::MoveTo(std::int32_t X, std::int32_t Y) {
  Sync();
  DC_->MoveTo(X, Y);
}

void TCanvas::LineTo(std::int32_t X, std::int32_t Y) {
  Sync();
  DC_->LineTo(X, Y);
}

TPoint TCanvas::PenPos() {
  // No Sync, as the position depends on no selected object, though a context may still be created.
  return RequireDC().CurrentPosition();
}

void TCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  Rectangle(TRect{X1, Y1, X2, Y2});
}

void TCanvas::Rectangle(const TRect& r) {
  Sync();
  DC_->Rectangle(r);
}

void TCanvas::Ellipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  Ellipse(TRect{X1, Y1, X2, Y2});
}

void TCanvas::Ellipse(const TRect& r) {
  Sync();
  DC_->Ellipse(r);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  Sync();
  DC_->Polygon(points);
}

void TCanvas::FillRect(const TRect& r) {
  Sync();
  DC_->FillRect(r);
}

void TCanvas::TextOut(std::int32_t X, std::int32_t Y, std::string_view text) {
  Sync();
  DC_->TextOut(X, Y, text);
}

std::int32_t TCanvas::TextWidth(std::string_view text) {
  return TextExtent(text).cx;
}

std::int32_t TCanvas::TextHeight(std::string_view text) {
  return TextExtent(text).cy;
}

TSize TCanvas::TextExtent(std::string_view text) {
  // The context measures with its selected font, so a changed Font_ must be selected first.
  Sync();
  return DC_->TextExtent(text);
}

HDC TCanvas::Handle() {
  // Later changes to the pen, brush or font reach the returned context only with the next Sync.
  Sync();
  return DC_;
}
