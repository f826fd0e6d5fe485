#include "platform/ui/gtk/GtkBackend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "platform/base/Messages.h"
#include "platform/base/PixelMath.h"
#include "platform/graphics/ScaledRasterSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace {

// Buttons are laid out by the form's description in pixels (25 rows for a push button);
// the desktop theme's generous padding would make them taller than that and spill over the
// controls below, so our buttons get a compact padding of their own.
constexpr const char* kButtonCss =
    "button.plume-button { min-height: 0; min-width: 0; padding: 1px 6px; }";
constexpr const char* kButtonClass = "plume-button";

std::string ValidUtf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

TShiftState ShiftOf(guint state) {
  TShiftState shift;
  if ((state & GDK_SHIFT_MASK) != 0) shift.Include(ssShift);
  if ((state & GDK_MOD1_MASK) != 0) shift.Include(ssAlt);
  if ((state & GDK_CONTROL_MASK) != 0) shift.Include(ssCtrl);
  if ((state & GDK_BUTTON1_MASK) != 0) shift.Include(ssLeft);
  if ((state & GDK_BUTTON3_MASK) != 0) shift.Include(ssRight);
  if ((state & GDK_BUTTON2_MASK) != 0) shift.Include(ssMiddle);
  return shift;
}

// Event coordinates may carry fractions; the pixel is the one that contains the point.
std::int32_t PixelOf(gdouble coordinate) {
  return TruncToInt(std::floor(static_cast<long double>(coordinate)));
}

bool ButtonOf(guint button, TMouseButton& result) {
  switch (button) {
    case 1:
      result = mbLeft;
      return true;
    case 2:
      result = mbMiddle;
      return true;
    case 3:
      result = mbRight;
      return true;
    default:
      return false;
  }
}

// An exception raised while GTK draws is shown once the frame is done: a modal message box
// in the middle of a draw handler would run a nested loop inside the frame.
gboolean ShowDeferredException(gpointer data) {
  std::unique_ptr<std::exception_ptr> error(static_cast<std::exception_ptr*>(data));
  try {
    std::rethrow_exception(*error);
  } catch (...) {
    Application->HandleException(nullptr);
  }
  return G_SOURCE_REMOVE;
}

void DeferException(std::exception_ptr error) {
  g_idle_add(ShowDeferredException, new std::exception_ptr(std::move(error)));
}

class TGtkWindow : public TNativeWindow {
 public:
  TGtkWindow(TWinControl& control, TGtkWindow* parent);
  ~TGtkWindow() override;
  TGtkWindow(const TGtkWindow&) = delete;
  TGtkWindow& operator=(const TGtkWindow&) = delete;

  TRasterSurface& Surface() override { return Surface_; }
  bool KeepsPixelsOnly() const override { return Surface_.KeepsPixelsOnly(); }
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t clientWidth,
                 std::int32_t clientHeight) override;
  void SetCaption(const std::string& caption) override;
  void SetVisible(bool visible) override;
  void Invalidate() override;
  void SetHint(const std::string& hint) override;
  void SetCursor(std::int16_t cursor) override;

  // The top-level GtkWindow; nullptr for child windows.
  GtkWindow* TopLevel() const { return Window_; }
  // Where the control's client coordinates start on screen: the layout's drawing window, or
  // nullptr while it is not realized (and for buttons).
  GdkWindow* ClientGdkWindow() const;
  // Expires (or reads false) once this window is destroyed.
  std::weak_ptr<bool> AliveToken() const { return Alive_; }

  // Runs control code for an event. Afterwards the form's labels and buttons are brought up
  // to date and its surfaces shown again, unless the handler destroyed this window.
  template <class F>
  void HandleEvent(F&& action);

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
  static gboolean OnDrawBorder(GtkWidget* widget, cairo_t* cr, gpointer data);
  std::int32_t BorderWidth() const;
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data);
  static gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer data);
  static gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);
  static void OnClicked(GtkButton* button, gpointer data);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
  static void OnSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer data);
  static gboolean OnIdleResize(gpointer data);
  static void OnDestroyed(GtkWidget* widget, gpointer data);
  static void OnRealize(GtkWidget* widget, gpointer data);
  // Gives the layout's drawing window the pointer shape of Cursor_.
  void ApplyCursor();
  // Shows the surfaces of this window and of the windows inside it again: an event handler
  // may have drawn on any of them (the chart redraws on its own canvas when it changes).
  void ShowSurfaces();
  // Brings the widgets of the controls inside this window up to date: creates the windows of
  // windowed children that have none yet (when this window is visible), and the labels.
  void SyncChildren();
  void SyncOwnState();
  void SyncLayout();
  void SyncLabel(const TControl& label, std::map<const TControl*, GtkWidget*>& kept);
  TGtkWindow* FormWindow();

  TWinControl& Control_;
  TScaledRasterSurface Surface_;       // drawn at the screen's scale too on high-density screens
  GtkWidget* Widget_ = nullptr;        // the GtkWindow, the GtkButton or the box around the layout
                                       // (ref held)
  GtkWidget* Layout_ = nullptr;        // client area showing the surface (ref held), or nullptr
  GtkWindow* Window_ = nullptr;        // top-level only
  GtkWidget* ParentLayout_ = nullptr;  // where a child widget is placed (ref held)
  bool Destroyed_ = false;
  bool NeedsPaint_ = true;  // the surface has not been painted since creation or resize
  bool InDraw_ = false;
  bool Syncing_ = false;
  bool Applying_ = false;  // applying a size that the window system gave
  bool Shown_ = false;
  bool Pressed_ = false;
  guint IdleResize_ = 0;
  std::int16_t Cursor_ = crDefault;
  std::int32_t PendingWidth_ = 0;
  std::int32_t PendingHeight_ = 0;
  std::map<const TControl*, GtkWidget*> Labels_;  // label widgets inside Layout_
  std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
};

TGtkWindow::TGtkWindow(TWinControl& control, TGtkWindow* parent)
    : Control_(control), Surface_(control.ClientWidth(), control.ClientHeight()) {
  if (parent == nullptr) {
    Widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref(Widget_);
    Window_ = GTK_WINDOW(Widget_);
    Layout_ = gtk_layout_new(nullptr, nullptr);
    g_object_ref_sink(Layout_);
    gtk_container_add(GTK_CONTAINER(Widget_), Layout_);
    gtk_widget_show(Layout_);
    g_signal_connect(Widget_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(Layout_, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
  } else if (dynamic_cast<TButton*>(&control) != nullptr) {
    Widget_ = gtk_button_new_with_label("");
    g_object_ref_sink(Widget_);
    gtk_style_context_add_class(gtk_widget_get_style_context(Widget_), kButtonClass);
    g_signal_connect(Widget_, "clicked", G_CALLBACK(OnClicked), this);
  } else {
    Layout_ = gtk_layout_new(nullptr, nullptr);
    g_object_ref_sink(Layout_);
    // The control's outer box: its border, painted with the theme, around the client area.
    Widget_ = gtk_fixed_new();
    g_object_ref_sink(Widget_);
    gtk_style_context_add_class(gtk_widget_get_style_context(Widget_), GTK_STYLE_CLASS_FRAME);
    gtk_widget_set_app_paintable(Widget_, TRUE);
    g_signal_connect(Widget_, "draw", G_CALLBACK(OnDrawBorder), this);
    gtk_fixed_put(GTK_FIXED(Widget_), Layout_, 0, 0);
    gtk_widget_show(Layout_);
  }
  g_signal_connect(Widget_, "destroy", G_CALLBACK(OnDestroyed), this);

  if (Layout_ != nullptr) {
    // The control paints its whole client area itself: no theme background underneath.
    gtk_widget_set_app_paintable(Layout_, TRUE);
    gtk_widget_add_events(Layout_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                       GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                       GDK_KEY_PRESS_MASK);
    gtk_widget_set_can_focus(Layout_, TRUE);
    g_signal_connect(Layout_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(Layout_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(Layout_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(Layout_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(Layout_, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(Layout_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect_after(Layout_, "realize", G_CALLBACK(OnRealize), this);
  }

  if (parent != nullptr && parent->Layout_ != nullptr) {
    ParentLayout_ = parent->Layout_;
    g_object_ref(ParentLayout_);
    gtk_layout_put(GTK_LAYOUT(ParentLayout_), Widget_, control.Left(), control.Top());
    if (control.Visible()) gtk_widget_show(Widget_);
  }
  SetCaption(control.Caption());
  SetHint(control.ShowHint() ? control.Hint() : std::string());
  SetCursor(control.Cursor());
  SetBounds(control.Left(), control.Top(), control.ClientWidth(), control.ClientHeight());
}

TGtkWindow::~TGtkWindow() {
  *Alive_ = false;
  if (IdleResize_ != 0) g_source_remove(IdleResize_);
  g_signal_handlers_disconnect_by_data(Widget_, this);
  if (Layout_ != nullptr && Layout_ != Widget_) g_signal_handlers_disconnect_by_data(Layout_, this);
  if (!Destroyed_) gtk_widget_destroy(Widget_);
  if (Layout_ != nullptr) g_object_unref(Layout_);
  g_object_unref(Widget_);
  if (ParentLayout_ != nullptr) g_object_unref(ParentLayout_);
}

void TGtkWindow::SetBounds(std::int32_t left, std::int32_t top, std::int32_t clientWidth,
                           std::int32_t clientHeight) {
  clientWidth = std::max(clientWidth, 0);
  clientHeight = std::max(clientHeight, 0);
  const bool resized = clientWidth != Surface_.Width() || clientHeight != Surface_.Height();
  if (resized) {
    Surface_.ResizeAll(clientWidth, clientHeight);
    NeedsPaint_ = true;
  }
  if (Destroyed_) return;
  if (Window_ != nullptr) {
    if (!Applying_) {
      gtk_window_resize(Window_, std::max(clientWidth, 1), std::max(clientHeight, 1));
      const auto* form = dynamic_cast<const TForm*>(&Control_);
      if (form == nullptr || form->Position() == poDesigned) gtk_window_move(Window_, left, top);
    }
  } else {
    if (ParentLayout_ != nullptr && gtk_widget_get_parent(Widget_) == ParentLayout_) {
      gtk_layout_move(GTK_LAYOUT(ParentLayout_), Widget_, left, top);
    }
    const std::int32_t border = BorderWidth();
    if (Layout_ != nullptr && Layout_ != Widget_) {
      gtk_fixed_move(GTK_FIXED(Widget_), Layout_, border, border);
      gtk_widget_set_size_request(Layout_, clientWidth, clientHeight);
    }
    gtk_widget_set_size_request(Widget_, clientWidth + 2 * border, clientHeight + 2 * border);
  }
  if (resized && Layout_ != nullptr) gtk_widget_queue_draw(Layout_);
}

// A panel with a single border has one pixel of it on every side (what its ClientWidth and
// ClientHeight leave out); other child windows have none.
std::int32_t TGtkWindow::BorderWidth() const {
  const auto* panel = dynamic_cast<const TCustomPanel*>(&Control_);
  return panel != nullptr && panel->BorderStyle() == bsSingle ? 1 : 0;
}

gboolean TGtkWindow::OnDrawBorder(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const auto* self = static_cast<TGtkWindow*>(data);
  if (self->BorderWidth() > 0) {
    // The theme's frame, clipped to the one-pixel ring the client area leaves free.
    const int w = gtk_widget_get_allocated_width(widget);
    const int h = gtk_widget_get_allocated_height(widget);
    gtk_render_frame(gtk_widget_get_style_context(widget), cr, 0, 0, w, h);
  }
  return FALSE;  // the client area is drawn on top
}

void TGtkWindow::SetCaption(const std::string& caption) {
  if (Destroyed_) return;
  if (Window_ != nullptr) {
    gtk_window_set_title(Window_, ValidUtf8(caption).c_str());
  } else if (GTK_IS_BUTTON(Widget_)) {
    const std::string text = ValidUtf8(caption);
    const gchar* current = gtk_button_get_label(GTK_BUTTON(Widget_));
    if (current == nullptr || text != current)
      gtk_button_set_label(GTK_BUTTON(Widget_), text.c_str());
  }
}

void TGtkWindow::SetVisible(bool visible) {
  if (Destroyed_) return;
  if (!visible) {
    gtk_widget_hide(Widget_);
    Shown_ = false;
    return;
  }
  Shown_ = true;
  if (Window_ != nullptr) {
    const auto* form = dynamic_cast<const TForm*>(&Control_);
    if (form != nullptr &&
        (form->Position() == poDesktopCenter || form->Position() == poScreenCenter)) {
      gtk_window_set_position(Window_, GTK_WIN_POS_CENTER);
    }
    SyncChildren();
    gtk_window_present(Window_);
  } else {
    SyncChildren();
    gtk_widget_show(Widget_);
  }
}

void TGtkWindow::Invalidate() {
  if (Destroyed_) return;
  // Labels are widgets of their parent's window: a caption, place or visibility change of a
  // label arrives here.
  SyncChildren();
  if (!InDraw_) gtk_widget_queue_draw(Layout_ != nullptr ? Layout_ : Widget_);
}

void TGtkWindow::SetHint(const std::string& hint) {
  if (Destroyed_) return;
  const std::string text = ValidUtf8(hint);
  gtk_widget_set_tooltip_text(Widget_, text.empty() ? nullptr : text.c_str());
}

void TGtkWindow::SetCursor(std::int16_t cursor) {
  Cursor_ = cursor;
  ApplyCursor();
}

GdkWindow* TGtkWindow::ClientGdkWindow() const {
  if (Destroyed_ || Layout_ == nullptr || !gtk_widget_get_realized(Layout_)) return nullptr;
  return gtk_layout_get_bin_window(GTK_LAYOUT(Layout_));
}

// Only layouts get a pointer shape: a button has no drawing window of its own, and setting
// one on its parent's would change the pointer over the whole parent. A shape we have no
// name for is left to the window system, like crDefault.
void TGtkWindow::ApplyCursor() {
  GdkWindow* window = ClientGdkWindow();
  if (window == nullptr) return;  // OnRealize applies it
  const char* name = nullptr;
  switch (Cursor_) {
    case crArrow:
      name = "default";
      break;
    case crCross:
      name = "crosshair";
      break;
    case crHandPoint:
      name = "pointer";
      break;
    default:
      break;
  }
  GdkCursor* shape =
      name != nullptr ? gdk_cursor_new_from_name(gdk_window_get_display(window), name) : nullptr;
  gdk_window_set_cursor(window, shape);
  if (shape != nullptr) g_object_unref(shape);
}

void TGtkWindow::OnRealize(GtkWidget*, gpointer data) {
  static_cast<TGtkWindow*>(data)->ApplyCursor();
}

template <class F>
void TGtkWindow::HandleEvent(F&& action) {
  const std::weak_ptr<bool> alive = Alive_;
  Application->Execute(std::forward<F>(action));
  if (alive.expired() || !*alive.lock()) return;
  if (TGtkWindow* form = FormWindow()) {
    form->SyncChildren();
    form->ShowSurfaces();
  }
}

void TGtkWindow::ShowSurfaces() {
  if (Destroyed_) return;
  if (Layout_ != nullptr) gtk_widget_queue_draw(Layout_);
  for (std::int32_t i = 0; i < Control_.ControlCount(); ++i) {
    auto* windowed = dynamic_cast<TWinControl*>(Control_.Controls(i));
    if (windowed == nullptr) continue;
    if (auto* window = dynamic_cast<TGtkWindow*>(windowed->WindowIfAllocated())) {
      window->ShowSurfaces();
    }
  }
}

TGtkWindow* TGtkWindow::FormWindow() {
  TWinControl* top = &Control_;
  while (top->Parent() != nullptr) top = top->Parent();
  return dynamic_cast<TGtkWindow*>(top->WindowIfAllocated());
}

void TGtkWindow::SyncOwnState() {
  if (Destroyed_) return;
  if (Window_ == nullptr) {
    SetCaption(Control_.Caption());
    if (Control_.Visible() != bool(gtk_widget_get_visible(Widget_))) {
      gtk_widget_set_visible(Widget_, Control_.Visible());
    }
  }
}

void TGtkWindow::SyncLabel(const TControl& label, std::map<const TControl*, GtkWidget*>& kept) {
  GtkWidget* widget = nullptr;
  if (auto found = Labels_.find(&label); found != Labels_.end()) {
    widget = found->second;
    Labels_.erase(found);
  } else {
    widget = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
    gtk_layout_put(GTK_LAYOUT(Layout_), widget, label.Left(), label.Top());
  }
  kept[&label] = widget;
  const std::string text = ValidUtf8(label.Caption());
  if (text != gtk_label_get_text(GTK_LABEL(widget)))
    gtk_label_set_text(GTK_LABEL(widget), text.c_str());
  gint x = 0;
  gint y = 0;
  gtk_container_child_get(GTK_CONTAINER(Layout_), widget, "x", &x, "y", &y, nullptr);
  if (x != label.Left() || y != label.Top()) {
    gtk_layout_move(GTK_LAYOUT(Layout_), widget, label.Left(), label.Top());
  }
  gint width = 0;
  gint height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  // A label's text is never clipped: the request is a minimum, a longer caption grows it.
  if (width != label.Width() || height != label.Height()) {
    gtk_widget_set_size_request(widget, label.Width(), label.Height());
  }
  if (label.Visible() != bool(gtk_widget_get_visible(widget))) {
    gtk_widget_set_visible(widget, label.Visible());
  }
  const std::string hint = label.ShowHint() ? ValidUtf8(label.Hint()) : std::string();
  gchar* current = gtk_widget_get_tooltip_text(widget);
  if (hint != (current != nullptr ? current : "")) {
    gtk_widget_set_tooltip_text(widget, hint.empty() ? nullptr : hint.c_str());
  }
  g_free(current);
}

void TGtkWindow::SyncChildren() {
  if (Destroyed_ || Syncing_) return;
  struct TSyncing {
    bool& Flag;
    explicit TSyncing(bool& flag) : Flag(flag) { Flag = true; }
    ~TSyncing() { Flag = false; }
    TSyncing(const TSyncing&) = delete;
    TSyncing& operator=(const TSyncing&) = delete;
  } syncing(Syncing_);
  SyncOwnState();
  if (Layout_ != nullptr) SyncLayout();
}

void TGtkWindow::SyncLayout() {
  if (Layout_ == nullptr) return;
  std::map<const TControl*, GtkWidget*> kept;
  for (std::int32_t i = 0; i < Control_.ControlCount(); ++i) {
    TControl* child = Control_.Controls(i);
    if (child == nullptr) continue;
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
      if (!windowed->HandleAllocated() && (Shown_ || Window_ == nullptr)) windowed->HandleNeeded();
      if (auto* window = dynamic_cast<TGtkWindow*>(windowed->WindowIfAllocated())) {
        window->Shown_ = Shown_;
        window->SyncChildren();
      }
    } else if (dynamic_cast<TLabel*>(child) != nullptr) {
      SyncLabel(*child, kept);
    }
  }
  // Labels that left this control (or were destroyed) take their widgets with them.
  for (auto& entry : Labels_) gtk_widget_destroy(entry.second);
  Labels_ = std::move(kept);
}

gboolean TGtkWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  // At a device scale above 1 the control's drawing is shown at the screen's own density.
  const int scale = gtk_widget_get_scale_factor(widget);
  if (scale != self->Surface_.DeviceScale()) {
    self->Surface_.SetDeviceScale(scale);
    self->NeedsPaint_ = true;
  }
  if (self->NeedsPaint_) {
    // Cleared first: a paint that fails is not retried on every frame.
    self->NeedsPaint_ = false;
    self->InDraw_ = true;
    try {
      TMessage message;
      message.Msg = WM_PAINT;
      self->Control_.Dispatch(message);
    } catch (...) {
      DeferException(std::current_exception());
    }
    self->InDraw_ = false;
  }
  if (cairo_surface_t* surface = self->Surface_.ShownSurface()) {
    cairo_surface_flush(surface);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
  }
  return FALSE;  // the layout goes on to draw its children
}

gboolean TGtkWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  const TShiftState shift = ShiftOf(event->state);
  const std::int32_t x = PixelOf(event->x);
  const std::int32_t y = PixelOf(event->y);
  TWinControl& control = self->Control_;
  self->HandleEvent([&control, shift, x, y] { control.MouseMove(shift, x, y); });
  return TRUE;
}

gboolean TGtkWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  TMouseButton button = mbLeft;
  // Double and triple clicks also arrive as single presses; of their extra events only the
  // double click of the left button is passed on.
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
    TWinControl& control = self->Control_;
    self->HandleEvent([&control] { control.DblClick(); });
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS || !ButtonOf(event->button, button)) return TRUE;
  // The keyboard follows the pointer into the window clicked.
  gtk_widget_grab_focus(self->Layout_);
  const TShiftState shift = ShiftOf(event->state);
  const std::int32_t x = PixelOf(event->x);
  const std::int32_t y = PixelOf(event->y);
  if (button == mbLeft) self->Pressed_ = true;
  TWinControl& control = self->Control_;
  self->HandleEvent([&control, button, shift, x, y] { control.MouseDown(button, shift, x, y); });
  return TRUE;
}

gboolean TGtkWindow::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  std::int32_t delta = 0;
  if (event->direction == GDK_SCROLL_UP) delta = 120;
  if (event->direction == GDK_SCROLL_DOWN) delta = -120;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    delta = PixelOf(-event->delta_y * 120.0);
  }
  if (delta == 0) return TRUE;
  const TShiftState shift = ShiftOf(event->state);
  const std::int32_t x = PixelOf(event->x);
  const std::int32_t y = PixelOf(event->y);
  TWinControl& control = self->Control_;
  self->HandleEvent([&control, shift, delta, x, y] { control.MouseWheel(shift, delta, x, y); });
  return TRUE;
}

// GDK's key values as the virtual-key codes of KeyDown; 0 for keys without one.
std::uint16_t VirtualKeyOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VK_DOWN;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return VK_ADD;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return VK_SUBTRACT;
    default:
      break;
  }
  const guint upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) {
    return std::uint16_t(upper);
  }
  return 0;
}

gboolean TGtkWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  const std::uint16_t key = VirtualKeyOf(event->keyval);
  if (key == 0) return FALSE;
  const TShiftState shift = ShiftOf(event->state);
  TWinControl& control = self->Control_;
  self->HandleEvent([&control, key, shift] { control.KeyDown(key, shift); });
  return TRUE;
}

gboolean TGtkWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  TMouseButton button = mbLeft;
  if (!ButtonOf(event->button, button)) return TRUE;
  const TShiftState shift = ShiftOf(event->state);
  const std::int32_t x = PixelOf(event->x);
  const std::int32_t y = PixelOf(event->y);
  TWinControl& control = self->Control_;
  // A left press and release inside the control is a click.
  const bool click = button == mbLeft && self->Pressed_ && x >= 0 && y >= 0 &&
                     x < self->Surface_.Width() && y < self->Surface_.Height();
  if (button == mbLeft) self->Pressed_ = false;
  self->HandleEvent([&control, button, shift, x, y, click] {
    control.MouseUp(button, shift, x, y);
    if (click) control.Click();
  });
  return TRUE;
}

void TGtkWindow::OnClicked(GtkButton*, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  TWinControl& control = self->Control_;
  self->HandleEvent([&control] { control.Click(); });
}

gboolean TGtkWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  TWinControl& control = self->Control_;
  self->HandleEvent([&control, self] {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
      Application->CloseForm(*form);
    } else {
      self->SetVisible(false);
    }
  });
  return TRUE;  // the window goes away with its control, not here
}

void TGtkWindow::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  self->PendingWidth_ = allocation->width;
  self->PendingHeight_ = allocation->height;
  const bool same = self->PendingWidth_ == self->Control_.ClientWidth() &&
                    self->PendingHeight_ == self->Control_.ClientHeight();
  // The form is resized after the allocation pass: resizing its children from inside the
  // pass would queue another one.
  if (!same && self->IdleResize_ == 0) self->IdleResize_ = g_idle_add(OnIdleResize, self);
}

gboolean TGtkWindow::OnIdleResize(gpointer data) {
  auto* self = static_cast<TGtkWindow*>(data);
  self->IdleResize_ = 0;
  TWinControl& control = self->Control_;
  const std::int32_t frameWidth = control.Width() - control.ClientWidth();
  const std::int32_t frameHeight = control.Height() - control.ClientHeight();
  const std::int32_t width = self->PendingWidth_ + frameWidth;
  const std::int32_t height = self->PendingHeight_ + frameHeight;
  const std::weak_ptr<bool> alive = self->Alive_;
  self->Applying_ = true;
  self->HandleEvent([&control, width, height] {
    control.SetBounds(control.Left(), control.Top(), width, height);
  });
  if (!alive.expired() && *alive.lock()) self->Applying_ = false;
  return G_SOURCE_REMOVE;
}

void TGtkWindow::OnDestroyed(GtkWidget*, gpointer data) {
  static_cast<TGtkWindow*>(data)->Destroyed_ = true;
}

// What a menu entry on screen needs to reach its item: the item may be destroyed, and the
// control's window closed, while the menu is shown, so both are checked before use.
struct TMenuActivation {
  TMenuItem* Item;
  std::weak_ptr<const void> ItemAlive;
  TGtkWindow* Window;  // of the control the menu is shown for, or nullptr
  std::weak_ptr<bool> WindowAlive;
};

void FreeMenuActivation(gpointer data, GClosure*) {
  delete static_cast<TMenuActivation*>(data);
}

void OnMenuItemActivate(GtkMenuItem*, gpointer data) {
  const TMenuActivation target = *static_cast<TMenuActivation*>(data);
  auto click = [target] {
    if (!target.ItemAlive.expired()) target.Item->Click();
  };
  const std::shared_ptr<bool> windowAlive = target.WindowAlive.lock();
  if (target.Window != nullptr && windowAlive != nullptr && *windowAlive) {
    target.Window->HandleEvent(click);
  } else {
    Application->Execute(click);
  }
}

// The menu is destroyed once the main loop is idle again: GTK deactivates a menu before it
// activates the chosen entry.
gboolean DestroyMenu(gpointer data) {
  auto* menu = static_cast<GtkWidget*>(data);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return G_SOURCE_REMOVE;
}

void OnMenuDeactivate(GtkMenuShell* menu, gpointer) {
  g_idle_add(DestroyMenu, menu);
}

}  // namespace

std::unique_ptr<TGtkBackend> TGtkBackend::Open(int& argc, char**& argv, std::string& problem) {
  problem.clear();
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasDisplay = display != nullptr && *display != '\0';
    const bool hasWayland = wayland != nullptr && *wayland != '\0';
    if (!hasDisplay && !hasWayland) {
      problem = "DISPLAY is not set";
    } else if (hasDisplay) {
      problem = std::string("no X server answers at DISPLAY=") + display;
    } else {
      problem = std::string("no Wayland compositor answers at WAYLAND_DISPLAY=") + wayland;
    }
    return nullptr;
  }
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kButtonCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  return std::unique_ptr<TGtkBackend>(new TGtkBackend());
}

TGtkBackend::~TGtkBackend() {
  for (const auto& [id, source] : Timers_) g_source_remove(source);
}

// The GTK window reads what it needs from the control (its kind, hint and pointer too).
std::unique_ptr<TNativeWindow> TGtkBackend::CreateWindow(TWinControl& control,
                                                         TNativeWindow* parent,
                                                         const TWindowParams& /*params*/) {
  return std::make_unique<TGtkWindow>(control, dynamic_cast<TGtkWindow*>(parent));
}

void TGtkBackend::ShowMessage(const std::string& text) {
  GtkWindow* owner = nullptr;
  if (TForm* main = Application->MainForm()) {
    if (auto* window = dynamic_cast<TGtkWindow*>(main->WindowIfAllocated())) {
      owner = window->TopLevel();
    }
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_INFO,
      GTK_BUTTONS_OK, "%s", ValidUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ValidUtf8(Application->Title()).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog),
                          owner != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// The entries are a snapshot of the menu's items; a choice runs the item's Click later, if the
// item still exists. The menu opens at (X, Y) of the control's client area when that area is
// on screen, otherwise at the pointer.
void TGtkBackend::ShowPopupMenu(TPopupMenu& menu, TControl& control, std::int32_t X,
                                std::int32_t Y) {
  if (menu.Count() == 0) return;
  // A control without a window of its own lies in its parent's client area.
  TWinControl* host = dynamic_cast<TWinControl*>(&control);
  std::int64_t x = X;
  std::int64_t y = Y;
  if (host == nullptr) {
    host = control.Parent();
    x += control.Left();
    y += control.Top();
  }
  TGtkWindow* window =
      host != nullptr ? dynamic_cast<TGtkWindow*>(host->WindowIfAllocated()) : nullptr;

  GtkWidget* popup = gtk_menu_new();
  g_object_ref_sink(popup);
  for (std::int32_t i = 0; i < menu.Count(); ++i) {
    TMenuItem* item = menu.Items(i);
    GtkWidget* entry = gtk_menu_item_new_with_label(ValidUtf8(item->Caption()).c_str());
    gtk_widget_set_sensitive(entry, item->Enabled());
    auto* target =
        new TMenuActivation{item, item->Liveness(), window,
                            window != nullptr ? window->AliveToken() : std::weak_ptr<bool>()};
    g_signal_connect_data(entry, "activate", G_CALLBACK(OnMenuItemActivate), target,
                          FreeMenuActivation, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(popup), entry);
    gtk_widget_show(entry);
  }
  g_signal_connect(popup, "deactivate", G_CALLBACK(OnMenuDeactivate), nullptr);

  GdkEvent* trigger = gtk_get_current_event();
  GdkWindow* client = window != nullptr ? window->ClientGdkWindow() : nullptr;
  if (client != nullptr) {
    const GdkRectangle at{std::int32_t(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
                          std::int32_t(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup), client, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger);
  }
  if (trigger != nullptr) gdk_event_free(trigger);
}

void TGtkBackend::RunMessageLoop() {
  if (TerminatePending_) {
    TerminatePending_ = false;
    return;
  }
  gtk_main();
}

void TGtkBackend::Terminate() {
  if (gtk_main_level() > 0) {
    gtk_main_quit();
  } else {
    TerminatePending_ = true;
  }
}

namespace {

struct TTimerTick {
  std::function<void()> Tick;
};

gboolean OnTimeout(gpointer data) {
  const auto* timer = static_cast<const TTimerTick*>(data);
  Application->Execute(timer->Tick);
  return G_SOURCE_CONTINUE;
}

void FreeTimerTick(gpointer data) {
  std::unique_ptr<TTimerTick>(static_cast<TTimerTick*>(data)).reset();
}

}  // namespace

std::uint64_t TGtkBackend::StartTimer(std::uint32_t intervalMs, std::function<void()> tick) {
  auto data = std::make_unique<TTimerTick>(TTimerTick{std::move(tick)});
  const guint source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, std::max<std::uint32_t>(intervalMs, 1), OnTimeout,
                         data.release(), FreeTimerTick);
  const std::uint64_t id = NextTimer_++;
  Timers_.emplace(id, source);
  return id;
}

void TGtkBackend::StopTimer(std::uint64_t id) {
  const auto it = Timers_.find(id);
  if (it == Timers_.end()) return;
  g_source_remove(it->second);
  Timers_.erase(it);
}

namespace {

// What the clipboard offers, owned by GTK's clipboard until it is cleared.
struct TClipboardContents {
  std::vector<TClipboardFormat> Formats;
};

void OnClipboardGet(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto* contents = static_cast<const TClipboardContents*>(data);
  if (info >= contents->Formats.size()) return;
  const TClipboardFormat& format = contents->Formats[info];
  gtk_selection_data_set(selection, gdk_atom_intern(format.MimeType.c_str(), FALSE), 8,
                         format.Data.data(), gint(format.Data.size()));
}

void OnClipboardClear(GtkClipboard*, gpointer data) {
  std::unique_ptr<TClipboardContents>(static_cast<TClipboardContents*>(data)).reset();
}

}  // namespace

void TGtkBackend::SetClipboard(std::vector<TClipboardFormat> formats) {
  auto contents = std::make_unique<TClipboardContents>(TClipboardContents{std::move(formats)});
  std::vector<GtkTargetEntry> targets;
  for (std::size_t i = 0; i < contents->Formats.size(); ++i) {
    // GTK copies the entries; the names are only read.
    targets.push_back(
        GtkTargetEntry{const_cast<gchar*>(contents->Formats[i].MimeType.c_str()), 0, guint(i)});
  }
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (gtk_clipboard_set_with_data(clipboard, targets.data(), guint(targets.size()), OnClipboardGet,
                                  OnClipboardClear, contents.get())) {
    contents.release();  // OnClipboardClear frees it
  }
}
