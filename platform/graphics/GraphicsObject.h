#pragma once
// Base of TPen, TBrush and TFont: a change notification that fires only when an attribute
// really changes.

#include "platform/base/Classes.h"

class TGraphicsObject : public TObject {
 public:
  const TNotifyEvent& OnChange() const { return OnChange_; }
  void SetOnChange(TNotifyEvent handler) { OnChange_ = std::move(handler); }

 protected:
  void Changed() {
    if (OnChange_) OnChange_(this);
  }

 private:
  TNotifyEvent OnChange_;
};
