// CreateMetafile: the export size, the layout around the export, and the file of the demo
// chart as an independent structural reader and Debian's emf2svg converter see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/ui/Forms.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/EmfReader.h"

namespace fs = std::filesystem;
using engine_test::AxisLineHeight;
using engine_test::OffscreenChart;

namespace {

// The demo program's chart: its title, settings and three series, in a window of the demo's
// client size.
void MakeDemo(TPlumeChart& chart) {
  chart.SetBounds(8, 40, 754, 510);
  ApplyDemoSettings(chart);
  AddDemoSeries(chart);
}

// The size pointers are optional, so a test that only inspects records leaves them out. The size
// comes from the metafile object and the records from its bytes, which lets a test compare one
// with the other.
emf::File Export(TPlumeChart& chart, std::int32_t* width = nullptr,
                 std::int32_t* height = nullptr) {
  std::unique_ptr<TMetafile> metafile = chart.CreateMetafile();
  if (width) *width = metafile->Width();
  if (height) *height = metafile->Height();
  return emf::File(metafile->Data());
}

// Whole text records are compared, so a caption split over several records, or one that is only
// part of a longer text, does not count as found: "Cum. Cash Flow" does not satisfy a search for
// "Cash Flow".
bool HasText(const emf::File& f, const std::string& text) {
  for (const emf::Text& t : f.Texts())
    if (emf::ToUtf8(t.Chars) == text) return true;
  return false;
}

// A file that cannot be opened gives an empty string instead of an error, so it is the caller's
// search for a text that fails.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path OutputDir() {
  // The directory may already exist and hold the files of an earlier run; creating it again is no
  // error.
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "export";
  fs::create_directories(dir);
  return dir;
}

// Each series gets the same two points, so adding more of them makes the legend longer but leaves
// the value range of the axes as it was.
void AddLineSeries(TPlumeChart& chart, const std::string& caption) {
  TPlumeSeries* s = chart.AddSeries(skLine);
  s->SetCaption(caption);
  s->AddXY(0, 0);
  s->AddXY(1, 1);
}

// The lines are joined by n - 1 breaks with none at the end, so Lines(3) takes exactly three lines
// in the legend and not four.
std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += '\n';
    s += "line";
  }
  return s;
}

// A chart without title whose legend, in the 800 x 600 layout, ends exactly at `bottom`:
// one caption of k lines and s further one-line entries give a bottom of
// 20 + 10 + max(20, k * L) + 22 * s + 10.
void LegendEndingAt(TPlumeChart& chart, std::int32_t bottom) {
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  const std::int32_t L = AxisLineHeight(chart);
  // Looks for the smallest k whose remaining height is a multiple of 22. With L = 13 and bottom =
  // 580, k = 6 gives rest = 540 - 78 = 462, which is 21 further entries. If no k fits, no series
  // is added and the assertion on the legend's bottom reports it.
  for (int k = 1; k < 200; ++k) {
    const std::int32_t rest = bottom - 40 - std::max(20, k * L);
    if (rest < 0 || rest % 22 != 0) continue;
    AddLineSeries(chart, Lines(k));
    for (int i = 0; i < rest / 22; ++i) AddLineSeries(chart, "x");
    break;
  }
  chart.EndUpdate();
  chart.Calculate(800, 600);
  ASSERT_EQ(chart.LegendRect().Bottom, bottom) << "fixture: legend bottom";
}

// A chart without title whose 800 x 600 plot is `excess` pixels taller than wide; the
// plot width is set through the width of the one legend caption.
void PlotTallerBy(TPlumeChart& chart, std::int32_t excess) {
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  AddLineSeries(chart, "");
  chart.EndUpdate();
  chart.Calculate(800, 600);
  // The height and left edge are read while the caption is still empty, because the caption's
  // width is meant to move only the right edge. A height of 520 and an excess of 20 ask for a plot
  // 500 wide, so the caption must measure 218 - left pixels.
  const std::int32_t ph = chart.PlotRect().Bottom - chart.PlotRect().Top;
  const std::int32_t left = chart.PlotRect().Left;
  // Plot width = (780 - (caption + 42)) - 20 - left.
  const std::int32_t captionWidth = 718 - left - (ph - excess);
  // TextWidth depends on the font the canvas holds at that moment, so the axis font is set before
  // the search; widths measured in another font would not fit the legend formula.
  chart.Canvas().Font().Assign(chart.AxisFont());
  std::string caption;
  // Each m is a coarse step and each i a fine one, so together they reach widths that neither
  // letter reaches alone. If m were 10 and i 3 pixels wide, a width of 19 would be found as one m
  // and three i.
  for (int m = 0; m < 60 && caption.empty(); ++m) {
    for (int i = 0; i < 200; ++i) {
      const std::string c = std::string(std::size_t(m), 'm') + std::string(std::size_t(i), 'i');
      const std::int32_t w = chart.Canvas().TextWidth(c);
      if (w == captionWidth) {
        caption = c;
        break;
      }
      // Further letters only widen the text, so once it is too wide this m is done and the next
      // one starts.
      if (w > captionWidth) break;
    }
  }
  ASSERT_FALSE(caption.empty()) << "fixture: no caption of width " << captionWidth;
  chart.GetSeries(0)->SetCaption(caption);
  chart.Calculate(800, 600);
  const TRect& p = chart.PlotRect();
  // Laying out again with the real caption proves the formula above: if the legend's margins
  // change, this fails here and not as a puzzling export size.
  ASSERT_EQ((p.Bottom - p.Top) - (p.Right - p.Left), excess) << "fixture: plot shape";
}

}  // namespace

TEST(CreateMetafile, ExportSizeFollowsLegendAndPlot) {
  struct Row {
    const char* Label;
    std::function<void(TPlumeChart&)> Build;
    std::int32_t Width, Height;
  };
  // The expected height is the larger of 600 and the legend's bottom plus 20, so 580 is the last
  // bottom that keeps 600. The expected width is 800 plus the pixels by which the plot is taller
  // than wide, and a plot that is not taller adds nothing.
  const Row rows[] = {
      {"demo chart: short legend, wide plot", MakeDemo, 800, 600},
      {"legend bottom at 580 keeps 600", [](TPlumeChart& c) { LegendEndingAt(c, 580); }, 800, 600},
      {"legend bottom at 581 gives 601", [](TPlumeChart& c) { LegendEndingAt(c, 581); }, 800, 601},
      {"legend bottom at 700 gives 720", [](TPlumeChart& c) { LegendEndingAt(c, 700); }, 800, 720},
      {"plot 20 taller than wide gives 820", [](TPlumeChart& c) { PlotTallerBy(c, 20); }, 820, 600},
      {"plot 1 taller than wide gives 801", [](TPlumeChart& c) { PlotTallerBy(c, 1); }, 801, 600},
      {"square plot keeps 800", [](TPlumeChart& c) { PlotTallerBy(c, 0); }, 800, 600},
      {"legend off keeps 600 however many series",
       [](TPlumeChart& c) {
         c.BeginUpdate();
         // With the legend on, the 39 entries after the first would take 39 * 22 = 858 pixels and
         // force a taller picture; hiding it must remove that demand.
         for (int i = 0; i < 40; ++i) AddLineSeries(c, "series");
         c.SetShowLegend(false);
         c.EndUpdate();
       },
       800, 600},
      {"no series", [](TPlumeChart&) {}, 800, 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    OffscreenChart on;
    TPlumeChart& chart = on.Chart();
    row.Build(chart);
    // An ASSERT inside a builder leaves just the builder, so the row has to be dropped here before
    // its sizes are compared.
    if (HasFatalFailure()) continue;
    // The count is taken after Build because the fixtures call Calculate themselves; only the
    // layouts made by the export may enter the difference.
    const std::int64_t layouts = chart.CalculateRuns();
    std::int32_t w = 0, h = 0;
    const emf::File f = Export(chart, &w, &h);
    EXPECT_EQ(w, row.Width);
    EXPECT_EQ(h, row.Height);
    // 800 x 600, a second export layout only for another size, then the window's.
    const bool resized = row.Width != 800 || row.Height != 600;
    EXPECT_EQ(chart.CalculateRuns() - layouts, resized ? 3 : 2);
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    // The bounds include their last pixel, so a picture of 820 x 600 must report 0, 0, 819, 599.
    EXPECT_EQ(f.Bounds(), (emf::Rect{0, 0, row.Width - 1, row.Height - 1}))
        << "the background fills the picture";
  }
}

TEST(CreateMetafile, PlotOf500By520GivesAWidthOf820) {
  // The case as stated needs an axis line height of 13 pixels: the 800 x 600 plot is then
  // 600 - 40 - (2 * 13 + 14) = 520 high.
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  if (AxisLineHeight(chart) != 13) GTEST_SKIP() << "axis font is not 13 pixels high here";
  // The plot is 520 high here, so an excess of 20 makes it 500 wide, and the export must then
  // widen by those same 20 pixels to 820.
  PlotTallerBy(chart, 20);
  ASSERT_EQ(chart.PlotRect().Right - chart.PlotRect().Left, 500);
  std::int32_t w = 0, h = 0;
  Export(chart, &w, &h);
  EXPECT_EQ(w, 820);
  EXPECT_EQ(h, 600);
}

TEST(CreateMetafile, LayoutIsTheWindowsAgainAndNothingIsRepainted) {
  struct Row {
    const char* Label;
    std::int32_t Width, Height;
  };
  const Row rows[] = {
      {"demo window", 754, 510},        {"small window", 300, 200}, {"large window", 1100, 850},
      {"export size itself", 800, 600}, {"empty window", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    OffscreenChart on;
    TPlumeChart& chart = on.Chart();
    MakeDemo(chart);
    // Replaces the bounds set by MakeDemo. The 800 x 600 row matters because the window's layout
    // must be run again even when it equals the export's, and the empty window checks that a size
    // of zero is restored too.
    chart.SetBounds(8, 40, row.Width, row.Height);
    const TRect plot = chart.PlotRect(), legend = chart.LegendRect();
    const std::int64_t redraws = chart.RedrawRuns();
    const std::int64_t layouts = chart.CalculateRuns();
    // The returned metafile is dropped at once; what counts here is the state the call leaves in
    // the chart.
    chart.CreateMetafile();
    EXPECT_EQ(chart.ChartWidth(), chart.ClientWidth());
    EXPECT_EQ(chart.ChartHeight(), chart.ClientHeight());
    EXPECT_EQ(chart.PlotRect(), plot);
    EXPECT_EQ(chart.LegendRect(), legend);
    EXPECT_EQ(chart.RedrawRuns(), redraws);
    // One export layout (the size did not change) and the window's again.
    EXPECT_EQ(chart.CalculateRuns(), layouts + 2);
  }
}

TEST(CreateMetafile, TwoCallsGiveEqualIndependentFiles) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  MakeDemo(chart);
  std::unique_ptr<TMetafile> first = chart.CreateMetafile();
  std::unique_ptr<TMetafile> second = chart.CreateMetafile();
  ASSERT_NE(first.get(), second.get());
  EXPECT_FALSE(first->Data().empty());
  EXPECT_EQ(first->Data(), second->Data());
  const std::vector<std::uint8_t> before = first->Data();
  chart.SetTitle("Another title");
  chart.GetSeries(0)->AddXY(2015, 1000);
  EXPECT_EQ(first->Data(), before) << "later changes of the chart do not alter the metafile";
  // Shows that the new title and value do change an export; without this the equality above could
  // hold merely because the edits had no effect on the file.
  EXPECT_NE(chart.CreateMetafile()->Data(), before);
}

TEST(CreateMetafile, DemoFileHoldsEveryTextAndBar) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  MakeDemo(chart);
  const emf::File f = Export(chart);
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(f.Frame(), (emf::Rect{0, 0, 21166, 15874}));
  for (const char* text : {"Look at me!", "I'm a PlumeChart!", "Revenue", "Cash Flow",
                           "Cum. Cash Flow", "X Axis", "Y Axis", "2000", "2014"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(HasText(f, text));
  }
  // The checks in this loop run just for texts that occur, so they rely on the HasText checks
  // above to prove that both titles are present. Escapement counts tenths of a degree, so 900 is a
  // quarter turn, and a weight of 700 is bold.
  for (const emf::Text& t : f.Texts()) {
    if (emf::ToUtf8(t.Chars) == "Y Axis") {
      EXPECT_EQ(t.Font.Escapement, 900) << "turned axis title";
      EXPECT_EQ(t.Font.Weight, 700);
    }
    if (emf::ToUtf8(t.Chars) == "Look at me!") {
      ASSERT_EQ(t.Clips.size(), 1u) << "the title is clipped to its rectangle";
    }
  }
  // Every bar of the export layout is recorded as a rectangle with its series' brush.
  chart.Calculate(800, 600);
  // CreateMetafile has put the window's layout back, so the chart is laid out for the export size
  // again before its bars can be compared with the recorded rectangles.
  const auto boxes = f.ShapesOfType(emf::EMR_RECTANGLE);
  for (std::int32_t s = 0; s < 2; ++s) {
    for (const TXYInfo& v : chart.GetSeries(s)->Values()) {
      const emf::Rect bar{v.Bounds.Left, v.Bounds.Top, v.Bounds.Right, v.Bounds.Bottom};
      const TRect n = NormalizedRect(v.Bounds);
      const emf::Rect normalised{n.Left, n.Top, n.Right, n.Bottom};
      // The box may be recorded with its corners as the chart holds them or in sorted order, so
      // both are accepted. Brush style 0 is a solid brush.
      const bool found = std::any_of(boxes.begin(), boxes.end(), [&](const emf::Shape& b) {
        return (b.Box == bar || b.Box == normalised) && b.Brush.Style == 0 &&
               b.Brush.Color == SeriesColors[std::size_t(s)];
      });
      EXPECT_TRUE(found) << "series " << s << " bar at x " << v.X;
    }
  }
}

TEST(CreateMetafile, MonochromeBarsAreImagesOfTheirPatterns) {
  // Every reader shows an image; pattern brushes are lost in some. Each bar's fill is the image
  // of its series' pattern, tiled from the picture's origin, and its outline follows.
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  MakeDemo(chart);
  chart.SetMonochrome(true);
  const emf::File f = Export(chart);
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_TRUE(f.OfType(emf::EMR_CREATEDIBPATTERNBRUSHPT).empty());
  const auto images = f.ShapesOfType(emf::EMR_STRETCHDIBITS);
  const auto outlines = f.ShapesOfType(emf::EMR_RECTANGLE);
  chart.Calculate(800, 600);
  for (std::int32_t s = 0; s < 2; ++s) {
    const TBitmap& pattern = *chart.BrushBitmaps(s);
    for (const TXYInfo& v : chart.GetSeries(s)->Values()) {
      SCOPED_TRACE("series " + std::to_string(s) + " bar at x " + std::to_string(v.X));
      const TRect n = NormalizedRect(v.Bounds);
      if (n.Left == n.Right || n.Top == n.Bottom) continue;  // a bar of no area draws nothing
      const emf::Rect box{n.Left, n.Top, n.Right, n.Bottom};
      const auto image = std::find_if(images.begin(), images.end(),
                                      [&](const emf::Shape& i) { return i.Box == box; });
      // This must be an ASSERT, since the lines below read through the iterator and need it to
      // point at an image.
      ASSERT_NE(image, images.end());
      EXPECT_EQ(image->Picture.BitsPerPixel, 1);
      for (std::int32_t y = n.Top; y < n.Bottom; ++y) {
        for (std::int32_t x = n.Left; x < n.Right; ++x) {
          // The image is indexed from the bar's own corner but the pattern from the picture's
          // origin. For a bar starting at x = 100 and a pattern 8 wide, x = 103 is column 3 of the
          // image and column 103 % 8 = 7 of the pattern. Adjacent bars of a series therefore
          // continue one tiling.
          const std::size_t at = std::size_t((y - n.Top) * image->Picture.Width + (x - n.Left));
          ASSERT_EQ(image->Picture.Pixels[at],
                    pattern.Pixel(x % pattern.Width(), y % pattern.Height()))
              << "pixel " << x << "," << y;
        }
      }
      // Brush style 1 is the hollow brush, so the outline cannot cover the image inside the same
      // box.
      EXPECT_TRUE(std::any_of(outlines.begin(), outlines.end(), [&](const emf::Shape& o) {
        return o.Box == box && o.Brush.Style == 1 && o.Pen.Color == clBlack;
      })) << "outline";
    }
  }
  EXPECT_NE(chart.BrushBitmaps(0), nullptr) << "patterns stay loaded for the window";
}

TEST(CreateMetafile, DrawingErrorsPassToTheCaller) {
  // Without a parent window the chart cannot measure its texts.
  TPlumeChart chart(nullptr);
  // The failure has to reach the caller as an exception, not as a null or half-drawn metafile.
  EXPECT_THROW(chart.CreateMetafile(), Exception);
}

TEST(CreateMetafile, Emf2SvgReadsTheDemoChart) {
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "emf2svg-conv is not installed";
  }
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  MakeDemo(chart);
  const fs::path emfPath = OutputDir() / "demo.emf";
  const fs::path svgPath = OutputDir() / "demo.svg";
  chart.CreateMetafile()->SaveToFile(emfPath.string());
  // Removes the result of an earlier run, so that a converter which writes nothing cannot pass on
  // an old file. A missing file is no error here.
  fs::remove(svgPath);
  const std::string command =
      "emf2svg-conv -i '" + emfPath.string() + "' -o '" + svgPath.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string svg = ReadFile(svgPath);
  for (const char* text : {"Look at me!", "I'm a PlumeChart!", "Revenue", "Cash Flow",
                           "Cum. Cash Flow", "X Axis", "Y Axis"}) {
    SCOPED_TRACE(text);
    // The opening of the CDATA section is part of the search, so the text must start there and
    // "Cum. Cash Flow" cannot stand in for "Cash Flow".
    EXPECT_NE(svg.find(std::string("[CDATA[") + text), std::string::npos);
  }
  // A shape for every bar: emf2svg turns each RECTANGLE record into one path element.
  chart.Calculate(800, 600);
  std::size_t rectangles = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
    ++rectangles;
  // The two bar series have 16 values each, so at least 2 * 16 + 2 = 34 paths are needed. It is a
  // lower bound because other drawing may become paths as well.
  EXPECT_GE(rectangles, 2u * 16u + 2u) << "32 bars and two legend symbols";
}
