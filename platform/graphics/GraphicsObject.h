#pragma once
/// @file
/// Base of TPen, TBrush and TFont: a change notification that fires only when an attribute
/// really changes.

#include "platform/base/Classes.h"

/// TPen, TBrush and TFont derive from it; see the file's description.
class TGraphicsObject : public TObject {
 public:
  /// The handler run after an attribute changed; none by default.
  ///@{
  const TNotifyEvent& OnChange() const { return OnChange_; }
  void SetOnChange(TNotifyEvent handler) { OnChange_ = std::move(handler); }
  ///@}

 protected:
  /// Runs OnChange; the setters of derived classes call it after a real change.
  void Changed() {
    if (OnChange_) OnChange_(this);
  }

 private:
  TNotifyEvent OnChange_;
};
