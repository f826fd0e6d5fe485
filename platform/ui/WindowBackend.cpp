#include "platform/ui/WindowBackend.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// An offscreen window: the surface is the whole window; position, caption and visibility are
// only remembered.
class THeadlessWindow : public TNativeWindow {
 public:
  explicit THeadlessWindow(const TWindowParams& params)
      : Surface_(params.ClientWidth, params.ClientHeight),
        Left_(params.Left),
        Top_(params.Top),
        Caption_(params.Caption),
        Visible_(params.Visible) {}

  TRasterSurface& Surface() override { return Surface_; }
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t clientWidth,
                 std::int32_t clientHeight) override {
    Left_ = left;
    Top_ = top;
    if (clientWidth != Surface_.Width() || clientHeight != Surface_.Height()) {
      Surface_.Resize(clientWidth, clientHeight);
    }
  }
  void SetCaption(const std::string& caption) override { Caption_ = caption; }
  void SetVisible(bool visible) override { Visible_ = visible; }
  void Invalidate() override {}

 private:
  TRasterSurface Surface_;
  std::int32_t Left_;
  std::int32_t Top_;
  std::string Caption_;
  bool Visible_;
};

// The installed backend. It is deliberately never destroyed: forms may still be torn down
// (and show messages) while other static objects are destroyed at program exit.
std::unique_ptr<TWindowBackend>& InstalledBackend() {
  static auto* const slot =
      new std::unique_ptr<TWindowBackend>(std::make_unique<THeadlessBackend>());
  return *slot;
}

}  // namespace

TWindowBackend& WindowBackend() {
  return *InstalledBackend();
}

// Windows made by the previous backend keep working only as long as that backend lives; the
// caller holds the returned object for as long as such windows exist. Installing nullptr
// installs a fresh headless backend, so there is always one.
std::unique_ptr<TWindowBackend> InstallWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  if (backend == nullptr) backend = std::make_unique<THeadlessBackend>();
  std::unique_ptr<TWindowBackend> previous = std::move(InstalledBackend());
  InstalledBackend() = std::move(backend);
  return previous;
}

std::unique_ptr<TNativeWindow> THeadlessBackend::CreateWindow(TWinControl& /*control*/,
                                                              TNativeWindow* /*parent*/,
                                                              const TWindowParams& params) {
  return std::make_unique<THeadlessWindow>(params);
}
