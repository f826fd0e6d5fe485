// Fixed views of the axes, and zooming and panning them with the mouse and the keys.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/WindowBackend.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

// The data range the current layout shows across the plot.
struct TShown {
  double X0, X1, Y0, Y1;
};
TShown Shown(const TPlumeChart& chart) {
  const TRect plot = chart.PlotRect();
  return {chart.XMin(), chart.XMin() + (plot.Right - plot.Left) / chart.XFactor(), chart.YMin(),
          chart.YMin() + (plot.Bottom - plot.Top) / chart.YFactor()};
}

// A line series over X 0 .. 100 and Y 0 .. 100 on an interactive 300 x 200 chart.
class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    AddValues(chart, skLine, {0, 25, 50, 75, 100}, {0, 100, 30, 60, 100});
    chart.SetShowTitle(false);
    chart.SetShowLegend(false);
    chart.SetInteractive(true);
    chart.EndUpdate();
  }
  TPoint Center() const {
    const TRect p = chart.PlotRect();
    return {(p.Left + p.Right) / 2, (p.Top + p.Bottom) / 2};
  }
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
};

TEST_F(ViewTest, AFixedRangeFillsThePlotExactlyWithRoundTicksInside) {
  chart.SetViewX(12.5, 37.5);
  chart.SetViewY(-5, 5);
  const TShown shown = Shown(chart);
  EXPECT_DOUBLE_EQ(shown.X0, 12.5);
  EXPECT_DOUBLE_EQ(shown.X1, 37.5);
  EXPECT_DOUBLE_EQ(shown.Y0, -5);
  EXPECT_DOUBLE_EQ(shown.Y1, 5);
  ASSERT_FALSE(chart.XAxis().empty());
  for (const TAxisInfo& tick : chart.XAxis()) {
    EXPECT_GE(tick.Value, 12.5);
    EXPECT_LE(tick.Value, 37.5);
    EXPECT_GE(tick.Px, chart.PlotRect().Left);
    EXPECT_LE(tick.Px, chart.PlotRect().Right);
  }
  // The value 0 is a Y tick: the zero line follows it.
  bool zero = false;
  for (const TAxisInfo& tick : chart.YAxis()) zero |= tick.Value == 0 && chart.ZeroPos() == tick.Py;
  EXPECT_TRUE(zero);
  // A value at the view's edge lands on the plot's edge.
  std::int32_t column = 0, row = 0;
  chart.ChartToClient(37.5, -5, column, row);
  EXPECT_EQ(column, chart.PlotRect().Right);
  EXPECT_EQ(row, chart.PlotRect().Bottom);

  // An export lays the chart out with the same view.
  const TChartLayout exported =
      chart.ComputeLayout(chart.Canvas(), chart.ChartWidth(), chart.ChartHeight());
  EXPECT_EQ(exported.XMin, chart.XMin());
  EXPECT_EQ(exported.XFactor, chart.XFactor());
  EXPECT_EQ(exported.YMin, chart.YMin());

  // The view is the axes' fixed ends.
  EXPECT_EQ(chart.AxisXMin(), 12.5);
  EXPECT_EQ(chart.AxisXMax(), 37.5);
  EXPECT_EQ(chart.AxisYMin(), -5);
  EXPECT_EQ(chart.AxisYMax(), 5);

  chart.ResetView();
  EXPECT_FALSE(chart.HasViewX() || chart.HasViewY());
  EXPECT_EQ(Shown(chart).X0, 0);
  EXPECT_FALSE(chart.AxisXMin() || chart.AxisXMax() || chart.AxisYMin() || chart.AxisYMax());

  // Ends the program set come back with ResetView.
  chart.SetAxisYMin(-200.0);
  chart.SetViewY(1, 2);
  chart.ResetView();
  EXPECT_EQ(chart.AxisYMin(), -200.0);
  EXPECT_FALSE(chart.AxisYMax());
  chart.SetAxisYMin(std::nullopt);

  for (auto [lo, hi] :
       std::vector<std::pair<double, double>>{{1, 1}, {2, 1}, {0, NAN}, {-INFINITY, 0}}) {
    EXPECT_THROW(chart.SetViewX(lo, hi), EInvalidOperation);
    EXPECT_THROW(chart.SetViewY(lo, hi), EInvalidOperation);
  }
  EXPECT_FALSE(chart.HasViewX() || chart.HasViewY());
}

TEST_F(ViewTest, TheWheelZoomsAboutThePointerAndOverAnAxisThatAxisOnly) {
  const TShown before = Shown(chart);
  const TPoint c = Center();
  double x = 0, y = 0;
  ASSERT_TRUE(chart.ClientToChart(c.X + 20, c.Y - 10, x, y));
  chart.MouseWheel({}, 120, c.X + 20, c.Y - 10);
  const TShown in = Shown(chart);
  EXPECT_NEAR(in.X1 - in.X0, 0.8 * (before.X1 - before.X0), 1e-9);
  EXPECT_NEAR(in.Y1 - in.Y0, 0.8 * (before.Y1 - before.Y0), 1e-9);
  // The value under the pointer keeps its place in the range (the plot itself may move a
  // little as the labels change).
  EXPECT_NEAR((x - in.X0) / (in.X1 - in.X0), (x - before.X0) / (before.X1 - before.X0), 1e-9);
  EXPECT_NEAR((y - in.Y0) / (in.Y1 - in.Y0), (y - before.Y0) / (before.Y1 - before.Y0), 1e-9);

  chart.MouseWheel({}, -120, c.X, chart.PlotRect().Bottom + 5);  // below the plot: X only
  const TShown xOnly = Shown(chart);
  EXPECT_NEAR(xOnly.X1 - xOnly.X0, before.X1 - before.X0, 1e-9);
  EXPECT_EQ(xOnly.Y0, in.Y0);
  EXPECT_EQ(xOnly.Y1, in.Y1);

  chart.MouseWheel({}, 120, chart.PlotRect().Left - 5, c.Y);  // left of the plot: Y only
  EXPECT_EQ(Shown(chart).X0, xOnly.X0);
  EXPECT_NEAR(Shown(chart).Y1 - Shown(chart).Y0, 0.64 * (before.Y1 - before.Y0), 1e-9);

  chart.MouseWheel({}, 120, 2, 2);  // beyond plot and axes: nothing
  EXPECT_EQ(Shown(chart).X0, xOnly.X0);
}

TEST_F(ViewTest, DraggingPansAShiftDragZoomsToTheBoxADoubleClickResets) {
  const TShown before = Shown(chart);
  const TPoint c = Center();
  const double fx = chart.XFactor(), fy = chart.YFactor();
  chart.MouseDown(mbLeft, {}, c.X, c.Y);
  chart.MouseMove({ssLeft}, c.X + 30, c.Y - 20);
  const TShown panned = Shown(chart);
  // The data followed the pointer 30 pixels right and 20 up.
  EXPECT_NEAR(panned.X0, before.X0 - 30 / fx, 1e-9);
  EXPECT_NEAR(panned.Y0, before.Y0 - 20 / fy, 1e-9);
  chart.MouseMove({ssLeft}, c.X + 40, c.Y - 20);  // moves on from where the last move ended
  EXPECT_NEAR(Shown(chart).X0, panned.X0 - 10 / chart.XFactor(), 1e-9);
  chart.MouseMove({ssLeft}, c.X + 30, c.Y - 20);
  chart.MouseUp(mbLeft, {}, c.X + 30, c.Y - 20);
  EXPECT_NEAR(panned.X1 - panned.X0, before.X1 - before.X0, 1e-9);
  const double released = Shown(chart).X0;
  chart.MouseMove({}, c.X + 50, c.Y);  // the button is up: no more panning
  EXPECT_EQ(Shown(chart).X0, released);

  const TRect box{c.X - 40, c.Y - 30, c.X + 20, c.Y + 10};
  double x0, y1, x1, y0;
  ASSERT_TRUE(chart.ClientToChart(box.Left, box.Top, x0, y1));
  ASSERT_TRUE(chart.ClientToChart(box.Right, box.Bottom, x1, y0));
  chart.MouseDown(mbLeft, {ssShift}, box.Left, box.Top);
  chart.MouseMove({ssShift, ssLeft}, box.Right, box.Bottom);
  chart.MouseUp(mbLeft, {ssShift}, box.Right, box.Bottom);
  const TShown boxed = Shown(chart);
  EXPECT_NEAR(boxed.X0, x0, 1e-9);
  EXPECT_NEAR(boxed.X1, x1, 1e-9);
  EXPECT_NEAR(boxed.Y0, y0, 1e-9);
  EXPECT_NEAR(boxed.Y1, y1, 1e-9);

  // A box of a pixel or two is a click: nothing changes.
  chart.MouseDown(mbLeft, {ssShift}, c.X, c.Y);
  chart.MouseUp(mbLeft, {ssShift}, c.X + 2, c.Y + 1);
  EXPECT_EQ(Shown(chart).X0, boxed.X0);

  chart.DblClick();
  EXPECT_FALSE(chart.HasViewX() || chart.HasViewY());
  EXPECT_EQ(Shown(chart).X0, before.X0);
  EXPECT_EQ(Shown(chart).X1, before.X1);
}

TEST_F(ViewTest, KeysZoomPanAndReset) {
  const TShown before = Shown(chart);
  const double width = before.X1 - before.X0, height = before.Y1 - before.Y0;
  chart.KeyDown(VK_ADD, {});
  EXPECT_NEAR(Shown(chart).X1 - Shown(chart).X0, 0.8 * width, 1e-9);
  chart.KeyDown(VK_SUBTRACT, {});
  EXPECT_NEAR(Shown(chart).X1 - Shown(chart).X0, width, 1e-9);
  const TShown zoomed = Shown(chart);
  chart.KeyDown(VK_RIGHT, {});
  EXPECT_GT(Shown(chart).X0, zoomed.X0);  // the view moves right
  chart.KeyDown(VK_LEFT, {});
  EXPECT_NEAR(Shown(chart).X0, zoomed.X0, 1e-9);
  chart.KeyDown(VK_UP, {});
  EXPECT_GT(Shown(chart).Y0, zoomed.Y0);
  chart.KeyDown(VK_DOWN, {});
  EXPECT_NEAR(Shown(chart).Y0, zoomed.Y0, 1e-9 * height);
  chart.KeyDown(VK_HOME, {});
  EXPECT_FALSE(chart.HasViewX() || chart.HasViewY());
}

TEST_F(ViewTest, AChartThatIsNotInteractiveIgnoresTheInput) {
  chart.SetInteractive(false);
  const TPoint c = Center();
  chart.MouseWheel({}, 120, c.X, c.Y);
  chart.MouseDown(mbLeft, {}, c.X, c.Y);
  chart.MouseMove({ssLeft}, c.X + 30, c.Y);
  chart.MouseUp(mbLeft, {}, c.X + 30, c.Y);
  chart.KeyDown(VK_ADD, {});
  EXPECT_FALSE(chart.HasViewX() || chart.HasViewY());
}

TEST(View, OnePerValueAxesZoomOnlyInY) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skBar, {1, 2, 3}, {10, 20, 30});
  chart.SetInteractive(true);
  LayoutPlot(chart, 240, 160);
  chart.EndUpdate();
  const TRect p = chart.PlotRect();
  chart.MouseWheel({}, 120, (p.Left + p.Right) / 2, (p.Top + p.Bottom) / 2);
  EXPECT_FALSE(chart.HasViewX());
  EXPECT_TRUE(chart.HasViewY());
  EXPECT_EQ(chart.XAxis().size(), 3u);
}

// A logarithmic Y axis zooms and pans by decades: the value under the pointer stays, the
// ratio of the ends shrinks by the zoom's power, and a pan multiplies both ends alike.
TEST(View, ALogarithmicAxisZoomsAndPansInDecades) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skLine, {0, 1, 2, 3, 4}, {1, 10, 100, 1000, 10000});
  chart.SetAxisYLog(true);
  chart.SetInteractive(true);
  LayoutPlot(chart, 240, 160);
  chart.EndUpdate();
  const TRect p = chart.PlotRect();
  const auto ends = [&] {
    const double low = chart.YMin();
    const double decades = (p.Bottom - p.Top) / chart.YFactor();
    return std::pair{low, low * std::pow(10.0, decades)};
  };
  const auto [low0, high0] = ends();
  const std::int32_t x = (p.Left + p.Right) / 2, y = p.Top + (p.Bottom - p.Top) / 3;
  double xAt = 0, before = 0, after = 0;
  ASSERT_TRUE(chart.ClientToChart(x, y, xAt, before));
  chart.MouseWheel({}, 120, x, y);
  ASSERT_TRUE(chart.HasViewY());
  const auto [low1, high1] = ends();
  EXPECT_NEAR(std::log10(high1 / low1), 0.8 * std::log10(high0 / low0), 1e-9);
  ASSERT_TRUE(chart.ClientToChart(x, y, xAt, after));
  EXPECT_NEAR(std::log10(after), std::log10(before), 0.5 / chart.YFactor());
  chart.PanView(0, 16);  // the data moves down: larger values come into view
  const auto [low2, high2] = ends();
  const double factor = std::pow(10.0, 16 / chart.YFactor());
  EXPECT_NEAR(low2 / low1, factor, 1e-9 * factor);
  EXPECT_NEAR(high2 / high1, factor, 1e-9 * factor);
  // A box: the values at its top and bottom rows become the ends.
  double top = 0, bottom = 0;
  ASSERT_TRUE(chart.ClientToChart(x, p.Top + 10, xAt, top));
  ASSERT_TRUE(chart.ClientToChart(x, p.Bottom - 10, xAt, bottom));
  chart.ZoomViewTo(TRect{p.Left + 10, p.Top + 10, p.Right - 10, p.Bottom - 10});
  EXPECT_NEAR(chart.AxisYMin().value_or(0) / bottom, 1.0, 1e-12);
  EXPECT_NEAR(chart.AxisYMax().value_or(0) / top, 1.0, 1e-12);
  // Zooming out as far as the doubles go never sets an end at 0 or beyond them.
  for (int k = 0; k < 400; ++k) chart.ZoomView(8.0, x, y);
  EXPECT_GT(*chart.AxisYMin(), 0);
  EXPECT_TRUE(std::isfinite(*chart.AxisYMax()));
  chart.ResetView();
  EXPECT_FALSE(chart.AxisYMin());
}

TEST_F(ViewTest, CtrlCCopiesTheChartAsPngAndSvg) {
  auto& headless = dynamic_cast<THeadlessBackend&>(WindowBackend());
  headless.SetClipboard({});
  chart.KeyDown('C', {});  // without Ctrl: nothing
  EXPECT_TRUE(headless.Clipboard().empty());
  chart.KeyDown(VK_ADD, {});
  chart.KeyDown('C', {ssCtrl});
  const std::vector<TClipboardFormat> copied = headless.Clipboard();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].MimeType, "image/png");
  EXPECT_EQ(copied[0].Data, chart.SaveToBytes(cfPng));  // the zoomed chart, as shown
  EXPECT_EQ(copied[1].MimeType, "image/svg+xml");
  EXPECT_EQ(copied[1].Data, chart.SaveToBytes(cfSvg));
  const std::string svg(copied[1].Data.begin(), copied[1].Data.end());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST_F(ViewTest, ALegendClickHidesAndShowsASeries) {
  TPlumeSeries* second = AddValues(chart, skLine, {0, 50, 100}, {50, 50, 50});
  chart.SetShowLegend(true);
  chart.EndUpdate();
  const TRect legend = chart.LegendRect();
  ASSERT_LT(legend.Left, legend.Right);
  auto drawn = [&](TColor colour, const TRect& area) {
    TRasterSurface surface(chart.ChartWidth(), chart.ChartHeight());
    TCanvas canvas(&surface);
    chart.DrawChart(canvas);
    std::int32_t n = 0;
    for (std::int32_t y = area.Top; y <= area.Bottom; ++y) {
      for (std::int32_t x = area.Left; x <= area.Right; ++x) n += surface.Pixel(x, y) == colour;
    }
    return n;
  };
  const TRect plot = chart.PlotRect();
  const TXYInfo middle = second->Values()[1];
  ASSERT_GT(drawn(clBlue, plot), 0);  // the second series is blue
  // A click on the second entry hides it: no blue in the plot, its legend symbol grey.
  const std::int32_t entry = legend.Top + second->LegendOffset() + 10;
  chart.MouseDown(mbLeft, {}, legend.Left + 20, entry);
  chart.MouseUp(mbLeft, {}, legend.Left + 20, entry);
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(chart.GetSeries(0)->Visible());
  EXPECT_EQ(drawn(clBlue, plot), 0);
  EXPECT_EQ(drawn(clBlue, legend), 0);
  EXPECT_GT(drawn(clGray, legend), 0);
  EXPECT_GT(drawn(clRed, plot), 0);
  std::int32_t series = -1, index = -1;
  TXYInfo value;
  EXPECT_FALSE(chart.NearestValue(middle.Px, middle.Py, 0, series, index, value));
  chart.MouseDown(mbLeft, {}, legend.Left + 20, entry);
  EXPECT_TRUE(second->Visible());
  EXPECT_GT(drawn(clBlue, plot), 0);
  EXPECT_TRUE(chart.NearestValue(middle.Px, middle.Py, 0, series, index, value));
  EXPECT_EQ(series, 1);
}

}  // namespace
