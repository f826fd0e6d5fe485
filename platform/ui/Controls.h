#pragma once
/// @file
/// Visual controls, free of any window toolkit. A windowed control gets its native window from
/// the installed window backend (WindowBackend.h) on first need; the headless backend, the
/// default, gives each window an offscreen raster surface of its client size.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/Messages.h"
#include "platform/base/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"

class TWinControl;
class TNativeWindow;
class TPopupMenu;

/// A mouse pointer shape. crDefault lets the window system choose (the parent's pointer).
using TCursor = std::int16_t;
/// Pointer shapes: the window system's choice, the arrow, a cross and a pointing hand.
///@{
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crHandPoint = -21;
///@}

/// How a control names its help topic: by HelpKeyword or by the number HelpContext.
enum THelpType : std::uint8_t { htKeyword, htContext };
/// The number of a help topic.
using THelpContext = std::int32_t;

/// The edges of the parent a control keeps its distance to when the parent is resized.
enum TAnchorKind : std::uint8_t { akLeft = 0, akTop = 1, akRight = 2, akBottom = 3 };
/// A set of anchors; akLeft and akTop by default: the control keeps its place and size.
using TAnchors = TSet<TAnchorKind>;
/// Alignment in the parent: none, or filling the top, bottom, left or right strip or the whole
/// client area that is left.
enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
/// The keys and mouse buttons held during a mouse event.
enum TShiftStateKind : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };
/// A set of TShiftStateKind.
using TShiftState = TSet<TShiftStateKind>;

/// Virtual-key codes of KeyDown: letters and digits are their upper-case ASCII codes.
///@{
constexpr std::uint16_t VK_HOME = 0x24;
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_UP = 0x26;
constexpr std::uint16_t VK_RIGHT = 0x27;
constexpr std::uint16_t VK_DOWN = 0x28;
constexpr std::uint16_t VK_ADD = 0x6B;
constexpr std::uint16_t VK_SUBTRACT = 0x6D;
///@}
/// The mouse buttons.
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
/// A panel's border: none, or a single line (one pixel on each side).
enum TBorderStyle : std::uint8_t { bsNone, bsSingle };
/// Bevel looks, kept for callers; nothing draws them.
enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
/// Bevel kinds, kept for callers; nothing draws them.
enum TBevelKind : std::uint8_t { bkNone, bkTile, bkSoft, bkFlat };

/// A mouse-move handler: the control, the keys held and the position in client pixels.
using TMouseMoveEvent =
    std::function<void(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
/// A mouse-button handler: the control, the button, the keys held and the position in client
/// pixels.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       std::int32_t X, std::int32_t Y)>;

/// A visual control: a place and size in its parent, a caption, a colour, a font, mouse events,
/// a pop-up menu, a pointer shape and a tooltip.
class TControl : public TComponent {
 public:
  /// A control owned by AOwner, without parent, 0 x 0 at (0, 0), visible, clBtnFace.
  explicit TControl(TComponent* AOwner);
  ~TControl() override;  ///< leaves its parent

  /// The windowed control the control is shown in, or nullptr; setting it moves the control
  /// there.
  ///@{
  TWinControl* Parent() const { return Parent_; }
  virtual void SetParent(TWinControl* parent);
  ///@}

  /// Place in the parent's client area and outer size, in pixels; each setter is a SetBounds.
  ///@{
  std::int32_t Left() const { return Left_; }
  std::int32_t Top() const { return Top_; }
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  void SetLeft(std::int32_t v) { SetBounds(v, Top_, Width_, Height_); }
  void SetTop(std::int32_t v) { SetBounds(Left_, v, Width_, Height_); }
  void SetWidth(std::int32_t v) { SetBounds(Left_, Top_, v, Height_); }
  void SetHeight(std::int32_t v) { SetBounds(Left_, Top_, Width_, v); }
  ///@}
  /// Negative sizes count as 0, sizes above MaxSurfaceSide (DeviceContext.h) as that. Moves and
  /// resizes the native window if there is one (a resize sends WM_SIZE) and re-applies the
  /// anchors of the children.
  virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height);

  /// Size of the client area: the outer size less the border (1 pixel each side for bsSingle
  /// panels; the frame and caption bar for forms). Never negative.
  ///@{
  virtual std::int32_t ClientWidth() const { return Width_; }
  virtual std::int32_t ClientHeight() const { return Height_; }
  ///@}
  /// Sets the outer size that gives this client size (also from a size too small for the
  /// border, where the client size reads 0).
  ///@{
  void SetClientWidth(std::int32_t w);
  void SetClientHeight(std::int32_t h);
  ///@}

  /// The parent's edges the control keeps its distance to; akLeft and akTop by default.
  ///@{
  TAnchors Anchors() const { return Anchors_; }
  void SetAnchors(TAnchors anchors);
  ///@}
  /// Alignment in the parent (alClient fills it); alNone by default.
  ///@{
  TAlign Align() const { return Align_; }
  void SetAlign(TAlign align);
  ///@}
  /// The background colour; clBtnFace by default (a chart sets white).
  ///@{
  TColor Color() const { return Color_; }
  void SetColor(TColor color);
  ///@}
  /// Whether the control is shown; true by default.
  ///@{
  bool Visible() const { return Visible_; }
  void SetVisible(bool visible);
  ///@}
  /// The text of a form's title bar, a button or a label; empty by default.
  ///@{
  const std::string& Caption() const { return Caption_; }
  void SetCaption(const std::string& caption);
  ///@}
  /// The control's font.
  TFont& Font() { return Font_; }

  /// The menu shown when the right mouse button is released over the control; not owned. Once
  /// the menu is destroyed this is nullptr, never a freed menu.
  ///@{
  TPopupMenu* PopupMenu() const { return PopupMenuAlive_.expired() ? nullptr : PopupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  ///@}
  /// The pointer shape over the control; crDefault by default.
  ///@{
  TCursor Cursor() const { return Cursor_; }
  void SetCursor(TCursor cursor);
  ///@}
  /// The tooltip text; the window system shows it only while ShowHint is true.
  ///@{
  const std::string& Hint() const { return Hint_; }
  void SetHint(const std::string& hint);
  ///@}
  /// Whether the tooltip is shown; false by default.
  ///@{
  bool ShowHint() const { return ShowHint_; }
  void SetShowHint(bool show);
  ///@}
  /// How the help topic is named; htContext by default.
  ///@{
  THelpType HelpType() const { return HelpType_; }
  void SetHelpType(THelpType type) { HelpType_ = type; }
  ///@}
  /// The help topic's keyword; empty by default.
  ///@{
  const std::string& HelpKeyword() const { return HelpKeyword_; }
  void SetHelpKeyword(std::string keyword) { HelpKeyword_ = std::move(keyword); }
  ///@}
  /// The help topic's number; 0 by default.
  ///@{
  THelpContext HelpContext() const { return HelpContext_; }
  void SetHelpContext(THelpContext context) { HelpContext_ = context; }
  ///@}

  /// The handler of mouse moves over the control; none by default.
  ///@{
  const TMouseMoveEvent& OnMouseMove() const { return OnMouseMove_; }
  void SetOnMouseMove(TMouseMoveEvent handler) { OnMouseMove_ = std::move(handler); }
  ///@}
  /// The handler of a mouse button pressed over the control; none by default.
  ///@{
  const TMouseEvent& OnMouseDown() const { return OnMouseDown_; }
  void SetOnMouseDown(TMouseEvent handler) { OnMouseDown_ = std::move(handler); }
  ///@}
  /// The handler of a mouse button released over the control; none by default.
  ///@{
  const TMouseEvent& OnMouseUp() const { return OnMouseUp_; }
  void SetOnMouseUp(TMouseEvent handler) { OnMouseUp_ = std::move(handler); }
  ///@}
  /// The handler of a click; none by default.
  ///@{
  const TNotifyEvent& OnClick() const { return OnClick_; }
  void SetOnClick(TNotifyEvent handler) { OnClick_ = std::move(handler); }
  ///@}

  /// Input, in client coordinates; called by the window backend (and by tests).
  ///@{
  virtual void MouseMove(TShiftState shift, std::int32_t X, std::int32_t Y);
  virtual void MouseDown(TMouseButton button, TShiftState shift, std::int32_t X, std::int32_t Y);
  ///@}
  /// Runs OnMouseUp; after a right-button release, then shows the PopupMenu (if the control
  /// still has one) at the pointer.
  virtual void MouseUp(TMouseButton button, TShiftState shift, std::int32_t X, std::int32_t Y);
  /// Runs OnClick.
  virtual void Click();
  /// The mouse wheel turned by WheelDelta (120 a notch; positive away from the user) with the
  /// pointer at (X, Y); a left double click; a key pressed while the control's window has the
  /// keyboard (Key a VK_ code or an upper-case letter or digit). Nothing happens by default.
  ///@{
  virtual void MouseWheel(TShiftState /*shift*/, std::int32_t /*WheelDelta*/, std::int32_t /*X*/,
                          std::int32_t /*Y*/) {}
  virtual void DblClick() {}
  virtual void KeyDown(std::uint16_t /*Key*/, TShiftState /*shift*/) {}
  ///@}

 protected:
  /// Called after Caption or Color changed, for derived controls to follow.
  ///@{
  virtual void CaptionChanged() {}
  virtual void ColorChanged() {}
  ///@}

 private:
  friend class TWinControl;
  /// Stores the distances to the parent's right and bottom client edges.
  void RecordAnchors();
  /// Tells the native window (or, for a control without one, the parent's) about Hint,
  /// ShowHint and Cursor.
  void HintOrCursorChanged();
  TWinControl* Parent_ = nullptr;
  std::int32_t Left_ = 0;
  std::int32_t Top_ = 0;
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  TAnchors Anchors_{akLeft, akTop};
  TAlign Align_ = alNone;
  TColor Color_ = clBtnFace;
  bool Visible_ = true;
  std::string Caption_;
  TFont Font_;
  TPopupMenu* PopupMenu_ = nullptr;
  std::weak_ptr<const void> PopupMenuAlive_;  ///< PopupMenu_->Liveness()
  TCursor Cursor_ = crDefault;
  std::string Hint_;
  bool ShowHint_ = false;
  THelpType HelpType_ = htContext;
  std::string HelpKeyword_;
  THelpContext HelpContext_ = 0;
  /// Distances to the parent's right and bottom client edges, kept for akRight / akBottom.
  std::int32_t AnchorRight_ = 0;
  std::int32_t AnchorBottom_ = 0;
  TMouseMoveEvent OnMouseMove_;
  TMouseEvent OnMouseDown_;
  TMouseEvent OnMouseUp_;
  TNotifyEvent OnClick_;
  /// Expires when the control is destroyed: input handlers may free the control they run for.
  std::shared_ptr<const void> Liveness_ = std::make_shared<int>(0);
};

/// A control with a native window of its own.
class TWinControl : public TControl {
 public:
  /// A windowed control owned by AOwner; its window is made on first need.
  explicit TWinControl(TComponent* AOwner);
  /// Destroys the window; the children leave it.
  ~TWinControl() override;

  /// The child controls, in the order they got this parent; Controls raises EListError outside
  /// 0 .. ControlCount() - 1.
  ///@{
  std::int32_t ControlCount() const { return std::int32_t(Controls_.size()); }
  TControl* Controls(std::int32_t index) const;
  ///@}

  /// Whether the native window exists.
  bool HandleAllocated() const { return Window_ != nullptr; }
  /// Creates the native window (and those of the parents) if needed. A control that is not a
  /// top-level window and has no parent raises EInvalidOperation
  /// "Control 'NAME' has no parent window".
  void HandleNeeded();
  TNativeWindow& Window();  ///< HandleNeeded, then the window
  /// The native window, or nullptr before it exists.
  TNativeWindow* WindowIfAllocated() const { return Window_.get(); }

  /// Routes WM_SIZE, WM_ERASEBKGND and WM_PAINT to the handlers below.
  virtual void Dispatch(TMessage& message);
  /// As TControl::SetBounds, and resizes the native window.
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height) override;

 protected:
  /// Top-level controls (forms) need no parent.
  virtual bool IsTopLevel() const { return false; }
  /// Default size handling: nothing beyond the platform's own bookkeeping.
  virtual void WMSize(TWMSize& message);
  /// Default erase: fills the client area with Color.
  virtual void WMEraseBkgnd(TWMEraseBkgnd& message);
  /// Repaint request: erase (unless a handler sets Result to 1), then PaintWindow.
  virtual void WMPaint(TMessage& message);
  /// Painting of the client area, and the window's creation and destruction, for derived
  /// controls.
  ///@{
  virtual void PaintWindow() {}
  virtual void WindowCreated() {}
  virtual void WindowDestroyed() {}
  ///@}
  /// After the client size changed: resizes the native window, places the aligned and
  /// anchored children again and sends WM_SIZE (when the window exists).
  void ClientSizeChanged();

 private:
  friend class TControl;
  /// Places the children by their Align and Anchors within the client area.
  void AlignControls();
  void DestroyWindow();
  std::vector<TControl*> Controls_;
  std::unique_ptr<TNativeWindow> Window_;
};

/// A windowed control with a canvas on its own window.
class TCustomControl : public TWinControl {
 public:
  /// A windowed control with a canvas, owned by AOwner.
  explicit TCustomControl(TComponent* AOwner);
  /// Frees the canvas.
  ~TCustomControl() override;
  /// Drawing on it needs the window: the first drawing or measuring call creates it.
  TCanvas& Canvas();

 protected:
  /// Draws the control on Canvas(); called for every repaint request.
  virtual void Paint() {}
  void PaintWindow() override { Paint(); }
  void WindowDestroyed() override;
  /// Lets the canvas go of the surface, so that its next use finds the surface at the new size.
  void WMSize(TWMSize& message) override;

 private:
  std::unique_ptr<TCanvas> Canvas_;
};

/// A windowed control with a border: the base of the chart.
class TCustomPanel : public TCustomControl {
 public:
  /// A panel owned by AOwner, without border.
  explicit TCustomPanel(TComponent* AOwner);

  /// bsSingle draws a one-pixel frame and makes the client area 2 pixels smaller each way;
  /// bsNone by default (a chart sets bsSingle).
  ///@{
  TBorderStyle BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  ///@}
  /// Bevel settings, kept for callers; nothing draws them.
  ///@{
  TBevelCut BevelOuter() const { return BevelOuter_; }
  void SetBevelOuter(TBevelCut cut) { BevelOuter_ = cut; }
  TBevelCut BevelInner() const { return BevelInner_; }
  void SetBevelInner(TBevelCut cut) { BevelInner_ = cut; }
  TBevelKind BevelKind() const { return BevelKind_; }
  void SetBevelKind(TBevelKind kind) { BevelKind_ = kind; }
  ///@}
  /// Whether colour, background and font come from the parent; kept for callers, no effect here.
  ///@{
  bool ParentColor() const { return ParentColor_; }
  void SetParentColor(bool v) { ParentColor_ = v; }
  bool ParentBackground() const { return ParentBackground_; }
  void SetParentBackground(bool v) { ParentBackground_ = v; }
  bool ParentFont() const { return ParentFont_; }
  void SetParentFont(bool v) { ParentFont_ = v; }
  ///@}
  /// Whether the border is painted with the desktop theme; kept for callers, no effect here.
  ///@{
  bool ThemedBorder() const { return ThemedBorder_; }
  void SetThemedBorder(bool v) { ThemedBorder_ = v; }
  ///@}

  /// The client size: the outer size less the border.
  ///@{
  std::int32_t ClientWidth() const override;
  std::int32_t ClientHeight() const override;
  ///@}

 private:
  TBorderStyle BorderStyle_ = bsNone;
  TBevelCut BevelOuter_ = bvRaised;
  TBevelCut BevelInner_ = bvNone;
  TBevelKind BevelKind_ = bkNone;
  bool ParentColor_ = true;
  bool ParentBackground_ = true;
  bool ParentFont_ = true;
  bool ThemedBorder_ = false;
};
