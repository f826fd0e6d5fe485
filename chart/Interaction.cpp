// Viewing a part of the data: the fixed ranges of the axes, and zooming and panning them with
// the mouse and the keyboard in the interactive mode.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/WindowBackend.h"

namespace {

constexpr double kWheelZoom = 0.8;           // the range shown after one notch of the wheel away
constexpr double kKeyZoom = 0.8;             // after one press of +
constexpr std::int32_t kKeyPanDivisor = 10;  // the arrow keys move by a tenth of the plot
constexpr std::int32_t kMinimumBox = 3;      // a smaller zoom box is a click, not a box

void CheckRange(const char* axis, double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
    throw EInvalidOperation(
        Format("Invalid %s view: %g .. %g; the bounds must be finite and the "
               "minimum below the maximum",
               axis, minimum, maximum));
  }
}

// The data range an axis of the layout shows across `pixels` pixels from `minimum` with
// `factor` pixels per unit; false when it has no scale.
bool Shown(double minimum, double factor, std::int64_t pixels, double& low, double& high) {
  if (!(factor > 0) || pixels <= 0) return false;
  low = minimum;
  high = static_cast<double>(static_cast<long double>(minimum) +
                             pixels / static_cast<long double>(factor));
  return std::isfinite(high) && high > low;
}

}  // namespace

void TPlumeChart::SetViewX(double Minimum, double Maximum) {
  CheckRange("X", Minimum, Maximum);
  if (HasViewX_ && ViewXMin_ == Minimum && ViewXMax_ == Maximum) return;
  HasViewX_ = true;
  ViewXMin_ = Minimum;
  ViewXMax_ = Maximum;
  Changed();
}

void TPlumeChart::SetViewY(double Minimum, double Maximum) {
  CheckRange("Y", Minimum, Maximum);
  if (HasViewY_ && ViewYMin_ == Minimum && ViewYMax_ == Maximum) return;
  HasViewY_ = true;
  ViewYMin_ = Minimum;
  ViewYMax_ = Maximum;
  Changed();
}

void TPlumeChart::ResetView() {
  if (!HasViewX_ && !HasViewY_) return;
  HasViewX_ = HasViewY_ = false;
  Changed();
}

void TPlumeChart::SetInteractive(bool value) {
  Interactive_ = value;
  Drag_ = TDrag::Idle;
}

// Both axes are computed from the layout first and set in one layout, so that zooming both
// costs one layout and a failure on one axis changes neither.
void TPlumeChart::ZoomView(double Factor, std::int32_t X, std::int32_t Y, bool ZoomX, bool ZoomY) {
  if (!(Factor > 0) || !std::isfinite(Factor)) return;
  const TRect& plot = Layout_.PlotRect;
  double x0, x1, y0, y1;
  const bool canX =
      ZoomX && !Layout_.OnePerValue &&
      Shown(Layout_.XMin, Layout_.XFactor, std::int64_t(plot.Right) - plot.Left, x0, x1);
  const bool canY =
      ZoomY && Shown(Layout_.YMin, Layout_.YFactor, std::int64_t(plot.Bottom) - plot.Top, y0, y1);
  // The values under the pointer stay where they are.
  auto zoom = [Factor](double& low, double& high, double at) {
    const long double l = at - (static_cast<long double>(at) - low) * Factor;
    const long double h = at + (static_cast<long double>(high) - at) * Factor;
    if (!(l < h) || !std::isfinite(double(l)) || !std::isfinite(double(h)) ||
        double(l) >= double(h)) {
      return false;
    }
    low = double(l);
    high = double(h);
    return true;
  };
  const double atX = static_cast<double>(
      Layout_.XMin + (static_cast<long double>(X) - Layout_.XOffset) / Layout_.XFactor);
  const double atY = static_cast<double>(
      Layout_.YMin + (static_cast<long double>(Layout_.YBase) - Y) / Layout_.YFactor);
  const bool doX = canX && zoom(x0, x1, atX);
  const bool doY = canY && zoom(y0, y1, atY);
  if (!doX && !doY) return;
  BeginUpdate();
  if (doX) SetViewX(x0, x1);
  if (doY) SetViewY(y0, y1);
  EndUpdate();
}

void TPlumeChart::PanView(std::int32_t Dx, std::int32_t Dy) {
  const TRect& plot = Layout_.PlotRect;
  double x0, x1, y0, y1;
  const bool doX =
      Dx != 0 && !Layout_.OnePerValue &&
      Shown(Layout_.XMin, Layout_.XFactor, std::int64_t(plot.Right) - plot.Left, x0, x1);
  const bool doY =
      Dy != 0 && Shown(Layout_.YMin, Layout_.YFactor, std::int64_t(plot.Bottom) - plot.Top, y0, y1);
  if (!doX && !doY) return;
  BeginUpdate();
  // Dragging the data right shows what lies to its left; dragging it down shows what is above.
  if (doX) {
    const long double shift = Dx / static_cast<long double>(Layout_.XFactor);
    SetViewX(double(x0 - shift), double(x1 - shift));
  }
  if (doY) {
    const long double shift = Dy / static_cast<long double>(Layout_.YFactor);
    SetViewY(double(y0 + shift), double(y1 + shift));
  }
  EndUpdate();
}

void TPlumeChart::ZoomViewTo(const TRect& Area) {
  const std::int32_t left = std::min(Area.Left, Area.Right),
                     right = std::max(Area.Left, Area.Right);
  const std::int32_t top = std::min(Area.Top, Area.Bottom),
                     bottom = std::max(Area.Top, Area.Bottom);
  if (right - left < 1 || bottom - top < 1) return;
  const bool doX = !Layout_.OnePerValue && Layout_.XFactor > 0;
  const bool doY = Layout_.YFactor > 0;
  if (!doX && !doY) return;
  auto xAt = [&](std::int32_t column) {
    return static_cast<double>(Layout_.XMin + (static_cast<long double>(column) - Layout_.XOffset) /
                                                  Layout_.XFactor);
  };
  auto yAt = [&](std::int32_t row) {
    return static_cast<double>(Layout_.YMin +
                               (static_cast<long double>(Layout_.YBase) - row) / Layout_.YFactor);
  };
  const double x0 = xAt(left), x1 = xAt(right), y0 = yAt(bottom), y1 = yAt(top);
  BeginUpdate();
  if (doX && std::isfinite(x0) && std::isfinite(x1) && x0 < x1) SetViewX(x0, x1);
  if (doY && std::isfinite(y0) && std::isfinite(y1) && y0 < y1) SetViewY(y0, y1);
  EndUpdate();
}

// --- Input -----------------------------------------------------------------------------------

void TPlumeChart::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X,
                            std::int32_t Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (!Interactive_ || Button != mbLeft) return;
  const TRect& plot = Layout_.PlotRect;
  if (X < plot.Left || X > plot.Right || Y < plot.Top || Y > plot.Bottom) return;
  Drag_ = Shift.Contains(ssShift) ? TDrag::Box : TDrag::Pan;
  DragFrom_ = DragAt_ = TPoint{X, Y};
}

void TPlumeChart::MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (!Interactive_ || Drag_ == TDrag::Idle) return;
  if (Drag_ == TDrag::Pan) {
    const std::int32_t dx = X - DragAt_.X, dy = Y - DragAt_.Y;
    DragAt_ = TPoint{X, Y};
    PanView(dx, dy);
    return;
  }
  DragAt_ = TPoint{X, Y};
  // The box is drawn over the chart as it stands; the next redraw takes it away.
  Redraw();
  TCanvas& canvas = Canvas();
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(std::min(DragFrom_.X, X), std::min(DragFrom_.Y, Y), std::max(DragFrom_.X, X) + 1,
                   std::max(DragFrom_.Y, Y) + 1);
  Window().Invalidate();
}

void TPlumeChart::MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (!Interactive_ || Button != mbLeft) return;
  const TDrag drag = Drag_;
  Drag_ = TDrag::Idle;
  if (drag != TDrag::Box) return;
  if (std::abs(X - DragFrom_.X) < kMinimumBox || std::abs(Y - DragFrom_.Y) < kMinimumBox) {
    Redraw();  // takes the box away
    return;
  }
  ZoomViewTo(TRect{DragFrom_.X, DragFrom_.Y, X, Y});
}

void TPlumeChart::MouseWheel(TShiftState Shift, std::int32_t WheelDelta, std::int32_t X,
                             std::int32_t Y) {
  TCustomPanel::MouseWheel(Shift, WheelDelta, X, Y);
  if (!Interactive_ || WheelDelta == 0) return;
  const TRect& plot = Layout_.PlotRect;
  const bool overXAxis = Y > plot.Bottom && X >= plot.Left && X <= plot.Right;
  const bool overYAxis = X < plot.Left && Y >= plot.Top && Y <= plot.Bottom;
  const bool inside = X >= plot.Left && X <= plot.Right && Y >= plot.Top && Y <= plot.Bottom;
  if (!overXAxis && !overYAxis && !inside) return;
  const double factor = std::pow(kWheelZoom, WheelDelta / 120.0);
  ZoomView(factor, X, Y, !overYAxis, !overXAxis);
}

void TPlumeChart::DblClick() {
  TCustomPanel::DblClick();
  if (!Interactive_) return;
  Drag_ = TDrag::Idle;
  ResetView();
}

void TPlumeChart::KeyDown(std::uint16_t Key, TShiftState Shift) {
  TCustomPanel::KeyDown(Key, Shift);
  if (!Interactive_) return;
  const TRect& plot = Layout_.PlotRect;
  const std::int32_t cx = plot.Left + (plot.Right - plot.Left) / 2;
  const std::int32_t cy = plot.Top + (plot.Bottom - plot.Top) / 2;
  const std::int32_t stepX = std::max(1, (plot.Right - plot.Left) / kKeyPanDivisor);
  const std::int32_t stepY = std::max(1, (plot.Bottom - plot.Top) / kKeyPanDivisor);
  switch (Key) {
    case VK_HOME:
      ResetView();
      break;
    case VK_ADD:
      ZoomView(kKeyZoom, cx, cy);
      break;
    case VK_SUBTRACT:
      ZoomView(1.0 / kKeyZoom, cx, cy);
      break;
    // An arrow moves the view that way: the data moves the other way.
    case VK_LEFT:
      PanView(stepX, 0);
      break;
    case VK_RIGHT:
      PanView(-stepX, 0);
      break;
    case VK_UP:
      PanView(0, stepY);
      break;
    case VK_DOWN:
      PanView(0, -stepY);
      break;
    default:
      break;
  }
}
