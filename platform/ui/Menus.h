#pragma once
/// @file
/// Pop-up menus: a TPopupMenu owns an ordered list of TMenuItem entries and is shown by the
/// installed window backend, usually when the user releases the right mouse button over a
/// control whose PopupMenu it is (TControl::SetPopupMenu).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Classes.h"

class TControl;
class TPopupMenu;

/// One entry of a TPopupMenu, created by TPopupMenu::Add.
class TMenuItem : public TObject {
 public:
  /// An enabled item without caption in menu; TPopupMenu::Add creates items.
  explicit TMenuItem(TPopupMenu* menu) : Menu_(menu) {}
  /// Items are not copied.
  ///@{
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  ///@}

  /// The menu that owns the item.
  TPopupMenu* Menu() const { return Menu_; }

  /// The text shown; empty by default.
  ///@{
  const std::string& Caption() const { return Caption_; }
  void SetCaption(std::string caption) { Caption_ = std::move(caption); }
  ///@}
  /// A disabled item is shown greyed out and Click does nothing.
  ///@{
  bool Enabled() const { return Enabled_; }
  void SetEnabled(bool enabled) { Enabled_ = enabled; }
  ///@}
  /// The handler run when the item is chosen; none by default.
  ///@{
  const TNotifyEvent& OnClick() const { return OnClick_; }
  void SetOnClick(TNotifyEvent handler) { OnClick_ = std::move(handler); }
  ///@}

  /// Runs OnClick with the item as Sender when the item is enabled. The handler may clear or
  /// destroy the menu (and with it this item): nothing of the item is touched after it runs.
  void Click();

  /// Expires when the item is destroyed. Code that calls back into the item later (a native
  /// menu on screen) holds it to find out whether the item still exists.
  std::weak_ptr<const void> Liveness() const { return Liveness_; }

 private:
  TPopupMenu* Menu_;
  std::string Caption_;
  bool Enabled_ = true;
  TNotifyEvent OnClick_;
  std::shared_ptr<const void> Liveness_ = std::make_shared<int>(0);
};

/// A menu of items shown at the pointer: see the file's description.
class TPopupMenu : public TComponent {
 public:
  /// An empty menu owned by AOwner.
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  /// Appends a new enabled item with this caption and returns it; the menu owns it.
  TMenuItem* Add(std::string caption = {});
  /// The number of items.
  std::int32_t Count() const { return std::int32_t(Items_.size()); }
  /// Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
  TMenuItem* Items(std::int32_t index) const;
  /// Destroys every item.
  void Clear();

  /// The control the menu was last shown for by a right-button release; nullptr before that
  /// and once that control is destroyed or lets go of the menu.
  TControl* PopupComponent() const { return PopupComponent_; }
  /// Asks the window backend to show the menu at (X, Y) in the client coordinates of
  /// PopupComponent. Without one there is nowhere to show it: raises EInvalidOperation
  /// "Popup menu 'NAME' is not shown for any control".
  void Popup(std::int32_t X, std::int32_t Y);

  /// Expires when the menu is destroyed. A control whose PopupMenu this is holds it, so that it
  /// never uses a destroyed menu; the menu itself needs nothing of the controls.
  std::weak_ptr<const void> Liveness() const { return Liveness_; }

 private:
  friend class TControl;
  /// A control lets go of the menu (another menu, or its own destruction): it is no longer the
  /// PopupComponent.
  void DetachControl(const TControl* control);
  /// Shows the menu for `control` at (X, Y) in its client coordinates.
  void PopupFor(TControl& control, std::int32_t X, std::int32_t Y);

  std::vector<std::unique_ptr<TMenuItem>> Items_;
  TControl* PopupComponent_ = nullptr;
  std::shared_ptr<const void> Liveness_ = std::make_shared<int>(0);
};
