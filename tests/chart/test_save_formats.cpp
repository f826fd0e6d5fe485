// SaveToFile, SaveToStream and SaveToBytes: the demo chart as PNG (pixel-exact and at a
// scale), SVG, PDF and EMF, checked by independent readers (rsvg-convert, poppler, headless
// Chromium, the structural EMF reader) against the direct raster; the errors of a save and
// what a failed save leaves behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "chart/PatternsInternal.h"
#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/EmfReader.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ImageCompare.h"

namespace fs = std::filesystem;
using engine_test::OffscreenChart;
using externaltools::Installed;
using externaltools::Output;
using externaltools::Quoted;
using imagecompare::Image;

namespace {

// Saves charts through SaveToFile, SaveToStream and SaveToBytes and judges the results from
// outside. For pictures the path is: save, let an external program draw the file to a PNG, read
// that back as an Image and hand it to ExpectMatchesRaster together with the chart's own PNG.
// Tests that need a program not installed are skipped. The error tests look at the exception and
// at the folder afterwards. Files land in one shared output folder, so helpers and tests remove
// old results before relying on them.
fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "save";
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo program's chart in a window of the demo's client size.
class DemoChart : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_.SetBounds(8, 40, 752, 508);  // the demo's client area
    ApplyDemoSettings(chart_);
    AddDemoSeries(chart_);
  }
  // Must stay declared before the reference below, which is initialised from it; members are built
  // in the order of declaration.
  OffscreenChart on_;
  TPlumeChart& chart_ = on_.Chart();
};

// The file a reader drew from `source`, read back; empty when the reader failed.
Image Rasterise(const std::string& command, const fs::path& png) {
  // A picture left by an earlier run must not pass for the result of a command that wrote nothing.
  fs::remove(png);
  if (std::system(command.c_str()) != 0) return Image();
  return imagecompare::ReadPng(png.string());
}

Image RsvgConvert(const fs::path& svg) {
  const fs::path png = fs::path(svg).replace_extension(".rsvg.png");
  return Rasterise("rsvg-convert " + Quoted(svg) + " -o " + Quoted(png), png);
}

Image Pdftoppm(const fs::path& pdf) {
  // With -singlefile the tool adds only .png to the stem and no page number, so demo.pdf becomes
  // demo.poppler.png. At 96 dpi one pixel of the chart is one pixel of the picture.
  const fs::path stem = fs::path(pdf).replace_extension(".poppler");
  return Rasterise("pdftoppm -r 96 -png -singlefile " + Quoted(pdf) + " " + Quoted(stem),
                   fs::path(stem).replace_extension(".poppler.png"));
}

// Pixels darker than mid-grey: lines, frames, text and the black of hatches.
std::vector<bool> Dark(const Image& image) {
  std::vector<bool> m(image.Pixels.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    const TColor c = image.Pixels[i];
    // The three channels are summed, so the limit is a mean of 128. Pure red or blue sums to 255
    // and thus counts as dark as well.
    m[i] = GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
  }
  return m;
}

// A reader's picture matches the raster: the same size, the same main colours, every box
// of a series colour within one pixel, dark ink within one pixel, and the plot frame's edges.
void ExpectMatchesRaster(TPlumeChart& chart, const Image& read, const Image& raster,
                         bool monochrome, bool compareColours = true) {
  // A failed ASSERT leaves only this helper, and the caller runs on. It must come before the rest,
  // which indexes both pictures with the same width.
  ASSERT_FALSE(read.Empty()) << "the reader produced no picture";
  ASSERT_EQ(read.Width, raster.Width);
  ASSERT_EQ(read.Height, raster.Height);
  if (compareColours) {
    EXPECT_EQ(imagecompare::ColourSetProblems(read, raster), "");
  }
  // The search for red and blue boxes makes sense only for a chart drawn in colour.
  if (!monochrome) {
    for (const TColor colour : {clRed, clBlue}) {
      SCOPED_TRACE(colour);
      // Boxes of a few pixels at least: a line crossing a bar may cut off a corner pixel.
      const auto want =
          imagecompare::Regions(imagecompare::Mask(raster, colour, 40), raster.Width, 4);
      const auto got = imagecompare::Regions(imagecompare::Mask(read, colour, 40), read.Width, 4);
      std::string listed;
      for (const TRect& r : got) listed += imagecompare::ToString(r) + " ";
      listed += "\nraster: ";
      for (const TRect& r : want) listed += imagecompare::ToString(r) + " ";
      // The counts must agree first: the loop below only asks that each wanted box has a partner,
      // so it would not notice a surplus one.
      ASSERT_EQ(got.size(), want.size()) << listed;
      for (const TRect& box : want) {
        bool found = false;
        for (const TRect& r : got) found = found || imagecompare::Near(r, box);
        EXPECT_TRUE(found) << imagecompare::ToString(box) << " missing in " << listed;
      }
    }
  }
  const std::vector<bool> darkRead = Dark(read);
  const std::vector<bool> darkRaster = Dark(raster);
  std::size_t inRaster = 0;
  for (bool b : darkRaster) inRaster += b ? 1 : 0;
  // Checked in both directions: the first finds ink the reader added, the second ink it lost. Up
  // to half a percent of the raster's dark pixels may stay unmatched, so 20000 dark pixels allow
  // 100.
  EXPECT_LE(imagecompare::Unmatched(darkRead, darkRaster, read.Width), inRaster / 200);
  EXPECT_LE(imagecompare::Unmatched(darkRaster, darkRead, read.Width), inRaster / 200);
  // The frame's four edges: dark along their whole length, within one pixel of the raster's.
  chart.Calculate(read.Width, read.Height);
  // The picture may have another size than the window, so the chart is laid out at the picture's
  // size just to read the frame, and then put back to its client size for whatever the test does
  // next.
  const TRect p = chart.PlotRect();
  chart.Calculate(chart.ClientWidth(), chart.ClientHeight());
  // Looks along a row or a column at the expected place and one pixel to either side, and accepts
  // the edge if nine tenths of it are dark: 630 of 700 pixels. The gaps allow for ticks or series
  // drawn across. Nothing checks bounds, so the frame must lie at least one pixel inside the
  // picture.
  const auto darkRun = [&](bool row, std::int32_t at, std::int32_t from, std::int32_t to) {
    for (std::int32_t d = -1; d <= 1; ++d) {
      std::int32_t n = 0;
      for (std::int32_t i = from; i < to; ++i) {
        const std::int32_t x = row ? i : at + d, y = row ? at + d : i;
        n += darkRead[std::size_t(y) * read.Width + x] ? 1 : 0;
      }
      if (n >= (to - from) * 9 / 10) return true;
    }
    return false;
  };
  EXPECT_TRUE(darkRun(true, p.Top, p.Left, p.Right)) << "top edge";
  // Right and bottom of a rectangle are exclusive, so the last row of the frame is one less.
  EXPECT_TRUE(darkRun(true, p.Bottom - 1, p.Left, p.Right)) << "bottom edge";
  EXPECT_TRUE(darkRun(false, p.Left, p.Top, p.Bottom)) << "left edge";
  EXPECT_TRUE(darkRun(false, p.Right - 1, p.Top, p.Bottom)) << "right edge";
}

// The text of every <text> element of the SVG as Python's XML reader gives it, in document
// order; empty when the document is not well-formed XML.
std::vector<std::string> SvgTexts(const fs::path& svg) {
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "for t in E.parse(sys.argv[1]).iter('{http://www.w3.org/2000/svg}text'):\n"
      "    sys.stdout.buffer.write((''.join(t.itertext()) + '\\n').encode())\n";
  // The script travels inside double quotes on a shell command line, so it must hold no double
  // quote, dollar sign or backtick of its own.
  const std::string out = Output("python3 -c \"" + script + "\" " + Quoted(svg));
  std::vector<std::string> texts;
  std::size_t at = 0;
  // Each text ends with a line feed, so an empty text still yields an entry, while output without
  // a closing line feed is dropped.
  for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    texts.push_back(out.substr(at, end - at));
  }
  return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

Image Raster(TPlumeChart& chart, const TSaveOptions& options = TSaveOptions()) {
  return imagecompare::DecodePng(chart.SaveToBytes(cfPng, options));
}

// Leaves the other options at their defaults; tests that want smooth or sharp output set those on
// the result.
TSaveOptions Sized(std::int32_t width, std::int32_t height, double scale = 1.0) {
  TSaveOptions o;
  o.Width = width;
  o.Height = height;
  o.Scale = scale;
  return o;
}

// A small file system of its own, mounted for the test and unmounted after it.
class TmpfsMount {
 public:
  TmpfsMount(const fs::path& dir, unsigned long flags, const char* options) : Dir_(dir) {
    fs::create_directories(dir);
    // Mounting usually needs root. A refusal is not an error here: the folder then exists as an
    // ordinary one, and the test asks Mounted to choose between a fallback and skipping.
    Mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", flags, options) == 0;
  }
  ~TmpfsMount() {
    if (Mounted_) umount(Dir_.c_str());
  }
  bool Mounted() const { return Mounted_; }

 private:
  fs::path Dir_;
  bool Mounted_ = false;
};

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// One name per format, so that looping over them sends each writer through the same failure.
constexpr const char* kNames[] = {"chart.png", "chart.svg", "chart.pdf", "chart.emf"};

}  // namespace

TEST_F(DemoChart, ScaleOnePngIsTheWindowsPicture) {
  // Brings the window's surface up to date before it is copied; the count of redraws is taken
  // after this, so that only the save could raise it.
  chart_.Redraw();
  const Image window = imagecompare::FromSurface(chart_.Window().Surface());
  const std::int64_t redraws = chart_.RedrawRuns();
  EXPECT_EQ(Raster(chart_).Pixels, window.Pixels);
  EXPECT_EQ(chart_.RedrawRuns(), redraws) << "saving does not repaint the window";
}

TEST_F(DemoChart, SvgMatchesTheRaster) {
  if (!Installed("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    chart_.SetMonochrome(monochrome);
    const fs::path svg = OutputDir() / (monochrome ? "demo-mono.svg" : "demo.svg");
    chart_.SaveToFile(svg.string());
    ExpectMatchesRaster(chart_, RsvgConvert(svg), Raster(chart_), monochrome);
  }
}

TEST_F(DemoChart, SvgHoldsEveryTextAsTextNotAsOutlines) {
  if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
  const fs::path svg = OutputDir() / "demo-text.svg";
  chart_.SaveToFile(svg.string());
  const std::vector<std::string> texts = SvgTexts(svg);
  std::vector<std::string> expected = {"Look at me!", "I'm a PlumeChart!", "Revenue",
                                       "Cash Flow",   "Cum. Cash Flow",    "X Axis"};
  for (const TAxisInfo& tick : chart_.XAxis()) expected.push_back(tick.Caption);
  for (const TAxisInfo& tick : chart_.YAxis()) expected.push_back(tick.Caption);
  // Six of the texts are fixed, so more than 20 proves that the axes really contributed their
  // captions.
  ASSERT_GT(expected.size(), 20u);
  for (const std::string& caption : expected) {
    SCOPED_TRACE(caption);
    EXPECT_TRUE(Contains(texts, caption));
  }
  const std::string bytes = ReadFile(svg);
  EXPECT_EQ(bytes.find("glyph"), std::string::npos) << "no glyph outlines";
  EXPECT_EQ(bytes.find("fill-opacity:0.0039"), std::string::npos) << "no marker left";
}

// What screen readers and scripts find: the chart's title and description, and one group per
// series named by its caption, holding that series' drawing.
TEST_F(DemoChart, SvgNamesEverySeriesAndDescribesTheChart) {
  if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
  const fs::path svg = OutputDir() / "demo-groups.svg";
  chart_.SaveToFile(svg.string());
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "n = '{http://www.w3.org/2000/svg}'\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "print(r.get('role'), '|', r.find(n + 'title').text, '|', r.find(n + 'desc').text)\n"
      "for g in r.iter(n + 'g'):\n"
      "    if g.get('class') == 'series':\n"
      "        print(g.get('id'), '|', g.find(n + 'title').text, '|', len(list(g)) > 16)\n";
  // Each series has 16 values, so more than 16 direct children means its title and at least 16
  // drawn elements. Error output is merged in, so a Python failure shows up in the comparison. In
  // the ids, a run of spaces and dots becomes one hyphen.
  EXPECT_EQ(Output("python3 -c \"" + script + "\" " + Quoted(svg) + " 2>&1"),
            "img | Look at me! I'm a PlumeChart! | A chart of 3 series: Revenue (bars, 16 "
            "values); Cash Flow (bars, 16 values); Cum. Cash Flow (smooth curve, 16 values). X "
            "axis: X Axis. Y axis: Y Axis.\n"
            "series-Revenue | Revenue | True\n"
            "series-Cash-Flow | Cash Flow | True\n"
            "series-Cum-Cash-Flow | Cum. Cash Flow | True\n");
}

// A dense line: SVG and PDF leave out the vertices that move the line by less than a tenth of a
// pixel, unless told not to; either way the picture is the same.
TEST(SaveToFile, DenseLinesAreSimplifiedUnlessToldNot) {
  if (!Installed("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.SetBounds(0, 0, 400, 300);
  chart.BeginUpdate();
  TPlumeSeries* series = chart.AddSeries(skLine);
  // Markers would add elements of their own to both files, and the sizes compared below are meant
  // to reflect the line.
  series->SetShowMarkers(false);
  std::vector<double> x(100000), y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = double(i);
    // A slow wave with a sawtooth of up to a third on top. With 100000 points on a chart 400
    // pixels wide, at least 250 share each pixel column, so most vertices can go without a visible
    // change.
    y[i] = std::sin(double(i) / 5000) + double(i * 7919 % 101) / 300;
  }
  series->AddXY(x, y);
  chart.EndUpdate();
  TSaveOptions whole;
  whole.Simplify = false;
  const std::vector<std::uint8_t> simplified = chart.SaveToBytes(cfSvg);
  const std::vector<std::uint8_t> full = chart.SaveToBytes(cfSvg, whole);
  EXPECT_LT(simplified.size() * 20, full.size());
  EXPECT_LT(chart.SaveToBytes(cfPdf).size() * 5, chart.SaveToBytes(cfPdf, whole).size());
  const fs::path a = OutputDir() / "dense-simplified.svg";
  const fs::path b = OutputDir() / "dense-full.svg";
  externaltools::WriteFile(a, simplified);
  externaltools::WriteFile(b, full);
  const Image left = RsvgConvert(a), right = RsvgConvert(b);
  ASSERT_EQ(left.Pixels.size(), right.Pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < left.Pixels.size(); ++i) {
    // Dropping vertices may shift smoothed edges slightly, so only clear differences count, and
    // fewer than one pixel in a thousand may show one.
    differing += imagecompare::ChannelDistance(left.Pixels[i], right.Pixels[i]) > 64 ? 1 : 0;
  }
  EXPECT_LT(differing, left.Pixels.size() / 1000);
}

TEST_F(DemoChart, PdfHasThePageSizeTheTextsAndThePicture) {
  if (!Installed("pdfinfo") || !Installed("pdftotext") || !Installed("pdftoppm")) {
    GTEST_SKIP() << "poppler-utils is not installed";
  }
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    chart_.SetMonochrome(monochrome);
    const fs::path pdf = OutputDir() / (monochrome ? "demo-mono.pdf" : "demo.pdf");
    chart_.SaveToFile(pdf.string(), Sized(800, 600));
    const std::string info = Output("pdfinfo " + Quoted(pdf));
    // Pixels are taken as 96 to the inch and points as 72, so 800 x 600 pixels become 600 x 450
    // points.
    EXPECT_NE(info.find("Page size:       600 x 450 pts"), std::string::npos);
    // A field of pdfinfo's report: the rest of its line after the blanks.
    const auto field = [&info](const std::string& name) {
      const std::size_t at = info.find(name + ":");
      if (at == std::string::npos) return std::string();
      const std::size_t begin = info.find_first_not_of(' ', at + name.size() + 1);
      return info.substr(begin, info.find('\n', begin) - begin);
    };
    EXPECT_EQ(field("Title"), "Look at me! I'm a PlumeChart!");
    EXPECT_EQ(field("Subject").substr(0, 48), "A chart of 3 series: Revenue (bars, 16 values); ");
    const std::string text = Output("pdftotext -layout " + Quoted(pdf) + " -");
    std::vector<std::string> expected = {"Look at me!", "I'm a PlumeChart!", "Revenue",
                                         "Cash Flow",   "Cum. Cash Flow",    "X Axis"};
    // Tick captions depend on the size, so they are collected from a layout at the saved size; the
    // layout of the window is restored before the pictures are compared.
    chart_.Calculate(800, 600);
    for (const TAxisInfo& tick : chart_.XAxis()) expected.push_back(tick.Caption);
    for (const TAxisInfo& tick : chart_.YAxis()) expected.push_back(tick.Caption);
    chart_.Calculate(chart_.ClientWidth(), chart_.ClientHeight());
    ASSERT_GT(expected.size(), 20u);
    for (const std::string& caption : expected) {
      SCOPED_TRACE(caption);
      EXPECT_NE(text.find(caption), std::string::npos);
    }
    ExpectMatchesRaster(chart_, Pdftoppm(pdf), Raster(chart_, Sized(800, 600)), monochrome);
    // Hatches are squares of their own, neither tiling patterns nor images.
    EXPECT_EQ(ReadFile(pdf).find("/PatternType"), std::string::npos);
    // The list begins with two header lines. Skipping them leaves nothing when the file holds no
    // images.
    EXPECT_EQ(Output("pdfimages -list " + Quoted(pdf) + " | tail -n +3"), "");
  }
}

namespace {

// A picture read at twice the resolution, each 2 x 2 block averaged into one pixel.
Image Halved(const Image& twice) {
  Image out;
  out.Width = twice.Width / 2;
  out.Height = twice.Height / 2;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    for (std::int32_t x = 0; x < out.Width; ++x) {
      int r = 0, g = 0, b = 0;
      for (const TColor c : {twice.At(2 * x, 2 * y), twice.At(2 * x + 1, 2 * y),
                             twice.At(2 * x, 2 * y + 1), twice.At(2 * x + 1, 2 * y + 1)}) {
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
      }
      // Adding 2 before dividing by 4 rounds to the nearest: channels 255, 255, 0 and 0 sum to 510
      // and give 128, where plain division would give 127.
      out.Pixels.push_back(RGB((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
    }
  }
  return out;
}

// The share of mid-grey pixels along the plot's top edge, a line one pixel wide (k device
// pixels at k times the resolution): a line on a pixel edge would be two rows of grey.
double GreyAlongTopEdge(TPlumeChart& chart, const Image& read, std::int32_t k) {
  chart.Calculate(read.Width / k, read.Height / k);
  const TRect p = chart.PlotRect();
  chart.Calculate(chart.ClientWidth(), chart.ClientHeight());
  std::size_t grey = 0, all = 0;
  // Takes the edge's row with one row above and below, each k device pixels high, and stays 4
  // pixels off the corners. A sharp black line on white gives no grey; smeared over two rows at k
  // = 1 it would give two thirds.
  for (std::int32_t y = (p.Top - 1) * k; y < (p.Top + 2) * k; ++y) {
    for (std::int32_t x = (p.Left + 4) * k; x < (p.Right - 4) * k; ++x) {
      const TColor c = read.At(x, y);
      const int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
      grey += v > 40 && v < 215 ? 1 : 0;
      ++all;
    }
  }
  return double(grey) / double(all);
}

}  // namespace

// SVG in rsvg-convert and Inkscape and PDF in poppler at 96 and 192 dpi: one-pixel lines sharp
// (black rows, not grey ones), and region by region the picture our own anti-aliased drawing makes
// at that scale (at 192 dpi both halved); its curves run through the exact points, as the readers'
// do, where the pixel-exact raster rounds them.
TEST_F(DemoChart, ReadersMatchTheRasterAt96And192Dpi) {
  if (!Installed("rsvg-convert") || !Installed("pdftoppm")) {
    GTEST_SKIP() << "rsvg-convert or poppler-utils is not installed";
  }
  const fs::path svg = OutputDir() / "dpi.svg";
  const fs::path pdf = OutputDir() / "dpi.pdf";
  chart_.SaveToFile(svg.string());
  chart_.SaveToFile(pdf.string());
  for (const std::int32_t k : {1, 2}) {
    SCOPED_TRACE(k);
    TSaveOptions smooth;
    smooth.Scale = k;
    smooth.Smooth = true;
    const Image drawn = Raster(chart_, smooth);
    const fs::path stem = OutputDir() / ("dpi-" + std::to_string(k));
    const Image fromSvg = Rasterise("rsvg-convert -z " + std::to_string(k) + " " + Quoted(svg) +
                                        " -o " + Quoted(stem.string() + "-svg.png"),
                                    stem.string() + "-svg.png");
    const Image fromPdf = Rasterise("pdftoppm -r " + std::to_string(96 * k) + " -png -singlefile " +
                                        Quoted(pdf) + " " + Quoted(stem.string() + "-pdf"),
                                    stem.string() + "-pdf.png");
    // Inkscape is optional: without it a copy of the rsvg-convert picture takes its place and is
    // simply compared again. The time limit keeps a hanging program from blocking the run.
    const Image fromInkscape =
        Installed("inkscape")
            ? Rasterise("timeout 120 inkscape " + Quoted(svg) +
                            " --export-type=png --export-dpi=" + std::to_string(96 * k) +
                            " --export-filename=" + Quoted(stem.string() + "-inkscape.png") +
                            " >/dev/null 2>&1",
                        stem.string() + "-inkscape.png")
            : fromSvg;
    for (const Image* read : {&fromSvg, &fromPdf, &fromInkscape}) {
      SCOPED_TRACE(read == &fromSvg ? "rsvg-convert" : read == &fromPdf ? "pdftoppm" : "inkscape");
      ASSERT_FALSE(read->Empty());
      EXPECT_LT(GreyAlongTopEdge(chart_, *read, k), 0.02);
      // At twice the resolution both pictures are averaged down first, so the box and frame checks
      // work at the chart's own size. Averaging mixes new colours along edges, which is why the
      // main colours are compared only at k = 1.
      ExpectMatchesRaster(chart_, k == 1 ? *read : Halved(*read), k == 1 ? drawn : Halved(drawn),
                          false, k == 1);
    }
  }
}

// The monochrome bars' hatches in poppler at 96, 192 and 300 dpi: black and white squares,
// with hardly a grey pixel inside any bar (smoothed pattern tiles make most of them grey).
TEST_F(DemoChart, PdfHatchesStayCrispAtEveryResolution) {
  if (!Installed("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  chart_.SetMonochrome(true);
  const fs::path pdf = OutputDir() / "hatches.pdf";
  chart_.SaveToFile(pdf.string(), Sized(800, 600));
  // The bars must be measured at the size the PDF was saved at, or the rectangles would point at
  // other places in the picture.
  chart_.Calculate(800, 600);
  std::vector<TRect> bars;
  for (std::int32_t s = 0; s < chart_.SeriesCount(); ++s) {
    const TPlumeSeries& series = *chart_.GetSeries(s);
    if (series.Kind() != skBar) continue;
    const TSeriesValues values = series.Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Bounds are put in order first, so that width and height are not negative and shrinking
      // works inwards on all sides.
      TRect r = NormalizedRect(values.Bounds(i));
      plume::gdi::InflateRect(r, -2, -2);  // the inside, off the outline
      // What is left after shrinking must be at least 4 x 4 pixels to show a hatch at all; smaller
      // bars are skipped.
      if (r.Right - r.Left >= 4 && r.Bottom - r.Top >= 4) bars.push_back(r);
    }
  }
  chart_.Calculate(chart_.ClientWidth(), chart_.ClientHeight());
  ASSERT_GT(bars.size(), 10u);
  // The share of black in the bars: the hatches' dot density.
  const Image raster = Raster(chart_, Sized(800, 600));
  std::size_t area = 0, black = 0;
  for (const TRect& r : bars) {
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
      for (std::int32_t x = r.Left; x < r.Right; ++x) {
        ++area;
        black += raster.At(x, y) == clBlack ? 1 : 0;
      }
    }
  }
  // Makes sure the raster shows a true mixture of black and white; solid bars would have no grey
  // either and prove nothing.
  ASSERT_GT(black, area / 10);
  ASSERT_LT(black, area * 9 / 10);
  for (const int dpi : {96, 192, 300}) {
    SCOPED_TRACE(dpi);
    const fs::path stem = OutputDir() / ("hatches-" + std::to_string(dpi));
    const Image read = Rasterise("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " +
                                     Quoted(pdf) + " " + Quoted(stem),
                                 fs::path(stem).replace_extension(".png"));
    ASSERT_FALSE(read.Empty());
    // Bar coordinates are chart pixels and are scaled to the picture: at 300 dpi the factor is
    // 3.125, so a left edge of 10 becomes column 31 after truncation.
    const double k = dpi / 96.0;
    std::size_t pixels = 0, grey = 0, dark = 0;
    for (const TRect& r : bars) {
      for (auto y = std::int32_t(r.Top * k); y < std::int32_t(r.Bottom * k); ++y) {
        for (auto x = std::int32_t(r.Left * k); x < std::int32_t(r.Right * k); ++x) {
          const TColor c = read.At(x, y);
          const int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
          ++pixels;
          grey += v > 40 && v < 215 ? 1 : 0;
          dark += v <= 40 ? 1 : 0;
        }
      }
    }
    EXPECT_LT(grey, pixels / 100) << grey << " of " << pixels << " pixels grey";
    // Little grey alone could also mean that the hatch vanished or turned solid, so the share of
    // black has to match as well.
    EXPECT_NEAR(double(dark) / double(pixels), double(black) / double(area), 0.03)
        << "as much black as in the raster's bars";
  }
}

TEST_F(DemoChart, BrowserShowsTheSvgAsRsvgConvertDoes) {
  if (!Installed("rsvg-convert") || !Installed("chromium")) {
    GTEST_SKIP() << "rsvg-convert or chromium is not installed";
  }
  const fs::path svg = OutputDir() / "browser.svg";
  const fs::path shot = OutputDir() / "browser.png";
  chart_.SaveToFile(svg.string());
  // A screenshot is as large as the browser window, so the window gets the chart's client size and
  // a device scale of 1; otherwise the size check in the comparison would fail.
  const std::string command =
      "timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--force-device-scale-factor=1 --user-data-dir=" +
      Quoted(OutputDir() / "chromium-profile") +
      " --window-size=" + std::to_string(chart_.ClientWidth()) + "," +
      std::to_string(chart_.ClientHeight()) + " --screenshot=" + Quoted(shot) + " " +
      Quoted("file://" + svg.string()) + " >/dev/null 2>&1";
  // The second picture comes from rsvg-convert and not from the chart's own raster, so this
  // compares two readers of one file.
  ExpectMatchesRaster(chart_, Rasterise(command, shot), RsvgConvert(svg), false);
}

TEST_F(DemoChart, PngAtScaleTwoHalvedMatchesScaleOne) {
  const Image twice = Raster(chart_, Sized(800, 600, 2.0));
  ASSERT_EQ(twice.Width, 1600);
  ASSERT_EQ(twice.Height, 1200);
  TSaveOptions smooth = Sized(800, 600);
  smooth.Smooth = true;
  const Image once = Raster(chart_, smooth);
  const Image half = imagecompare::HalfSize(twice);
  ASSERT_EQ(half.Pixels.size(), once.Pixels.size());
  // Cairo places glyphs on whole device pixels, so the text of the two pictures differs by up
  // to half a pixel; shapes sit on the pixel grid of both.
  std::size_t far = 0;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < once.Pixels.size(); ++i) {
    const int d = imagecompare::ChannelDistance(half.Pixels[i], once.Pixels[i]);
    far += d > 64 ? 1 : 0;
    sum += std::uint64_t(d);
  }
  // Two limits with different aims: at most half a percent of the pixels may differ strongly, and
  // the mean catches a faint shift over the whole picture that no single pixel would reveal.
  EXPECT_LE(far, once.Pixels.size() / 200) << "pixels differing by more than a quarter";
  EXPECT_LE(double(sum) / double(once.Pixels.size()), 1.0) << "mean difference per pixel";
  // Smooth drawing at scale 1 keeps the raster's geometry.
  ExpectMatchesRaster(chart_, once, Raster(chart_, Sized(800, 600)), false);
}

TEST_F(DemoChart, ScaledPngSizesRoundUp) {
  // The expected sizes are the client size of 752 x 508 times the scale: at 1.5 that is 1128 x
  // 762, at 0.25 it is 188 x 127.
  for (const auto& [scale, width, height] :
       {std::tuple{1.5, 1128, 762}, {0.25, 188, 127}, {3.0, 2256, 1524}}) {
    SCOPED_TRACE(scale);
    TSaveOptions o;
    o.Scale = scale;
    const Image image = Raster(chart_, o);
    EXPECT_EQ(image.Width, width);
    EXPECT_EQ(image.Height, height);
  }
}

TEST_F(DemoChart, EmfIsRecordedAtTheRequestedSize) {
  // Asked without a size, CreateMetafile records at 800 x 600, whereas SaveToBytes without options
  // takes the client size of 752 x 508. The checks below keep the two defaults apart.
  const std::unique_ptr<TMetafile> exported = chart_.CreateMetafile();
  ASSERT_EQ(exported->Width(), 800);
  ASSERT_EQ(exported->Height(), 600);
  EXPECT_EQ(chart_.SaveToBytes(cfEmf, Sized(800, 600)), exported->Data());
  const emf::File client(chart_.SaveToBytes(cfEmf));
  const emf::File sized(chart_.SaveToBytes(cfEmf, Sized(752, 508)));
  EXPECT_TRUE(client.Problems().empty()) << client.ProblemText();
  EXPECT_EQ(client.Frame().Right, sized.Frame().Right);
  EXPECT_EQ(client.Frame().Bottom, sized.Frame().Bottom);
  EXPECT_NE(client.Frame().Right, emf::File(exported->Data()).Frame().Right);
}

// The sharp form is asked for by a save option; the same chart and size are recorded with the
// finer unit, the same texts and a smaller file (runs of lines as polylines).
TEST_F(DemoChart, SharpMetafileIsASaveOption) {
  TSaveOptions sharp = Sized(800, 600);
  sharp.SharpMetafile = true;
  const emf::File plain(chart_.SaveToBytes(cfEmf, Sized(800, 600)));
  const std::vector<std::uint8_t> bytes = chart_.SaveToBytes(cfEmf, sharp);
  const emf::File f(bytes);
  ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(plain.WorldTransform()[0], 1.0f);
  // Coordinates are recorded in the finer unit, and the world transform scales them back by the
  // same factor, so the frame stays equal to the plain file's.
  EXPECT_EQ(f.WorldTransform()[0], 1.0f / SharpUnitsPerPixel);
  EXPECT_EQ(f.Frame(), plain.Frame());
  ASSERT_EQ(f.Texts().size(), plain.Texts().size());
  for (std::size_t i = 0; i < f.Texts().size(); ++i) {
    EXPECT_EQ(f.Texts()[i].Chars, plain.Texts()[i].Chars);
  }
  EXPECT_TRUE(f.OfType(emf::EMR_LINETO).empty());
  EXPECT_FALSE(f.OfType(emf::EMR_POLYLINE16).empty());
  EXPECT_LT(bytes.size(), plain.HeaderBytes());
}

TEST_F(DemoChart, SavingLeavesTheWindowsLayout) {
  const TRect plot = chart_.PlotRect();
  const std::int64_t redraws = chart_.RedrawRuns();
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    // Size and scale both differ from the window's, so a layout left over from the save would show
    // in the plot's edges.
    chart_.SaveToFile((OutputDir() / name).string(), Sized(1000, 700, 1.5));
    EXPECT_EQ(chart_.PlotRect().Right, plot.Right);
    EXPECT_EQ(chart_.PlotRect().Bottom, plot.Bottom);
  }
  EXPECT_EQ(chart_.RedrawRuns(), redraws);
}

TEST_F(DemoChart, StreamsGetTheFileBytes) {
  for (const TChartFormat format : {cfPng, cfSvg, cfPdf, cfEmf}) {
    SCOPED_TRACE(int(format));
    std::ostringstream out;
    chart_.SaveToStream(out, format);
    const std::vector<std::uint8_t> bytes = chart_.SaveToBytes(format);
    const std::string text = out.str();
    if (format == cfPdf) {
      // Two PDFs differ in their creation time only.
      EXPECT_EQ(text.size(), bytes.size());
    } else {
      EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
    }
    std::ostringstream failed;
    // The stream is already bad before the first byte, so this covers the early failure; the
    // buffer below covers the late one.
    failed.setstate(std::ios::badbit);
    EXPECT_THROW(chart_.SaveToStream(failed, format), EWriteError);
    // A stream that fails part of the way, as a full disk does.
    struct TShortBuffer : std::streambuf {
      // Bytes are counted across both entry points, and from the 4000th on the buffer refuses: a
      // single byte with end of file, a block with 0 written. The check therefore needs output of
      // at least 4000 bytes in each format.
      int_type overflow(int_type c) override { return ++Taken < 4000 ? c : traits_type::eof(); }
      std::streamsize xsputn(const char*, std::streamsize n) override {
        Taken += n;
        return Taken < 4000 ? n : 0;
      }
      std::streamsize Taken = 0;
    } buffer;
    std::ostream shortStream(&buffer);
    EXPECT_THROW(chart_.SaveToStream(shortStream, format), EWriteError);
  }
}

TEST_F(DemoChart, FormatsComeFromTheExtension) {
  for (const auto& [name, format] : {std::pair{"a.png", cfPng},
                                     {"dir.v2/b.SVG", cfSvg},
                                     {"c.Pdf", cfPdf},
                                     {"d.tar.emf", cfEmf}}) {
    SCOPED_TRACE(name);
    // Starts as EMF, so for the other three formats a match proves that the call stored its
    // answer.
    TChartFormat found = cfEmf;
    ASSERT_TRUE(TPlumeChart::FormatFromFileName(name, found));
    EXPECT_EQ(found, format);
  }
  // Only the text after the last dot of the file name counts: a dot in a folder name does not
  // help, nothing may follow the extension, and a trailing blank makes it unknown.
  for (const char* name : {"a.gif", "png", "dir.png/chart", "a.", ".svgz", "a.png "}) {
    SCOPED_TRACE(name);
    TChartFormat found = cfPng;
    EXPECT_FALSE(TPlumeChart::FormatFromFileName(name, found));
  }
}

TEST_F(DemoChart, BadRequestsRaiseAndWriteNothing) {
  struct Case {
    const char* Label;
    std::string Name;
    TSaveOptions Options;
    const char* Problem;
  };
  // Comparisons with NaN are false, so a range check written as two tests for too small and too
  // large would let it through; it has its own case.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The last two cases hit different limits. 5000 x 8 gives sides of 40000 pixels, above 32767.
  // 20000 x 20000 keeps both sides within bounds, but its 400000000 pixels exceed 268435456. For
  // PDF, 19200 pixels at 96 to the inch are 200 inches.
  const std::vector<Case> cases = {
      {"unknown extension", "chart.gif", {}, "Unknown file extension \".gif\""},
      {"no extension", "chart", {}, "No file extension"},
      {"width 0", "chart.png", Sized(0, 600), "Size 0 x 600 is outside 1 .. 32767"},
      {"negative height", "chart.svg", Sized(800, -5), "Size 800 x -5 is outside"},
      {"PDF above 200 inches", "chart.pdf", Sized(19201, 600), "outside 1 .. 19200"},
      {"EMF too wide", "chart.emf", Sized(32768, 600), "outside 1 .. 32767"},
      {"scale below 0.25", "chart.png", Sized(800, 600, 0.2), "Scale 0.2 is outside 0.25 .. 8"},
      {"scale above 8", "chart.svg", Sized(800, 600, 8.5), "Scale 8.5 is outside"},
      {"scale not a number", "chart.png", Sized(800, 600, nan), "is outside 0.25 .. 8"},
      {"image too large", "chart.png", Sized(5000, 5000, 8), "Image of 40000 x 40000 pixels"},
      {"image too many pixels", "chart.png", Sized(20000, 20000, 1), "268435456 in all"},
  };
  const fs::path dir = OutputDir() / "refused";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Label);
    // The target is filled beforehand, in a block that closes the file again, so a refused save
    // that truncates or replaces it is noticed.
    const fs::path target = dir / test.Name;
    { std::ofstream(target) << "earlier"; }
    try {
      chart_.SaveToFile(target.string(), test.Options);
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Cannot create file \"" + target.string() + "\""), std::string::npos)
          << message;
      EXPECT_NE(message.find(test.Problem), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(target), "earlier");
    // One entry means that no temporary file was left beside the target.
    EXPECT_EQ(FilesIn(dir).size(), 1u);
    fs::remove(target);
  }
  // Without a file there is no name to report, so the same bad size raises another exception class
  // here.
  EXPECT_THROW(chart_.SaveToBytes(cfSvg, Sized(0, 0)), EInvalidOperation);
}

TEST_F(DemoChart, UnwritablePlacesRaiseAndLeaveNoFile) {
  const fs::path missing = OutputDir() / "no-such-folder";
  fs::remove_all(missing);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const fs::path target = missing / name;
    try {
      chart_.SaveToFile(target.string());
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
    // A save must not create the missing folder on its way to failing.
    EXPECT_FALSE(fs::exists(missing));
  }
}

TEST_F(DemoChart, ReadOnlyFolderRaisesAndLeavesNoFile) {
  const fs::path dir = OutputDir() / "read-only";
  TmpfsMount mounted(dir, MS_RDONLY, "size=64k");
  if (!mounted.Mounted()) {
    // The fallback when mounting is refused: take away the right to write, and then test whether
    // that stops this user, since root may write regardless. The rights are given back on both
    // ways out, or later runs could not use the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(dir.c_str(), W_OK) == 0) {
      fs::permissions(dir, fs::perms::owner_all);
      GTEST_SKIP() << "cannot mount a read-only file system, and permissions do not stop this user";
    }
  }
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_THROW(chart_.SaveToFile((dir / name).string()), EFCreateError);
    EXPECT_TRUE(FilesIn(dir).empty());
  }
  if (!mounted.Mounted()) fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(DemoChart, FullFileSystemRaisesAndLeavesNoPartialFile) {
  const fs::path dir = OutputDir() / "full";
  TmpfsMount mounted(dir, 0, "size=64k");
  if (!mounted.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  {
    // Fills the file system up to the last byte.
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // The condition is the stream's state after each block, so the loop ends when the 64k are used
    // up and a write fails. The filler is closed at the end of the block, before the first save.
    while (filler.write(block.data(), std::streamsize(block.size()))) {
    }
  }
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_THROW(chart_.SaveToFile((dir / name).string()), EFCreateError);
    // The filler being the only entry shows that a file begun and then cut short was removed
    // again.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"filler"});
  }
}

TEST_F(DemoChart, AnyCaptionTextIsWrittenSafely) {
  if (!Installed("rsvg-convert") || !Installed("pdftotext")) {
    GTEST_SKIP() << "rsvg-convert or poppler-utils is not installed";
  }
  chart_.BeginUpdate();
  chart_.SetTitle(std::string(100000, 'W'));
  chart_.GetSeries(0)->SetCaption("<tag attr=\"&amp;\">]]> & 'quoted'");
  chart_.GetSeries(1)->SetCaption("bad \xFF\xC0\x80 bytes");
  chart_.GetSeries(2)->SetCaption(std::string("controls \x01\x07\x1B\x7F end"));
  // The explicit length keeps the text from ending at the inner NUL. It counts 13 characters, one
  // more than are visible in the literal, so the closing NUL becomes part of the title too.
  chart_.SetAxisXTitle(std::string("nul \0 inside", 13));
  chart_.EndUpdate();
  const fs::path svg = OutputDir() / "hostile.svg";
  const fs::path pdf = OutputDir() / "hostile.pdf";
  chart_.SaveToFile(svg.string());
  chart_.SaveToFile(pdf.string());
  EXPECT_FALSE(RsvgConvert(svg).Empty()) << "the SVG is well-formed";
  if (Installed("python3")) {
    // Escaped, invalid bytes as U+FFFD, controls left out; of the long title the part on
    // the page.
    const std::vector<std::string> texts = SvgTexts(svg);
    EXPECT_TRUE(Contains(texts, "<tag attr=\"&amp;\">]]> & 'quoted'"));
    EXPECT_TRUE(Contains(texts, "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD bytes"));
    // The four control characters vanish, and the blanks on either side of them remain, hence two
    // in a row.
    EXPECT_TRUE(Contains(texts, "controls  end"));
    EXPECT_TRUE(Contains(texts, "nul \xEF\xBF\xBD inside\xEF\xBF\xBD"));  // two NULs
    bool title = false;
    for (const std::string& t : texts) {
      // Of the 100000 letters only those that fit on the page are written, so the text must be
      // clearly shorter, yet more than a few letters long.
      title = title || (t.size() > 20 && t.size() < 1000 && t.find_first_not_of('W') == t.npos);
    }
    EXPECT_TRUE(title) << "the visible part of the title";
  }
  const std::string text = Output("pdftotext " + Quoted(pdf) + " -");
  EXPECT_NE(text.find("<tag attr=\"&amp;\">]]> & 'quoted'"), std::string::npos) << text;
  EXPECT_NE(text.find("bad \xEF\xBF\xBD"), std::string::npos) << "invalid bytes as U+FFFD";
  EXPECT_NE(text.find("WWWWWWWWWW"), std::string::npos);
  EXPECT_NE(text.find("end"), std::string::npos);
}

TEST(SaveToFile, DrawingErrorsPassToTheCallerAndWriteNothing) {
  // A monochrome bar whose pattern cannot be loaded fails the drawing.
  RegisterPatternResources();
  // Resources are registered for the whole process, so the good pattern has to come back for later
  // tests. A destructor does that even when an assertion or exception leaves the test early.
  struct TRestore {
    ~TRestore() { RegisterResource(TResourceType::Bitmap, "BRUSH01", PatternDib(0)); }
  } restore;
  // Static storage keeps these bytes alive beyond the test's own scope.
  static const std::array<std::byte, 3> broken = {};
  RegisterResource(TResourceType::Bitmap, "BRUSH01", broken);
  const auto chart = TPlumeChart::CreateOffscreen(200, 150);
  chart->BeginUpdate();
  chart->SetMonochrome(true);
  chart->AddSeries(skBar)->AddXY(1, 5);
  const fs::path target = OutputDir() / "broken.svg";
  // A file from an earlier run would make the last check fail for the wrong reason.
  fs::remove(target);
  EXPECT_THROW(chart->SaveToFile(target.string(), Sized(100, 100)), Exception);
  EXPECT_FALSE(fs::exists(target));
}

// A save measures on a canvas of its own: a chart without a parent window saves as well.
TEST(SaveToFile, AChartWithoutAWindowIsSavedAtTheSizeAsked) {
  // No parent is given, and the check at the end shows that neither adding data nor saving creates
  // a window handle.
  TPlumeChart chart(nullptr);
  chart.BeginUpdate();
  chart.AddSeries(skLine)->AddXY(1, 2);
  const std::vector<std::uint8_t> png = chart.SaveToBytes(cfPng, Sized(120, 90));
  // The signature takes 8 bytes, the chunk's length and type 8 more, and then width and height 4
  // each, 24 in all. Both sizes are below 256, so their last bytes, 19 and 23, hold the full
  // value.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png[19], 120);  // the big-endian width and height of the PNG header
  EXPECT_EQ(png[23], 90);
  EXPECT_FALSE(chart.HandleAllocated()) << "no window was made";
}
