#include "platform/ui/Menus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/SysUtils.h"
#include "platform/ui/WindowBackend.h"

void TMenuItem::Click() {
  if (!Enabled_ || !OnClick_) return;
  // A copy runs, so that a handler that destroys this item does not destroy itself mid-call.
  const TNotifyEvent handler = OnClick_;
  handler(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() = default;

TMenuItem* TPopupMenu::Add(std::string caption) {
  auto item = std::make_unique<TMenuItem>(this);
  item->SetCaption(std::move(caption));
  Items_.push_back(std::move(item));
  return Items_.back().get();
}

TMenuItem* TPopupMenu::Items(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EListError(Format("List index out of bounds (%d)", int(index)));
  }
  return Items_[std::size_t(index)].get();
}

void TPopupMenu::Clear() {
  // The items leave the list before they are destroyed, so an item's destruction never meets
  // a half-emptied list.
  std::vector<std::unique_ptr<TMenuItem>> items = std::move(Items_);
  Items_.clear();
  items.clear();
}

void TPopupMenu::Popup(std::int32_t X, std::int32_t Y) {
  if (PopupComponent_ == nullptr) {
    throw EInvalidOperation(Format("Popup menu '%s' is not shown for any control", Name().c_str()));
  }
  WindowBackend().ShowPopupMenu(*this, *PopupComponent_, X, Y);
}

void TPopupMenu::PopupFor(TControl& control, std::int32_t X, std::int32_t Y) {
  PopupComponent_ = &control;
  Popup(X, Y);
}

void TPopupMenu::DetachControl(const TControl* control) {
  if (PopupComponent_ == control) PopupComponent_ = nullptr;
}
