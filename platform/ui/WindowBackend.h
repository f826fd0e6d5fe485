#pragma once
/// @file
/// The seam between controls and a window system. A backend makes one native window per
/// windowed control; the window owns the raster surface that is the control's client area
/// (its backing store) and tells the control about resizes, repaint requests and the mouse by
/// calling TWinControl::Dispatch and TControl::MouseMove/MouseDown/MouseUp/Click. Controls.h
/// builds on this file, never the other way round: what a new window starts with comes in a
/// TWindowParams, and backends that talk back to the control (they live above this layer)
/// include Controls.h themselves.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/RasterSurface.h"

class TControl;
class TPopupMenu;
class TWinControl;

/// A control's state when its window is made.
struct TWindowParams {
  std::int32_t Left = 0;          ///< in the parent's client area; top-level: on the desktop
  std::int32_t Top = 0;           ///< in the parent's client area; top-level: on the desktop
  std::int32_t ClientWidth = 0;   ///< client width in pixels
  std::int32_t ClientHeight = 0;  ///< client height in pixels
  std::string Caption;            ///< the title of a top-level window
  bool Visible = true;            ///< whether the window is shown
};

/// One native window of a windowed control, made by the installed TWindowBackend.
class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;
  /// The client area; drawing on it is what the window shows.
  virtual TRasterSurface& Surface() = 0;
  /// Position in the parent's client area (top-level: on the desktop) and client size. A size
  /// change resizes the surface; the control sends itself WM_SIZE afterwards.
  virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t clientWidth,
                         std::int32_t clientHeight) = 0;
  /// The title of a top-level window; other windows ignore it.
  virtual void SetCaption(const std::string& caption) = 0;
  /// Shows or hides the window.
  virtual void SetVisible(bool visible) = 0;
  /// Asks for the surface to be shown again (after drawing outside a paint request).
  virtual void Invalidate() = 0;
  /// Whether the surface holds pixels of the client size. A window that gets its pixels only
  /// when first used says false until then.
  virtual bool HasPixels() const { return true; }
  /// Whether the surface keeps nothing but pixels (TDeviceContext::KeepsPixelsOnly), told
  /// without making them; false unless the window says so.
  virtual bool KeepsPixelsOnly() const { return false; }
  /// Runs `draw` just before the surface is next used (asked for, to draw on or to read), or at
  /// once when the surface already has its pixels; a draw still waiting is replaced, and an
  /// empty function only drops it. A window made larger than it is ever used so costs no memory.
  virtual void DrawWhenUsed(std::function<void()> draw) {
    if (draw) draw();
  }
  /// The tooltip text (empty: none) and the pointer shape (a TCursor of Controls.h) over the
  /// window. Windows of backends without tooltips or pointers ignore them.
  ///@{
  virtual void SetHint(const std::string& /*hint*/) {}
  virtual void SetCursor(std::int16_t /*cursor*/) {}
  ///@}
};

/// One form of what is put on the clipboard: its MIME type ("image/png") and its bytes.
struct TClipboardFormat {
  std::string MimeType;            ///< the form's MIME type, such as "image/png"
  std::vector<std::uint8_t> Data;  ///< the bytes in that form
};

/// A window system: makes the native windows, shows messages and menus, runs the event loop.
class TWindowBackend {
 public:
  virtual ~TWindowBackend() = default;
  /// The window of `control`, which starts as `params` say; parent is nullptr for top-level
  /// windows.
  virtual std::unique_ptr<TNativeWindow> CreateWindow(TWinControl& control, TNativeWindow* parent,
                                                      const TWindowParams& params) = 0;
  /// Shows a modal message with an OK button and returns when it is dismissed.
  virtual void ShowMessage(const std::string& text) = 0;
  /// Shows `menu` at (X, Y) in the client coordinates of `control` and returns; choosing an
  /// item later runs its TMenuItem::Click. Backends without menus show nothing.
  virtual void ShowPopupMenu(TPopupMenu& /*menu*/, TControl& /*control*/, std::int32_t /*X*/,
                             std::int32_t /*Y*/) {}
  /// Runs until Terminate; returns at once for backends without events.
  virtual void RunMessageLoop() = 0;
  /// Ends RunMessageLoop.
  virtual void Terminate() = 0;

  /// Puts `formats` on the system clipboard in place of what it held, for other programs to
  /// paste in the form they prefer. Backends without a clipboard ignore it.
  virtual void SetClipboard(std::vector<TClipboardFormat> /*formats*/) {}

  // Timers.
  /// Runs `tick` every `intervalMs` milliseconds (at least 1) from the message loop until
  /// StopTimer; returns the timer's id, never 0. A tick may start and stop timers, its own too.
  virtual std::uint64_t StartTimer(std::uint32_t intervalMs, std::function<void()> tick) = 0;
  /// Stops the timer `id`; an unknown id (0, or a stopped timer's) is ignored.
  virtual void StopTimer(std::uint64_t id) = 0;
};

/// The installed backend; THeadlessBackend until another is installed. Any thread may call
/// WindowBackend(); install a backend before other threads create windows, since windows of a
/// replaced backend live only as long as the caller keeps it. The headless backend may be used
/// from any number of threads; the GTK backend only from the thread that runs its loop.
TWindowBackend& WindowBackend();
/// Installs a backend for windows created from now on and returns the previous one.
std::unique_ptr<TWindowBackend> InstallWindowBackend(std::unique_ptr<TWindowBackend> backend);

/// Offscreen windows for tests and batch rendering: nothing is shown, messages and pop-up menu
/// requests are collected.
class THeadlessBackend : public TWindowBackend {
 public:
  /// One ShowPopupMenu call. The pointers identify the menu and the control at the time of the
  /// call; they are for comparison only, since either may have been destroyed since.
  struct TPopupRequest {
    const TPopupMenu* Menu;   ///< the menu asked for
    const TControl* Control;  ///< the control it was asked for
    std::int32_t X;           ///< column in the control's client area
    std::int32_t Y;           ///< row in the control's client area
  };

  std::unique_ptr<TNativeWindow> CreateWindow(TWinControl& control, TNativeWindow* parent,
                                              const TWindowParams& params) override;
  void ShowMessage(const std::string& text) override;
  void RunMessageLoop() override {}
  /// Does nothing: there is no event loop.
  void Terminate() override {}
  /// Timers of a clock that moves only when AdvanceTime moves it, so that a test decides when
  /// they fire.
  ///@{
  std::uint64_t StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
  void StopTimer(std::uint64_t id) override;
  ///@}
  /// The clipboard is kept here, for tests to read.
  ///@{
  void SetClipboard(std::vector<TClipboardFormat> formats) override;
  std::vector<TClipboardFormat> Clipboard() const;
  ///@}
  /// Moves the clock on by `ms` milliseconds, running every tick that falls due on the way in
  /// the order of their times (of timers due at once, the one started first first); a timer of
  /// interval 10 ticks 3 times in AdvanceTime(35). Call it from one thread at a time.
  void AdvanceTime(std::uint64_t ms);
  /// The clock, in milliseconds since the backend was made.
  std::uint64_t Now() const { return Now_; }
  /// Any thread may show messages and menus; read the lists while no other thread adds to them.
  /// The texts of ShowMessage calls so far, and their removal.
  ///@{
  const std::vector<std::string>& Messages() const { return Messages_; }
  void ClearMessages();
  ///@}
  void ShowPopupMenu(TPopupMenu& menu, TControl& control, std::int32_t X, std::int32_t Y) override;
  /// The ShowPopupMenu calls so far, and their removal.
  ///@{
  const std::vector<TPopupRequest>& PopupRequests() const { return PopupRequests_; }
  void ClearPopupRequests();
  ///@}

 private:
  mutable std::mutex Lock_;
  std::vector<std::string> Messages_;
  std::vector<TPopupRequest> PopupRequests_;
  struct TTimerEntry {
    std::uint32_t Interval;
    std::uint64_t Due;
    std::shared_ptr<std::function<void()>> Tick;
  };
  std::vector<TClipboardFormat> Clipboard_;
  std::map<std::uint64_t, TTimerEntry> Timers_;  ///< by id, in the order started
  std::uint64_t NextTimer_ = 1;
  std::uint64_t Now_ = 0;
};
