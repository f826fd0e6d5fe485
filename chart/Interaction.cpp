// Viewing a part of the data: the fixed ranges of the axes, and zooming and panning them with
// the mouse and the keyboard in the interactive mode.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/WindowBackend.h"

using plume::gdi::PtInRect;

namespace {

constexpr double kWheelZoom = 0.8;            // the range shown after one notch of the wheel away
constexpr double kKeyZoom = 0.8;              // after one press of +
constexpr std::int32_t kKeyPanDivisor = 10;   // the arrow keys move by a tenth of the plot
constexpr std::int32_t kMinimumBox = 3;       // a smaller zoom box is a click, not a box
constexpr std::int32_t kCrosshairReach = 20;  // pixels from the pointer to the nearest value
constexpr std::int32_t kTooltipGap = 12;      // from the pointer to the tooltip
constexpr std::int32_t kTooltipPadding = 3;
constexpr TColor kCrosshairColor = 0xA0A0A0;  // light grey, apart from the dotted grid
constexpr TColor kTooltipColor = 0xE1FFFF;    // pale yellow, as tooltips are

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

// The Y axis of a layout in the units it is drawn in: decades on a logarithmic axis (YMin is
// then the value at the bottom and YFactor the pixels per decade), data units otherwise.
struct TYUnits {
  bool Log;
  long double Of(double y) const { return Log ? std::log10(static_cast<long double>(y)) : y; }
  double Value(long double u) const { return static_cast<double>(Log ? std::pow(10.0L, u) : u); }
};

// The Y range the layout shows, as Shown gives it on a linear axis; on a logarithmic one from
// its decades, and only when both ends are positive numbers.
bool ShownY(const TChartLayout& layout, bool log, double& low, double& high) {
  const std::int64_t pixels = std::int64_t(layout.PlotRect.Bottom) - layout.PlotRect.Top;
  if (!log) return Shown(layout.YMin, layout.YFactor, pixels, low, high);
  if (!(layout.YFactor > 0) || pixels <= 0 || !(layout.YMin > 0)) return false;
  const TYUnits units{true};
  low = layout.YMin;
  high = units.Value(units.Of(layout.YMin) + pixels / static_cast<long double>(layout.YFactor));
  return std::isfinite(high) && high > low;
}

}  // namespace

// A view is the fixed ends of the axes (AxisXMin ... AxisYMax), set without a layout each; the
// ends the program had set are kept for ResetView.
void TPlumeChart::SetViewX(double Minimum, double Maximum) {
  CheckRange("X", Minimum, Maximum);
  if (!HasViewX_) {
    ProgramXMin_ = AxisXMin_;
    ProgramXMax_ = AxisXMax_;
    HasViewX_ = true;
  }
  if (AxisXMin_ == Minimum && AxisXMax_ == Maximum) return;
  AxisXMin_ = Minimum;
  AxisXMax_ = Maximum;
  Changed();
}

void TPlumeChart::SetViewY(double Minimum, double Maximum) {
  CheckRange("Y", Minimum, Maximum);
  if (!HasViewY_) {
    ProgramYMin_ = AxisYMin_;
    ProgramYMax_ = AxisYMax_;
    HasViewY_ = true;
  }
  if (AxisYMin_ == Minimum && AxisYMax_ == Maximum) return;
  AxisYMin_ = Minimum;
  AxisYMax_ = Maximum;
  Changed();
}

void TPlumeChart::ResetView() {
  if (!HasViewX_ && !HasViewY_) return;
  if (HasViewX_) {
    AxisXMin_ = ProgramXMin_;
    AxisXMax_ = ProgramXMax_;
  }
  if (HasViewY_) {
    AxisYMin_ = ProgramYMin_;
    AxisYMax_ = ProgramYMax_;
  }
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
  const bool log = AxisYLog();
  const bool canY = ZoomY && ShownY(Layout_, log, y0, y1);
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
  // A logarithmic axis zooms in its decades: the ratio of its ends shrinks by the factor.
  const auto zoomLog = [&](double& low, double& high) {
    const TYUnits units{true};
    const long double l0 = units.Of(low), h0 = units.Of(high);
    const long double at = l0 + (static_cast<long double>(Layout_.YBase) - Y) / Layout_.YFactor;
    const double l = units.Value(at - (at - l0) * Factor);
    const double h = units.Value(at + (h0 - at) * Factor);
    if (!(l > 0) || !std::isfinite(h) || !(l < h)) return false;
    low = l;
    high = h;
    return true;
  };
  const bool doY = canY && (log ? zoomLog(y0, y1) : zoom(y0, y1, atY));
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
  const bool log = AxisYLog();
  const bool doY = Dy != 0 && ShownY(Layout_, log, y0, y1);
  if (!doX && !doY) return;
  BeginUpdate();
  // Dragging the data right shows what lies to its left; dragging it down shows what is above.
  if (doX) {
    const long double shift = Dx / static_cast<long double>(Layout_.XFactor);
    SetViewX(double(x0 - shift), double(x1 - shift));
  }
  if (doY && log) {
    // By decades: both ends are multiplied by the same power of 10.
    const TYUnits units{true};
    const long double shift = Dy / static_cast<long double>(Layout_.YFactor);
    const double low = units.Value(units.Of(y0) + shift), high = units.Value(units.Of(y1) + shift);
    if (low > 0 && std::isfinite(high) && low < high) SetViewY(low, high);
  } else if (doY) {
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
  const TYUnits units{AxisYLog()};
  const bool doY = Layout_.YFactor > 0 && (!units.Log || Layout_.YMin > 0);
  if (!doX && !doY) return;
  auto xAt = [&](std::int32_t column) {
    return static_cast<double>(Layout_.XMin + (static_cast<long double>(column) - Layout_.XOffset) /
                                                  Layout_.XFactor);
  };
  auto yAt = [&](std::int32_t row) {
    if (units.Log) {
      return units.Value(units.Of(Layout_.YMin) +
                         (static_cast<long double>(Layout_.YBase) - row) / Layout_.YFactor);
    }
    return static_cast<double>(Layout_.YMin +
                               (static_cast<long double>(Layout_.YBase) - row) / Layout_.YFactor);
  };
  const double x0 = xAt(left), x1 = xAt(right), y0 = yAt(bottom), y1 = yAt(top);
  BeginUpdate();
  if (doX && std::isfinite(x0) && std::isfinite(x1) && x0 < x1) SetViewX(x0, x1);
  if (doY && std::isfinite(y0) && std::isfinite(y1) && y0 < y1 && (!units.Log || y0 > 0)) {
    SetViewY(y0, y1);
  }
  EndUpdate();
}

// --- Crosshair -------------------------------------------------------------------------------

void TPlumeChart::SetCrosshair(TCrosshairMode value) {
  if (Crosshair_ == value) return;
  Crosshair_ = value;
  if (CrosshairShown_ && HandleAllocated()) Redraw();
  CrosshairShown_ = false;
}

std::string TPlumeChart::CrosshairText(std::int32_t X, std::int32_t Y) const {
  if (Crosshair_ == cmNone || !PtInRect(Layout_.PlotRect, TPoint{X, Y})) return std::string();
  auto line = [this](std::int32_t series, const TXYInfo& value) {
    const auto x = static_cast<long double>(value.X) / AxisXScale();
    const auto y = static_cast<long double>(value.Y) / AxisYScale();
    return SeriesList_[std::size_t(series)]->Caption() + ": " +
           FormatAxisValue(static_cast<double>(x)) + ", " + FormatAxisValue(static_cast<double>(y));
  };
  std::string text;
  if (Crosshair_ == cmNearest) {
    std::int32_t series = 0, index = 0;
    TXYInfo value;
    if (NearestValue(X, Y, kCrosshairReach, series, index, value)) text = line(series, value);
    return text;
  }
  for (std::int32_t s = 0; s < SeriesCount(); ++s) {
    std::int32_t index = 0;
    TXYInfo value;
    if (!NearestValueInColumns(s, X, Y, kCrosshairReach, index, value)) continue;
    if (!text.empty()) text += '\n';
    text += line(s, value);
  }
  return text;
}

void TPlumeChart::DrawCrosshair(std::int32_t X, std::int32_t Y) {
  const TRect& plot = Layout_.PlotRect;
  TCanvas& canvas = Canvas();
  canvas.Pen().SetColor(kCrosshairColor);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.MoveTo(plot.Left + 1, Y);
  canvas.LineTo(plot.Right, Y);
  canvas.MoveTo(X, plot.Top + 1);
  canvas.LineTo(X, plot.Bottom);
  const std::string text = CrosshairText(X, Y);
  if (text.empty()) return;
  // One text line per series; the box goes right of and below the pointer, or to the other
  // side where the chart ends.
  canvas.Font().Assign(AxisFont());
  std::vector<std::string> lines;
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  std::int32_t width = 0;
  const std::int32_t lineHeight = canvas.TextHeight("Ag");
  for (const std::string& l : lines) width = std::max(width, canvas.TextWidth(l));
  const std::int32_t boxWidth = width + 2 * kTooltipPadding;
  const std::int32_t boxHeight = lineHeight * std::int32_t(lines.size()) + 2 * kTooltipPadding;
  std::int32_t left = X + kTooltipGap, top = Y + kTooltipGap;
  if (left + boxWidth > ClientWidth()) left = X - kTooltipGap - boxWidth;
  if (top + boxHeight > ClientHeight()) top = Y - kTooltipGap - boxHeight;
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(kTooltipColor);
  canvas.Rectangle(left, top, left + boxWidth, top + boxHeight);
  canvas.Brush().SetStyle(bsClear);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    canvas.TextOut(left + kTooltipPadding, top + kTooltipPadding + lineHeight * std::int32_t(i),
                   lines[i]);
  }
}

void TPlumeChart::CopyToClipboard() const {
  std::vector<TClipboardFormat> formats;
  formats.push_back({"image/png", SaveToBytes(cfPng)});
  formats.push_back({"image/svg+xml", SaveToBytes(cfSvg)});
  WindowBackend().SetClipboard(std::move(formats));
}

// --- Input -----------------------------------------------------------------------------------

void TPlumeChart::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X,
                            std::int32_t Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (!Interactive_ || Button != mbLeft) return;
  if (ShowLegend() && PtInRect(Layout_.LegendRect, TPoint{X, Y})) {
    // The entry clicked: the last one that starts at or above the pointer.
    TPlumeSeries* clicked = nullptr;
    for (std::size_t s = 0; s < SeriesList_.size() && s < Layout_.Series.size(); ++s) {
      if (std::int64_t(Layout_.LegendRect.Top) + Layout_.Series[s].LegendOffset <= Y) {
        clicked = SeriesList_[s].get();
      }
    }
    if (clicked != nullptr) clicked->SetVisible(!clicked->Visible());
    return;
  }
  const TRect& plot = Layout_.PlotRect;
  if (X < plot.Left || X > plot.Right || Y < plot.Top || Y > plot.Bottom) return;
  Drag_ = Shift.Contains(ssShift) ? TDrag::Box : TDrag::Pan;
  DragFrom_ = DragAt_ = TPoint{X, Y};
}

void TPlumeChart::MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (Crosshair_ != cmNone && Drag_ == TDrag::Idle && HandleAllocated()) {
    const bool over = PtInRect(Layout_.PlotRect, TPoint{X, Y});
    if (over || CrosshairShown_) Redraw();
    if (over) DrawCrosshair(X, Y);
    CrosshairShown_ = over;
    Window().Invalidate();
  }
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
  if (Key == 'C' && Shift.Contains(ssCtrl)) {
    CopyToClipboard();
    return;
  }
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
