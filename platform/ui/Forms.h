#pragma once
/// @file
/// Forms (top-level windows), push buttons and labels.

#include <cstdint>
#include <string>

#include "platform/ui/Controls.h"

/// Where a form first appears: where its Left and Top say, where the window system likes, or
/// centred on the desktop or screen.
enum TPosition : std::uint8_t { poDesigned, poDefault, poDesktopCenter, poScreenCenter };

/// A top-level window. Width and Height are the outer size; the client area is smaller by the
/// frame (8 pixels each side) and the caption bar (22 pixels): ClientWidth = Width - 16,
/// ClientHeight = Height - 38.
class TForm : public TWinControl {
 public:
  /// A hidden form owned by AOwner (the application for CreateForm), 0 x 0 until placed.
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  std::int32_t ClientWidth() const override;
  std::int32_t ClientHeight() const override;
  /// Where the form first appears; poDesigned by default.
  ///@{
  TPosition Position() const { return Position_; }
  void SetPosition(TPosition position) { Position_ = position; }
  ///@}
  /// The handler run once the form is created (TApplication::CreateForm); none by default.
  ///@{
  const TNotifyEvent& OnCreate() const { return OnCreate_; }
  void SetOnCreate(TNotifyEvent handler) { OnCreate_ = std::move(handler); }
  ///@}
  /// The handler run before the form is destroyed (TApplication::DestroyForms); none by default.
  ///@{
  const TNotifyEvent& OnDestroy() const { return OnDestroy_; }
  void SetOnDestroy(TNotifyEvent handler) { OnDestroy_ = std::move(handler); }
  ///@}

  /// Makes the form visible (creating its window).
  void Show();
  /// Asks the application to close the form (TApplication::CloseForm).
  void Close();

 protected:
  bool IsTopLevel() const override { return true; }
  void CaptionChanged() override;

 private:
  TPosition Position_ = poDesigned;
  TNotifyEvent OnCreate_;
  TNotifyEvent OnDestroy_;
};

/// A push button showing its Caption; a click runs OnClick.
class TButton : public TWinControl {
 public:
  /// A button owned by AOwner.
  explicit TButton(TComponent* AOwner);
  /// The position in the keyboard focus order; 0 by default.
  ///@{
  std::int32_t TabOrder() const { return TabOrder_; }
  void SetTabOrder(std::int32_t order) { TabOrder_ = order; }
  ///@}

 protected:
  void CaptionChanged() override;

 private:
  std::int32_t TabOrder_ = 0;
};

/// A text on its parent; drawn by the backend, no window of its own.
class TLabel : public TControl {
 public:
  /// A label owned by AOwner, showing its Caption.
  explicit TLabel(TComponent* AOwner);

 protected:
  void CaptionChanged() override;
};
