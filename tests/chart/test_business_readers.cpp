// Every business-chart kind and mark, colour and monochrome, saved as SVG, PDF and EMF and
// read back by independent readers (rsvg-convert, poppler's pdftoppm, emf2svg-conv), each
// compared with the chart's own PNG: the same main colours, and the same dark ink nearly
// everywhere. Readers that are not installed are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ImageCompare.h"

namespace fs = std::filesystem;
using externaltools::Installed;
using externaltools::Quoted;
using imagecompare::Image;

namespace {

fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "business-readers";
  fs::create_directories(dir);
  return dir;
}

Image Rasterise(const std::string& command, const fs::path& png) {
  fs::remove(png);
  if (std::system(command.c_str()) != 0) return Image();
  return imagecompare::ReadPng(png.string());
}

// The share of pixels that are dark (or light) in both pictures, over the part they share.
// What of the raster's main colours (a hundredth of the picture or more) the reader's picture
// lacks: each must cover at least a third as many pixels there. Anti-aliased edges add shades
// of their own, which are not counted against the reader.
std::string MissingColours(const Image& read, const Image& raster) {
  std::string missing;
  for (const TColor c : imagecompare::MainColours(raster, 0.01)) {
    std::size_t want = 0, got = 0;
    for (TColor p : raster.Pixels) want += p == c ? 1 : 0;
    for (TColor p : read.Pixels) got += imagecompare::ChannelDistance(p, c) <= 24 ? 1 : 0;
    if (got * 3 < want) missing += std::to_string(c) + " ";
  }
  return missing;
}

double DarkAgreement(const Image& a, const Image& b) {
  const auto dark = [](TColor c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 384; };
  const std::int32_t w = std::min(a.Width, b.Width), h = std::min(a.Height, b.Height);
  std::size_t same = 0;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      same += dark(a.Pixels[std::size_t(y * a.Width + x)]) ==
                      dark(b.Pixels[std::size_t(y * b.Width + x)])
                  ? 1
                  : 0;
    }
  }
  return w * h == 0 ? 0.0 : double(same) / double(w * h);
}

struct TKindCase {
  const char* Name;
  std::function<void(TPlumeChart&)> Build;
  // Where a caption turned to read upwards stands, for the charts that have one.
  std::function<TRect(TPlumeChart&)> TurnedCaption = nullptr;
};

// The smallest rectangle holding the dark pixels of `area`.
TRect DarkBounds(const Image& image, const TRect& area) {
  TRect r{area.Right, area.Bottom, area.Left, area.Top};
  for (std::int32_t y = std::max(0, area.Top); y < std::min(image.Height, area.Bottom); ++y) {
    for (std::int32_t x = std::max(0, area.Left); x < std::min(image.Width, area.Right); ++x) {
      const TColor c = image.At(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384) continue;
      r = TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                std::max(r.Bottom, y + 1)};
    }
  }
  return r;
}

const std::vector<TKindCase>& Cases() {
  static const std::vector<TKindCase> cases = {
      {"stacked_bars",
       [](TPlumeChart& c) {
         c.SetStacking(stStacked);
         for (int s = 0; s < 3; ++s) {
           TPlumeSeries* series = c.AddSeries(skBar);
           series->SetValueLabels(vlInside);
           for (int x = 1; x <= 5; ++x) series->AddXY(x, (s + 1) * 10 + x * (s == 2 ? -3 : 4));
         }
       }},
      {"areas",
       [](TPlumeChart& c) {
         c.SetStacking(stStacked);
         for (int s = 0; s < 3; ++s) {
           TPlumeSeries* series = c.AddSeries(skArea);
           for (int x = 1; x <= 8; ++x) series->AddXY(x, 5 + s * 2 + (x * (s + 3)) % 7);
         }
       }},
      {"scatter",
       [](TPlumeChart& c) {
         const TMarkerShape shapes[] = {msCircle, msCross, msTriangle, msDiamond};
         for (int s = 0; s < 4; ++s) {
           TPlumeSeries* series = c.AddSeries(skScatter);
           series->SetStyle({.Marker = shapes[s], .MarkerSize = 4});
           for (int i = 0; i < 12; ++i) series->AddXY(i * 3 % 17 + s, (i * 7 + s * 5) % 13);
         }
       }},
      {"donut",
       [](TPlumeChart& c) {
         TPlumeSeries* pie = c.AddSeries(skPie);
         pie->SetDonutHole(0.4);
         pie->SetValueLabels(vlInside);
         for (int i = 1; i <= 5; ++i) pie->AddXY(i, i * 3, "Part " + std::to_string(i));
       }},
      {"styles_and_marks",
       [](TPlumeChart& c) {
         const TPenStyle dashes[] = {psSolid, psDash, psDot, psDashDot};
         for (int s = 0; s < 4; ++s) {
           TPlumeSeries* series = c.AddSeries(s == 0 ? skBar : skLine);
           series->SetStyle({.LineWidth = 2, .LineStyle = dashes[s]});
           series->SetValueLabels(s == 0 ? vlAbove : vlNone);
           for (int x = 1; x <= 6; ++x) series->AddXY(x, 10 + s * 5 + (x * (s + 2)) % 6);
         }
         c.AddReferenceLine({.Value = 22, .Caption = "Target", .Color = clRed});
         c.AddReferenceLine({.Value = 12, .Until = 15, .Caption = "Band"});
         c.AddNote({.X = 4, .Y = 20, .Text = "Note", .Arrow = true});
       }},
      {"smooth_areas_and_vertical_marks",
       [](TPlumeChart& c) {
         c.SetStacking(stStacked);
         c.SetAxisYMax(60);
         for (int s = 0; s < 2; ++s) {
           TPlumeSeries* series = c.AddSeries(skArea);
           series->SetSmooth(true);
           for (int x = 1; x <= 7; ++x) series->AddXY(x, 4 + (x * (s + 2)) % 5);
         }
         c.AddReferenceLine({.Orientation = roVertical, .Value = 3, .Caption = "Launch"});
         c.AddReferenceLine({.Orientation = roVertical, .Value = 5, .Until = 6});
       },
       [](TPlumeChart& c) {
         std::int32_t column = 0, row = 0;
         c.ChartToClient(3, 0, column, row);
         c.Canvas().Font().Assign(c.AxisFont());
         const TSize text = c.Canvas().TextExtent("Launch");
         return TRect{column + 3, c.PlotRect().Top + 4, column + 3 + text.cy,
                      c.PlotRect().Top + 4 + text.cx};
       }},
  };
  return cases;
}

}  // namespace

TEST(BusinessReaders, EveryKindReadsBackInEveryFormat) {
  const bool rsvg = Installed("rsvg-convert"), poppler = Installed("pdftoppm"),
             emf2svg = Installed("emf2svg-conv"), inkscape = Installed("inkscape");
  if (!rsvg) GTEST_SKIP() << "rsvg-convert is not installed";
  const fs::path dir = OutputDir();
  for (const TKindCase& c : Cases()) {
    for (const bool monochrome : {false, true}) {
      const std::string stem = std::string(c.Name) + (monochrome ? "-mono" : "");
      SCOPED_TRACE(stem);
      engine_test::OffscreenChart on;
      TPlumeChart& chart = on.Chart();
      chart.BeginUpdate();
      chart.SetBounds(0, 0, 500, 360);
      chart.SetMonochrome(monochrome);
      c.Build(chart);
      const Image raster = imagecompare::DecodePng(chart.SaveToBytes(cfPng));
      TRect turned{};
      if (c.TurnedCaption) {
        chart.Calculate(500, 360);
        turned = c.TurnedCaption(chart);
      }
      externaltools::WriteFile(dir / (stem + ".png"), chart.SaveToBytes(cfPng));
      const fs::path svg = dir / (stem + ".svg"), pdf = dir / (stem + ".pdf"),
                     emf = dir / (stem + ".emf");
      externaltools::WriteFile(svg, chart.SaveToBytes(cfSvg));
      externaltools::WriteFile(pdf, chart.SaveToBytes(cfPdf));
      externaltools::WriteFile(emf, chart.SaveToBytes(cfEmf));

      std::vector<std::pair<std::string, Image>> read;
      read.emplace_back("rsvg-convert", Rasterise("rsvg-convert " + Quoted(svg) + " -o " +
                                                      Quoted(dir / (stem + ".svg.png")),
                                                  dir / (stem + ".svg.png")));
      if (poppler) {
        read.emplace_back("pdftoppm", Rasterise("pdftoppm -r 96 -png -singlefile " + Quoted(pdf) +
                                                    " " + Quoted(dir / (stem + ".poppler")),
                                                dir / (stem + ".poppler.png")));
      }
      if (monochrome && inkscape) {
        read.emplace_back(
            "inkscape",
            Rasterise("inkscape " + Quoted(emf) + " --export-type=png --export-filename=" +
                          Quoted(dir / (stem + ".inkscape.png")) + " >/dev/null 2>&1",
                      dir / (stem + ".inkscape.png")));
      } else if (!monochrome && emf2svg) {
        const fs::path fromEmf = dir / (stem + ".emf.svg");
        read.emplace_back("emf2svg-conv",
                          Rasterise("emf2svg-conv -i " + Quoted(emf) + " -o " + Quoted(fromEmf) +
                                        " && rsvg-convert " + Quoted(fromEmf) + " -o " +
                                        Quoted(dir / (stem + ".emf.png")),
                                    dir / (stem + ".emf.png")));
      }
      for (const auto& [reader, image] : read) {
        SCOPED_TRACE(reader);
        ASSERT_FALSE(image.Empty()) << "the reader produced no picture";
        // emf2svg takes the frame's last column and row as outside.
        ASSERT_NEAR(image.Width, raster.Width, 1);
        ASSERT_NEAR(image.Height, raster.Height, 1);
        // Poppler resamples the cells of tiling patterns, so hatches come out grey.
        if (!monochrome) {
          EXPECT_EQ(MissingColours(image, raster), "");
        }
        if (!(monochrome && reader == "pdftoppm")) {
          EXPECT_GT(DarkAgreement(image, raster), 0.97);
        }
        if (c.TurnedCaption) {
          // The caption's ink fills its turned box: tall as the text is wide, narrow as it is
          // high, a pixel or two of each reader's own placement aside.
          // The line itself stands 3 pixels left of the box.
          const TRect ink = DarkBounds(
              image, TRect{turned.Left - 2, turned.Top - 3, turned.Right + 3, turned.Bottom + 3});
          EXPECT_GT(ink.Bottom - ink.Top, (turned.Bottom - turned.Top) * 3 / 4);
          EXPECT_LE(ink.Right - ink.Left, turned.Right - turned.Left + 2);
        }
      }
    }
  }
}
