#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Gdi.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowBackend.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

std::int32_t Clamp32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// The parent that is placing its children right now. A child placed by its parent keeps its
// recorded anchor distances (so that shrinking a parent to nothing and growing it again gives
// the child its old margins back) and does not ask the parent to align again. One per thread:
// forms on separate threads align at the same time.
thread_local const TWinControl* AligningParent = nullptr;

class TAligningScope {
 public:
  explicit TAligningScope(const TWinControl* parent) : Saved_(AligningParent) {
    AligningParent = parent;
  }
  ~TAligningScope() { AligningParent = Saved_; }
  TAligningScope(const TAligningScope&) = delete;
  TAligningScope& operator=(const TAligningScope&) = delete;

 private:
  const TWinControl* Saved_;
};

// The canvas of a custom control: its device context is the control's window surface, and
// the window is created when the canvas is first used.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TWinControl& control) : Control_(control) {}
  // Lets go of the surface before the window that owns it goes away.
  void Release() { FreeHandle(); }

 protected:
  TDeviceContext* CreateHandle() override { return &Control_.Window().Surface(); }

 private:
  TWinControl& Control_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (TPopupMenu* menu = PopupMenu(); menu != nullptr) menu->DetachControl(this);
  if (Parent_ != nullptr) {
    auto& siblings = Parent_->Controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    Parent_ = nullptr;
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == Parent_) return;
  for (const TControl* p = parent; p != nullptr; p = p->Parent_) {
    if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  }
  auto* windowed = dynamic_cast<TWinControl*>(this);
  // The native window belongs to the old parent's window; a new one is made on next need.
  if (windowed != nullptr) windowed->DestroyWindow();
  if (Parent_ != nullptr) {
    auto& siblings = Parent_->Controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (Parent_->HandleAllocated()) Parent_->Window_->Invalidate();
  }
  Parent_ = parent;
  if (Parent_ == nullptr) return;
  Parent_->Controls_.push_back(this);
  RecordAnchors();
  if (Align_ != alNone) Parent_->AlignControls();
  // A parent that is already on screen shows its new child at once.
  if (Parent_->HandleAllocated()) {
    if (windowed != nullptr) {
      windowed->HandleNeeded();
    } else {
      Parent_->Window_->Invalidate();
    }
  }
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
  width = std::clamp(width, 0, MaxSurfaceSide);
  height = std::clamp(height, 0, MaxSurfaceSide);
  if (left == Left_ && top == Top_ && width == Width_ && height == Height_) return;
  Left_ = left;
  Top_ = top;
  Width_ = width;
  Height_ = height;
  if (Parent_ == nullptr || Parent_ == AligningParent) return;
  RecordAnchors();
  if (Align_ != alNone) Parent_->AlignControls();
  // A control without a window of its own is shown by its parent's window.
  if (dynamic_cast<TWinControl*>(this) == nullptr && Parent_->HandleAllocated()) {
    Parent_->Window_->Invalidate();
  }
}

// The border is measured at a size large enough for any frame, because a clamped client
// size of 0 says nothing about it. Only the stored size changes for the measurement, and
// ClientWidth / ClientHeight are plain getters, so nothing else notices.
void TControl::SetClientWidth(std::int32_t w) {
  constexpr std::int32_t kProbe = 1 << 20;
  const std::int32_t saved = Width_;
  Width_ = kProbe;
  const std::int64_t border = std::int64_t(kProbe) - ClientWidth();
  Width_ = saved;
  SetWidth(Clamp32(std::int64_t(std::max(w, 0)) + border));
}

void TControl::SetClientHeight(std::int32_t h) {
  constexpr std::int32_t kProbe = 1 << 20;
  const std::int32_t saved = Height_;
  Height_ = kProbe;
  const std::int64_t border = std::int64_t(kProbe) - ClientHeight();
  Height_ = saved;
  SetHeight(Clamp32(std::int64_t(std::max(h, 0)) + border));
}

void TControl::RecordAnchors() {
  if (Parent_ == nullptr) return;
  AnchorRight_ = Clamp32(std::int64_t(Parent_->ClientWidth()) - Left_ - Width_);
  AnchorBottom_ = Clamp32(std::int64_t(Parent_->ClientHeight()) - Top_ - Height_);
}

void TControl::SetAnchors(TAnchors anchors) {
  Anchors_ = anchors;
  RecordAnchors();
}

void TControl::SetAlign(TAlign align) {
  if (align == Align_) return;
  Align_ = align;
  if (Parent_ != nullptr) {
    Parent_->AlignControls();
    RecordAnchors();
  }
}

void TControl::SetColor(TColor color) {
  if (color == Color_) return;
  Color_ = color;
  ColorChanged();
}

void TControl::SetVisible(bool visible) {
  if (visible == Visible_) return;
  Visible_ = visible;
  if (auto* windowed = dynamic_cast<TWinControl*>(this); windowed != nullptr) {
    if (windowed->HandleAllocated()) windowed->Window_->SetVisible(visible);
  } else if (Parent_ != nullptr && Parent_->HandleAllocated()) {
    Parent_->Window_->Invalidate();
  }
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == Caption_) return;
  Caption_ = caption;
  CaptionChanged();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  TPopupMenu* current = PopupMenu();
  if (menu == current) return;
  if (current != nullptr) current->DetachControl(this);
  PopupMenu_ = menu;
  PopupMenuAlive_ = menu != nullptr ? menu->Liveness() : std::weak_ptr<const void>();
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == Cursor_) return;
  Cursor_ = cursor;
  HintOrCursorChanged();
}

void TControl::SetHint(const std::string& hint) {
  if (hint == Hint_) return;
  Hint_ = hint;
  HintOrCursorChanged();
}

void TControl::SetShowHint(bool show) {
  if (show == ShowHint_) return;
  ShowHint_ = show;
  HintOrCursorChanged();
}

void TControl::HintOrCursorChanged() {
  if (auto* windowed = dynamic_cast<TWinControl*>(this); windowed != nullptr) {
    if (windowed->HandleAllocated()) {
      windowed->Window_->SetHint(ShowHint_ ? Hint_ : std::string());
      windowed->Window_->SetCursor(Cursor_);
    }
  } else if (Parent_ != nullptr && Parent_->HandleAllocated()) {
    Parent_->Window_->Invalidate();
  }
}

void TControl::MouseMove(TShiftState shift, std::int32_t X, std::int32_t Y) {
  if (OnMouseMove_) OnMouseMove_(this, shift, X, Y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, std::int32_t X, std::int32_t Y) {
  if (OnMouseDown_) OnMouseDown_(this, button, shift, X, Y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, std::int32_t X, std::int32_t Y) {
  const std::weak_ptr<const void> alive = Liveness_;
  if (OnMouseUp_) {
    const TMouseEvent handler = OnMouseUp_;  // the handler may replace itself or free us
    handler(this, button, shift, X, Y);
  }
  if (alive.expired()) return;
  // Read after the handler, which may have changed or removed the menu.
  if (TPopupMenu* menu = PopupMenu(); button == mbRight && menu != nullptr) {
    menu->PopupFor(*this, X, Y);
  }
}

void TControl::Click() {
  if (OnClick_) OnClick_(this);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Children may outlive their parent (their owner frees them later): they are detached, and
  // their windows, which live inside this one, go first.
  for (TControl* child : Controls_) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed != nullptr) {
      windowed->DestroyWindow();
    }
    child->Parent_ = nullptr;
  }
  Controls_.clear();
  DestroyWindow();
}

TControl* TWinControl::Controls(std::int32_t index) const {
  if (index < 0 || index >= ControlCount()) {
    throw EListError(Format("List index out of bounds (%d)", int(index)));
  }
  return Controls_[std::size_t(index)];
}

void TWinControl::HandleNeeded() {
  if (Window_ != nullptr) return;
  TNativeWindow* parentWindow = nullptr;
  if (!IsTopLevel()) {
    if (Parent() == nullptr) {
      throw EInvalidOperation(Format("Control '%s' has no parent window", Name().c_str()));
    }
    parentWindow = &Parent()->Window();
  }
  const TWindowParams params{Left(), Top(), ClientWidth(), ClientHeight(), Caption(), Visible()};
  std::unique_ptr<TNativeWindow> window = WindowBackend().CreateWindow(*this, parentWindow, params);
  if (window == nullptr) {
    throw EInvalidOperation(Format("Error creating window for control '%s'", Name().c_str()));
  }
  Window_ = std::move(window);
  WindowCreated();
}

TNativeWindow& TWinControl::Window() {
  HandleNeeded();
  return *Window_;
}

void TWinControl::DestroyWindow() {
  if (Window_ == nullptr) return;
  for (TControl* child : Controls_) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed != nullptr) {
      windowed->DestroyWindow();
    }
  }
  WindowDestroyed();
  Window_.reset();
}

// WM_SIZE always reports the control's current client size, and the erase message carries
// nothing of its own: each handler gets a message of its own type built from the one given,
// so any TMessage with one of these codes can be dispatched safely. The handler's Result is
// passed back.
void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE: {
      TWMSize size;
      static_cast<TMessage&>(size) = message;
      size.Width = ClientWidth();
      size.Height = ClientHeight();
      WMSize(size);
      message.Result = size.Result;
      break;
    }
    case WM_ERASEBKGND: {
      TWMEraseBkgnd erase;
      static_cast<TMessage&>(erase) = message;
      WMEraseBkgnd(erase);
      message.Result = erase.Result;
      break;
    }
    case WM_PAINT:
      WMPaint(message);
      break;
    default:
      break;
  }
}

void TWinControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
  const std::int32_t oldClientWidth = ClientWidth();
  const std::int32_t oldClientHeight = ClientHeight();
  const bool moved = left != Left() || top != Top();
  TControl::SetBounds(left, top, width, height);
  if (ClientWidth() != oldClientWidth || ClientHeight() != oldClientHeight) {
    ClientSizeChanged();
  } else if (moved && Window_ != nullptr) {
    Window_->SetBounds(Left(), Top(), ClientWidth(), ClientHeight());
  }
}

void TWinControl::ClientSizeChanged() {
  if (Window_ != nullptr) Window_->SetBounds(Left(), Top(), ClientWidth(), ClientHeight());
  AlignControls();
  if (Window_ != nullptr) {
    TWMSize message;
    message.Msg = WM_SIZE;
    message.Width = ClientWidth();
    message.Height = ClientHeight();
    Dispatch(message);
  }
}

// Aligned children take their band of the remaining client area in the order top, bottom,
// left, right, client; every other child follows its anchors: with akRight it keeps its
// distance to the right client edge (stretching when akLeft is set too, moving otherwise),
// and akBottom likewise.
void TWinControl::AlignControls() {
  TAligningScope scope(this);
  const std::vector<TControl*> children = Controls_;  // a handler may reparent a child
  const std::int32_t clientWidth = ClientWidth();
  const std::int32_t clientHeight = ClientHeight();
  std::int32_t areaLeft = 0;
  std::int32_t areaTop = 0;
  std::int32_t areaRight = clientWidth;
  std::int32_t areaBottom = clientHeight;
  const auto still = [this](TControl* c) { return c->Parent_ == this; };
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : children) {
      if (!still(c) || c->Align_ != pass) continue;
      const std::int32_t areaWidth = std::max(areaRight - areaLeft, 0);
      const std::int32_t areaHeight = std::max(areaBottom - areaTop, 0);
      switch (pass) {
        case alTop:
          c->SetBounds(areaLeft, areaTop, areaWidth, c->Height_);
          areaTop = Clamp32(std::int64_t(areaTop) + c->Height_);
          break;
        case alBottom:
          c->SetBounds(areaLeft, Clamp32(std::int64_t(areaBottom) - c->Height_), areaWidth,
                       c->Height_);
          areaBottom = c->Top_;
          break;
        case alLeft:
          c->SetBounds(areaLeft, areaTop, c->Width_, areaHeight);
          areaLeft = Clamp32(std::int64_t(areaLeft) + c->Width_);
          break;
        case alRight:
          c->SetBounds(Clamp32(std::int64_t(areaRight) - c->Width_), areaTop, c->Width_,
                       areaHeight);
          areaRight = c->Left_;
          break;
        default:
          c->SetBounds(areaLeft, areaTop, areaWidth, areaHeight);
          break;
      }
    }
  }
  for (TControl* c : children) {
    if (!still(c) || c->Align_ != alNone) continue;
    const bool left = c->Anchors_.Contains(akLeft);
    const bool right = c->Anchors_.Contains(akRight);
    const bool top = c->Anchors_.Contains(akTop);
    const bool bottom = c->Anchors_.Contains(akBottom);
    std::int32_t x = c->Left_;
    std::int32_t y = c->Top_;
    std::int32_t w = c->Width_;
    std::int32_t h = c->Height_;
    const std::int64_t rightEdge = std::int64_t(clientWidth) - c->AnchorRight_;
    const std::int64_t bottomEdge = std::int64_t(clientHeight) - c->AnchorBottom_;
    if (right) {
      if (left) {
        w = Clamp32(rightEdge - x);
      } else {
        x = Clamp32(rightEdge - w);
      }
    }
    if (bottom) {
      if (top) {
        h = Clamp32(bottomEdge - y);
      } else {
        y = Clamp32(bottomEdge - h);
      }
    }
    c->SetBounds(x, y, w, h);
  }
}

void TWinControl::WMSize(TWMSize& /*message*/) {}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  if (Window_ == nullptr) return;
  TRasterSurface& surface = Window_->Surface();
  HBRUSH brush = CreateBrushIndirect(TLogBrush{bsSolid, Color(), nullptr});
  HGDIOBJ previous = SelectObject(&surface, brush);
  surface.FillRect(TRect{0, 0, surface.Width(), surface.Height()});
  SelectObject(&surface, previous);
  DeleteObject(brush);
  message.Result = 1;
}

void TWinControl::WMPaint(TMessage& message) {
  // Only a window can be asked to repaint.
  if (Window_ == nullptr) return;
  TWMEraseBkgnd erase;
  erase.Msg = WM_ERASEBKGND;
  Dispatch(erase);
  PaintWindow();
  message.Result = 0;
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), Canvas_(std::make_unique<TControlCanvas>(*this)) {}

TCustomControl::~TCustomControl() {
  // The canvas must let go of the surface while the window still exists.
  static_cast<TControlCanvas&>(*Canvas_).Release();
}

TCanvas& TCustomControl::Canvas() {
  return *Canvas_;
}

void TCustomControl::WindowDestroyed() {
  static_cast<TControlCanvas&>(*Canvas_).Release();
}

void TCustomControl::WMSize(TWMSize& message) {
  static_cast<TControlCanvas&>(*Canvas_).Release();
  TWinControl::WMSize(message);
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
  if (style == BorderStyle_) return;
  const std::int32_t oldClientWidth = ClientWidth();
  const std::int32_t oldClientHeight = ClientHeight();
  BorderStyle_ = style;
  if (ClientWidth() != oldClientWidth || ClientHeight() != oldClientHeight) ClientSizeChanged();
}

std::int32_t TCustomPanel::ClientWidth() const {
  return BorderStyle_ == bsSingle ? std::max(Width() - 2, 0) : Width();
}

std::int32_t TCustomPanel::ClientHeight() const {
  return BorderStyle_ == bsSingle ? std::max(Height() - 2, 0) : Height();
}
