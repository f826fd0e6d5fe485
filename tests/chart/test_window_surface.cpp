// The chart's window gets its pixels when it is first used: a chart resized to the largest size
// lays itself out and costs no memory until it is drawn, and whatever size it went through, its
// window then shows what a chart made at that size shows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/base/OutOfMemory.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/Sanitized.h"

namespace {

void AddData(TPlumeChart& chart) {
  chart.SetTitle("Window surface");
  TPlumeSeries* bars = chart.AddSeries(skBar);
  TPlumeSeries* line = chart.AddSeries(skSmooth);
  for (int i = 0; i < 12; ++i) {
    bars->AddXY(i, (i * 37) % 11 - 3);
    line->AddXY(i, (i * 53) % 13);
  }
}

TMessage Paint() {
  TMessage paint;
  paint.Msg = WM_PAINT;
  return paint;
}

// Every path to a size, then the window's pixels, against a chart made at that size.
TEST(WindowSurface, TheWindowShowsTheChartOfItsSizeWhateverSizesCameBefore) {
  struct Row {
    const char* label;
    std::int32_t width, height;
    bool drawnBefore;  // the window was read at the first size before the resize
    bool paint;        // a repaint request comes after the resize
  };
  const Row rows[] = {
      {"larger, never drawn before", 500, 400, false, false},
      {"larger, drawn before", 500, 400, true, false},
      {"smaller, drawn before", 200, 150, true, false},
      {"larger, then a repaint request", 640, 300, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto reference = TPlumeChart::CreateOffscreen(row.width, row.height);
    AddData(*reference);
    auto chart = TPlumeChart::CreateOffscreen(300, 200);
    AddData(*chart);
    if (row.drawnBefore) {
      ASSERT_EQ(chart->Window().Surface().Width(), 300);
    }
    chart->SetBounds(0, 0, row.width, row.height);
    EXPECT_EQ(chart->ChartWidth(), row.width);
    if (row.paint) {
      TMessage paint = Paint();
      chart->Dispatch(paint);
    }
    const imagecompare::Image shown = imagecompare::FromSurface(chart->Window().Surface());
    const imagecompare::Image expected = imagecompare::FromSurface(reference->Window().Surface());
    ASSERT_EQ(shown.Width, row.width);
    ASSERT_EQ(shown.Height, row.height);
    EXPECT_TRUE(shown.Pixels == expected.Pixels);
  }
}

// A change after a resize that was not drawn yet draws at once, at the new size.
TEST(WindowSurface, AChangeAfterAResizeDrawsAtTheNewSize) {
  auto reference = TPlumeChart::CreateOffscreen(480, 360);
  AddData(*reference);
  reference->SetTitle("changed");
  auto chart = TPlumeChart::CreateOffscreen(300, 200);
  AddData(*chart);
  ASSERT_EQ(chart->Window().Surface().Width(), 300);
  chart->SetBounds(0, 0, 480, 360);
  const std::int64_t redraws = chart->RedrawRuns();
  chart->SetTitle("changed");
  EXPECT_EQ(chart->RedrawRuns(), redraws + 1);
  EXPECT_TRUE(imagecompare::FromSurface(chart->Window().Surface()).Pixels ==
              imagecompare::FromSurface(reference->Window().Surface()).Pixels);
}

// A chart whose window has no pixels yet draws a change when the window is first used, not
// before: whatever came in between, the window then shows what a window drawn at every change
// shows, and a chart that is only laid out, saved or exported draws nothing.
TEST(WindowSurface, AWaitingDrawingShowsWhatDrawingAtOnceShows) {
  struct Row {
    const char* label;
    void (*steps)(TPlumeChart&);
    bool drawsBeforeRead;  // a step needs the waiting drawing made first
  };
  const Row rows[] = {
      {"changes one by one", [](TPlumeChart& c) { AddData(c); }, false},
      {"grid switches while suspended, then the end of the update",
       [](TPlumeChart& c) {
         c.BeginUpdate();
         c.SetShowXGrid(false);
         AddData(c);
         c.SetShowYGrid(false);
         c.EndUpdate();
       },
       false},
      {"a grid switch alone", [](TPlumeChart& c) { c.SetShowYGrid(false); }, false},
      {"values added while suspended after a change",
       [](TPlumeChart& c) {
         AddData(c);
         c.BeginUpdate();
         c.GetSeries(0)->AddXY(20, 9);
         c.SetTitle("not drawn yet");
       },
       true},
      {"laid out at another size after a change",
       [](TPlumeChart& c) {
         AddData(c);
         c.Calculate(640, 480);
       },
       false},
      {"exported and saved after a change",
       [](TPlumeChart& c) {
         AddData(c);
         (void)c.CreateMetafile();
         (void)c.SaveToBytes(cfPng, TSaveOptions{.Width = 500, .Height = 300});
       },
       false},
      {"values cleared without a change",
       [](TPlumeChart& c) {
         AddData(c);
         c.GetSeries(1)->Clear();
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto atOnce = TPlumeChart::CreateOffscreen(300, 200);
    ASSERT_EQ(atOnce->Window().Surface().Width(), 300);  // has its pixels: draws at once
    row.steps(*atOnce);
    auto waiting = TPlumeChart::CreateOffscreen(300, 200);
    row.steps(*waiting);
    EXPECT_EQ(waiting->Window().HasPixels(), row.drawsBeforeRead);
    EXPECT_EQ(waiting->RedrawRuns(), atOnce->RedrawRuns());
    EXPECT_TRUE(imagecompare::FromSurface(waiting->Window().Surface()).Pixels ==
                imagecompare::FromSurface(atOnce->Window().Surface()).Pixels);
  }
}

TEST(WindowSurface, AnExplicitRedrawDrawsAtOnce) {
  auto chart = TPlumeChart::CreateOffscreen(300, 200);
  AddData(*chart);
  ASSERT_FALSE(chart->Window().HasPixels());
  chart->Redraw();
  EXPECT_TRUE(chart->Window().HasPixels());
}

// In a child with little room to grow: sizing costs nothing, the first drawing names what it
// could not get, and a size that fits is drawn.
std::string LargestThenDraw() {
  std::string seen;
  auto form = std::make_unique<TForm>(nullptr);
  TPlumeChart* chart = TComponent::Create<TPlumeChart>(form.get());
  chart->SetParent(form.get());
  chart->SetBorderStyle(bsNone);
  AddData(*chart);
  const rlimit limit{test_support::AddressSpaceInUse() + (96u << 20), RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
  try {
    form->SetBounds(0, 0, MaxSurfaceSide, MaxSurfaceSide);
    chart->SetBounds(0, 0, MaxSurfaceSide, MaxSurfaceSide);
    seen += "sized " + std::to_string(chart->ChartWidth()) + "\n";
  } catch (const std::exception& e) {
    seen += std::string("sizing failed: ") + e.what() + "\n";
  }
  try {
    TMessage paint = Paint();
    chart->Dispatch(paint);
    seen += "drawn\n";
  } catch (const EOutOfMemory& e) {
    seen += e.Message() + "\n";
  }
  chart->SetBounds(0, 0, 320, 240);
  const TRasterSurface& surface = chart->Window().Surface();
  seen += std::to_string(surface.Width()) + " x " + std::to_string(surface.Height()) + " " +
          (surface.Pixel(1, 1) == chart->Color() ? "background" : "other") + "\n";
  return seen;
}

TEST(WindowSurface, TheLargestChartCostsNoMemoryUntilItDraws) {
#ifdef PLUME_SANITIZED
  GTEST_SKIP() << "sanitizers reserve address space that a limit cannot leave room for";
#endif
  const test_support::TChildResult run = test_support::RunInChild([] {
    try {
      return LargestThenDraw();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  });
  EXPECT_TRUE(run.Exited) << run.Status;
  EXPECT_EQ(run.Output,
            "sized 32767\n"
            "Out of memory: cannot allocate a raster surface of 32767 x 32767 pixels (4.0 GiB)\n"
            "320 x 240 background\n");
}

}  // namespace
