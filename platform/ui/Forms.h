#pragma once
// Forms (top-level windows), push buttons and labels.

#include <cstdint>
#include <string>

#include "platform/ui/Controls.h"

enum TPosition : std::uint8_t { poDesigned, poDefault, poDesktopCenter, poScreenCenter };

// A top-level window. Width and Height are the outer size; the client area is smaller by the
// frame (8 pixels each side) and the caption bar (22 pixels): ClientWidth = Width - 16,
// ClientHeight = Height - 38.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  std::int32_t ClientWidth() const override;
  std::int32_t ClientHeight() const override;
  TPosition Position() const { return Position_; }
  void SetPosition(TPosition position) { Position_ = position; }
  const TNotifyEvent& OnCreate() const { return OnCreate_; }
  void SetOnCreate(TNotifyEvent handler) { OnCreate_ = std::move(handler); }
  const TNotifyEvent& OnDestroy() const { return OnDestroy_; }
  void SetOnDestroy(TNotifyEvent handler) { OnDestroy_ = std::move(handler); }

  void Show();
  void Close();

 protected:
  bool IsTopLevel() const override { return true; }
  void CaptionChanged() override;

 private:
  TPosition Position_ = poDesigned;
  TNotifyEvent OnCreate_;
  TNotifyEvent OnDestroy_;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  std::int32_t TabOrder() const { return TabOrder_; }
  void SetTabOrder(std::int32_t order) { TabOrder_ = order; }

 protected:
  void CaptionChanged() override;

 private:
  std::int32_t TabOrder_ = 0;
};

// A text on its parent; drawn by the backend, no window of its own.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);

 protected:
  void CaptionChanged() override;
};
