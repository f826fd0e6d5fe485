#include "platform/ui/Forms.h"

#include <algorithm>

#include "platform/ui/WindowBackend.h"

namespace {

// Frame of 8 pixels on each side and a caption bar of 22 pixels.
constexpr std::int32_t kFrameWidth = 16;
constexpr std::int32_t kFrameHeight = 38;

// Creates the windows of every windowed control inside `parent`, so that they can be shown.
void CreateChildWindows(TWinControl& parent) {
  for (std::int32_t i = 0; i < parent.ControlCount(); ++i) {
    if (auto* child = dynamic_cast<TWinControl*>(parent.Controls(i)); child != nullptr) {
      child->HandleNeeded();
      CreateChildWindows(*child);
    }
  }
}

}  // namespace

// A form is hidden until it is shown.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
}

TForm::~TForm() = default;

std::int32_t TForm::ClientWidth() const {
  return std::max(Width() - kFrameWidth, 0);
}

std::int32_t TForm::ClientHeight() const {
  return std::max(Height() - kFrameHeight, 0);
}

void TForm::Show() {
  HandleNeeded();
  CreateChildWindows(*this);
  if (Visible()) {
    Window().SetVisible(true);
  } else {
    SetVisible(true);
  }
}

void TForm::Close() {
  SetVisible(false);
}

void TForm::CaptionChanged() {
  if (TNativeWindow* window = WindowIfAllocated(); window != nullptr) {
    window->SetCaption(Caption());
  }
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
}

void TButton::CaptionChanged() {
  if (TNativeWindow* window = WindowIfAllocated(); window != nullptr) {
    window->SetCaption(Caption());
  }
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}

// The parent's window shows the label, so it is asked to show it again.
void TLabel::CaptionChanged() {
  if (Parent() != nullptr) {
    if (TNativeWindow* window = Parent()->WindowIfAllocated(); window != nullptr) {
      window->Invalidate();
    }
  }
}
