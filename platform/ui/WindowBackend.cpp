#include "platform/ui/WindowBackend.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// An offscreen window: the surface is the whole window; position, caption and visibility are
// only remembered. The surface gets its pixels when it is first asked for (to draw or to read)
// and follows a new size the next time: a window that never draws costs no memory however large
// it is, and a window sized several times between two drawings is allocated once.
class THeadlessWindow : public TNativeWindow {
 public:
  explicit THeadlessWindow(const TWindowParams& params)
      : Surface_(0, 0),
        Left_(params.Left),
        Top_(params.Top),
        Caption_(params.Caption),
        Visible_(params.Visible) {
    SetClientSize(params.ClientWidth, params.ClientHeight);
  }

  // Raises EOutOfMemory when the pixels cannot be allocated; the surface is then as before.
  TRasterSurface& Surface() override {
    if (!HasPixels()) Surface_.Resize(ClientWidth_, ClientHeight_);
    if (Waiting_) {
      // Taken out first: the draw asks for the surface itself.
      const std::function<void()> draw = std::move(Waiting_);
      Waiting_ = nullptr;
      draw();
    }
    return Surface_;
  }
  bool HasPixels() const override {
    return Surface_.Width() == ClientWidth_ && Surface_.Height() == ClientHeight_;
  }
  bool KeepsPixelsOnly() const override { return Surface_.KeepsPixelsOnly(); }
  void DrawWhenUsed(std::function<void()> draw) override {
    Waiting_ = nullptr;
    if (!draw) return;
    if (HasPixels()) {
      draw();
    } else {
      Waiting_ = std::move(draw);
    }
  }
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t clientWidth,
                 std::int32_t clientHeight) override {
    Left_ = left;
    Top_ = top;
    SetClientSize(clientWidth, clientHeight);
  }
  void SetCaption(const std::string& caption) override { Caption_ = caption; }
  void SetVisible(bool visible) override { Visible_ = visible; }
  void Invalidate() override {}

 private:
  // The size the surface takes when next asked for, as the surface counts it.
  void SetClientSize(std::int32_t width, std::int32_t height) {
    ClientWidth_ = width > 0 && height > 0 ? std::min(width, MaxSurfaceSide) : 0;
    ClientHeight_ = width > 0 && height > 0 ? std::min(height, MaxSurfaceSide) : 0;
  }

  TRasterSurface Surface_;
  std::function<void()> Waiting_;  // the draw that runs when the surface is next used
  std::int32_t ClientWidth_ = 0;
  std::int32_t ClientHeight_ = 0;
  std::int32_t Left_;
  std::int32_t Top_;
  std::string Caption_;
  bool Visible_;
};

// The installed backend. It is deliberately never destroyed: forms may still be torn down
// (and show messages) while other static objects are destroyed at program exit. Readers load
// the pointer without a lock; installing takes the lock, so that two installs cannot lose a
// backend.
struct TBackendSlot {
  std::mutex Lock;
  std::unique_ptr<TWindowBackend> Owner = std::make_unique<THeadlessBackend>();
  std::atomic<TWindowBackend*> Current{Owner.get()};
};

TBackendSlot& Slot() {
  static auto* const slot = new TBackendSlot();
  return *slot;
}

}  // namespace

TWindowBackend& WindowBackend() {
  return *Slot().Current.load(std::memory_order_acquire);
}

// Windows made by the previous backend keep working only as long as that backend lives; the
// caller holds the returned object for as long as such windows exist. Installing nullptr
// installs a fresh headless backend, so there is always one.
std::unique_ptr<TWindowBackend> InstallWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  if (backend == nullptr) backend = std::make_unique<THeadlessBackend>();
  TBackendSlot& slot = Slot();
  std::lock_guard guard(slot.Lock);
  std::unique_ptr<TWindowBackend> previous = std::move(slot.Owner);
  slot.Owner = std::move(backend);
  slot.Current.store(slot.Owner.get(), std::memory_order_release);
  return previous;
}

std::unique_ptr<TNativeWindow> THeadlessBackend::CreateWindow(TWinControl& /*control*/,
                                                              TNativeWindow* /*parent*/,
                                                              const TWindowParams& params) {
  return std::make_unique<THeadlessWindow>(params);
}

void THeadlessBackend::ShowMessage(const std::string& text) {
  std::lock_guard guard(Lock_);
  Messages_.push_back(text);
}

void THeadlessBackend::ClearMessages() {
  std::lock_guard guard(Lock_);
  Messages_.clear();
}

void THeadlessBackend::ShowPopupMenu(TPopupMenu& menu, TControl& control, std::int32_t X,
                                     std::int32_t Y) {
  std::lock_guard guard(Lock_);
  PopupRequests_.push_back({&menu, &control, X, Y});
}

void THeadlessBackend::ClearPopupRequests() {
  std::lock_guard guard(Lock_);
  PopupRequests_.clear();
}

std::uint64_t THeadlessBackend::StartTimer(std::uint32_t intervalMs, std::function<void()> tick) {
  const std::lock_guard<std::mutex> hold(Lock_);
  const std::uint32_t interval = std::max<std::uint32_t>(intervalMs, 1);
  const std::uint64_t id = NextTimer_++;
  Timers_.emplace(id, TTimerEntry{interval, Now_ + interval,
                                  std::make_shared<std::function<void()>>(std::move(tick))});
  return id;
}

void THeadlessBackend::StopTimer(std::uint64_t id) {
  const std::lock_guard<std::mutex> hold(Lock_);
  Timers_.erase(id);
}

void THeadlessBackend::AdvanceTime(std::uint64_t ms) {
  const std::uint64_t until = Now_ + ms;
  for (;;) {
    std::shared_ptr<std::function<void()>> tick;
    {
      const std::lock_guard<std::mutex> hold(Lock_);
      auto next = Timers_.end();
      for (auto it = Timers_.begin(); it != Timers_.end(); ++it) {
        if (it->second.Due <= until &&
            (next == Timers_.end() || it->second.Due < next->second.Due)) {
          next = it;
        }
      }
      if (next == Timers_.end()) break;
      Now_ = next->second.Due;
      next->second.Due += next->second.Interval;
      // The tick is kept alive by this copy should it stop its own timer.
      tick = next->second.Tick;
    }
    (*tick)();
  }
  const std::lock_guard<std::mutex> hold(Lock_);
  Now_ = until;
}

void THeadlessBackend::SetClipboard(std::vector<TClipboardFormat> formats) {
  const std::lock_guard<std::mutex> hold(Lock_);
  Clipboard_ = std::move(formats);
}

std::vector<TClipboardFormat> THeadlessBackend::Clipboard() const {
  const std::lock_guard<std::mutex> hold(Lock_);
  return Clipboard_;
}
