#pragma once
/// @file
/// The GTK 3 window backend: real windows on the user's desktop.
///
/// Every form is a top-level GtkWindow whose client area is a GtkLayout; every other windowed
/// control is a child widget placed in its parent's layout at its Left and Top: a GtkButton for
/// TButton, and for the rest (panels, the chart) a GtkLayout that shows the control's raster
/// surface. Labels, which have no window of their own, become GtkLabels in their parent's
/// layout and follow the label's caption, place and visibility.
///
/// A control's surface is its backing store. The widget's draw handler sends WM_PAINT to the
/// control only when the surface has not been painted since it was created or resized, and
/// then shows the surface as it stands; drawing done outside a paint request (Invalidate) is
/// shown on the next frame. Mouse events reach the control in client coordinates; a user's
/// resize of a form becomes SetBounds on the form, which applies its children's anchors and
/// sends WM_SIZE. Exceptions raised by the control code called from an event go to the
/// application's exception handler (a message box) and never cross the toolkit.
///
/// GTK itself stays inside GtkBackend.cpp: this header is free of toolkit types.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/WindowBackend.h"

/// Windows on the desktop through GTK 3: see the file's description. Install it with
/// InstallWindowBackend before the first window is made; it runs on the program's main thread.
class TGtkBackend : public TWindowBackend {
 public:
  /// Initialises GTK and opens the display. Without a usable display returns nullptr and sets
  /// `problem` to a short description, e.g. "DISPLAY is not set".
  static std::unique_ptr<TGtkBackend> Open(int& argc, char**& argv, std::string& problem);
  ~TGtkBackend() override;

  std::unique_ptr<TNativeWindow> CreateWindow(TWinControl& control, TNativeWindow* parent,
                                              const TWindowParams& params) override;
  /// A modal GtkMessageDialog with an OK button, in front of the main form when there is one.
  void ShowMessage(const std::string& text) override;
  /// A GtkMenu of the items, at (X, Y) of the control's client area; choosing an entry runs
  /// the item's Click with the application's exception handling.
  void ShowPopupMenu(TPopupMenu& menu, TControl& control, std::int32_t X, std::int32_t Y) override;
  /// Runs gtk_main until Terminate. A Terminate that came before makes it return at once.
  void RunMessageLoop() override;
  /// Ends RunMessageLoop (and makes a later one return at once).
  void Terminate() override;
  /// A GLib timeout on the main loop; a tick's exception goes to the application's handler.
  ///@{
  std::uint64_t StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
  void StopTimer(std::uint64_t id) override;
  ///@}

 private:
  TGtkBackend() = default;
  bool TerminatePending_ = false;
  std::map<std::uint64_t, unsigned> Timers_;  ///< our ids to GLib source ids
  std::uint64_t NextTimer_ = 1;
};
