// plumechart as a subprocess: every input kind to every output kind, read back by independent
// readers, and the chart settings of the command line and of JSON descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "chart/SaveOptions.h"
#include "demo/DemoData.h"
#include "platform/graphics/Metafile.h"
#include "tests/cli/CliRun.h"
#include "tests/support/EmfReader.h"

using namespace cli_test;

namespace {

// Gives file contents as unsigned bytes, so that they compare directly with the vectors that
// SaveToBytes returns.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

// Parsing does not fail a test by itself here: a test that cares about the file's soundness checks
// Problems() on the result.
emf::File ReadEmf(const fs::path& path) {
  return emf::File(Bytes(path));
}

// Keeps the order of the records and every repeat, which matters where the tests count labels
// instead of just looking for one.
std::vector<std::string> TextsOf(const emf::File& f) {
  std::vector<std::string> texts;
  for (const emf::Text& t : f.Texts()) texts.push_back(emf::ToUtf8(t.Chars));
  return texts;
}

// Compares whole strings, so "0" is not found in a picture whose only labels are "20" and "120".
// The lists of absent texts rely on this.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Returns the first match, or null when the text was not drawn. A caller that goes on to read the
// font or colour must assert the pointer first.
const emf::Text* FindText(const emf::File& f, const std::string& text) {
  for (const emf::Text& t : f.Texts())
    if (emf::ToUtf8(t.Chars) == text) return &t;
  return nullptr;
}

// Rectangles drawn with a solid brush of the colour (bars of a coloured series).
// Boxes filled in the colour: rectangles, and the fills that the command line's sharp lines
// record for boxes outlined in their own colour.
std::size_t BarsOfColour(const emf::File& f, std::uint32_t colour) {
  std::size_t n = 0;
  for (const emf::Shape& s : f.Shapes()) {
    if (s.Type != emf::EMR_RECTANGLE && s.Type != emf::EMR_BITBLT) continue;
    // Style 0 is a solid brush, so pattern fills are left out. The box in the legend is filled in
    // the same colour and counts too, which is why the expected numbers below are the bars plus
    // one.
    n += s.Brush.Style == 0 && s.Brush.Color == colour ? 1 : 0;
  }
  return n;
}

// Lines drawn with a dotted pen, as lines or polylines.
std::size_t DottedLines(const emf::File& f) {
  std::size_t n = 0;
  for (const emf::Shape& s : f.Shapes()) {
    if (s.Type != emf::EMR_LINETO && s.Type != emf::EMR_POLYLINE16) continue;
    // The low byte holds the line style, and 2 is PS_DOT. The mask drops the end cap, join and pen
    // type flags that an extended pen keeps in the higher bits, so a geometric dotted pen counts
    // as well.
    n += (s.Pen.Style & 0xFF) == 2 ? 1 : 0;
  }
  return n;
}

// Logical units per pixel of the file: the command line records EMF with sharp lines.
std::int32_t UnitsPerPixel(const emf::File& f) {
  // Element 0 of the transform is the horizontal scale from logical units to pixels, so its
  // inverse is units per pixel: a scale of 0.0625 gives 16. Rounding removes the error of a scale
  // that has no exact floating point form, such as 0.1.
  return std::int32_t(std::lround(1.0 / f.WorldTransform()[0]));
}

// The demo chart saved by the library itself at the size in the description.
struct TDemoChart {
  // The size must agree with the width and height in DemoJson() and with those in Save(), or the
  // byte comparison with the program's output fails.
  std::unique_ptr<TPlumeChart> Chart = TPlumeChart::CreateOffscreen(754, 510);
  TDemoChart() {
    ApplyDemoSettings(*Chart);
    AddDemoSeries(*Chart);
  }
  // Can be called repeatedly on the one chart; the test below takes both its PNG and its EMF from
  // the same object.
  std::vector<std::uint8_t> Save(TChartFormat format) {
    TSaveOptions options;
    options.Width = 754;
    options.Height = 510;
    options.SharpMetafile = true;  // as the command line saves EMF
    return Chart->SaveToBytes(format, options);
  }
};

// Gives each test the demo data as CSV, TSV and JSON in its folder. The program gets that folder
// with every run, so tests name inputs and outputs relative to it and read the results back
// through dir.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder();
    WriteText(dir / "demo.csv", DemoCsv());
    WriteText(dir / "demo.tsv", DemoCsv('\t'));
    WriteText(dir / "demo.json", DemoJson());
  }
  // Runs plumechart and expects success without a word on standard error.
  void Ok(const std::vector<std::string>& args, const std::string& stdinFile = "") {
    // The assertion in here leaves only this helper, not the test that called it, so after a
    // failed run the test continues and may report missing files as well. A warning on standard
    // error fails the check even when the exit code is 0; tests that expect one call RunPlumechart
    // themselves.
    const TRun run = RunPlumechart(dir, args, stdinFile);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
  }
  fs::path dir;
};

TEST_F(Render, EveryInputKindGivesTheSamePictureAsTheLibraryDraws) {
  TDemoChart demo;
  // The expected pictures are drawn in this process and compared byte for byte, so this test also
  // requires that drawing and encoding give the same bytes in two different processes.
  const std::vector<std::uint8_t> png = demo.Save(cfPng);
  const std::vector<std::uint8_t> emfBytes = demo.Save(cfEmf);
  struct TCase {
    const char* Label;
    std::vector<std::string> Args;
    std::string Stdin;
  };
  // The library's chart has the control's own defaults, so the program has to be told to use them
  // too. Standard input has no file name to show its kind, hence the explicit --format.
  const std::vector<TCase> cases = {
      {"json file", {"demo.json", "--control-defaults"}, ""},
      {"json on standard input", {"-", "--format", "json", "--control-defaults"}, "demo.json"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    for (const char* format : {"png", "emf"}) {
      SCOPED_TRACE(format);
      std::vector<std::string> args = {"render"};
      args.insert(args.end(), c.Args.begin(), c.Args.end());
      // No --to is passed: the extension of the output name alone has to select the format.
      const std::string output = std::string("out.") + format;
      args.insert(args.end(), {"-o", output});
      Ok(args, c.Stdin);
      EXPECT_EQ(Bytes(dir / output), std::string(format) == "png" ? png : emfBytes);
    }
  }
}

TEST_F(Render, CsvTsvAndStandardInputDrawTheSameChart) {
  // The list gives one kind per series in column order: two bar series and a smooth curve for the
  // third.
  Ok({"render", "demo.csv", "--kind", "bar,bar,smooth", "-o", "csv.png"});
  Ok({"render", "demo.tsv", "--kind", "bar,bar,smooth", "-o", "tsv.png"});
  Ok({"render", "-", "--format", "csv", "--kind", "bar,bar,smooth", "-o", "stdin.png"}, "demo.csv");
  // Called directly because Ok does not hand back the standard output, which is the picture here.
  // With "-" as output there is no extension to go by, so --to names the format.
  const TRun toStdout = RunPlumechart(
      dir, {"render", "demo.csv", "--kind", "bar,bar,smooth", "--to", "png", "-o", "-"});
  ASSERT_EQ(toStdout.Code, 0) << toStdout.Err;
  const std::vector<std::uint8_t> csv = Bytes(dir / "csv.png");
  EXPECT_EQ(Bytes(dir / "tsv.png"), csv);
  EXPECT_EQ(Bytes(dir / "stdin.png"), csv);
  // Equality with the file means that nothing but the picture may reach standard output, neither a
  // message nor a line end.
  EXPECT_EQ(std::vector<std::uint8_t>(toStdout.Out.begin(), toStdout.Out.end()), csv);

  // The picture itself: 800 x 600 by default, white background, red and blue bars, the green
  // curve of the smooth series.
  const TImage image = ReadImage(dir / "csv.png");
  ASSERT_EQ(image.Width, 800);
  ASSERT_EQ(image.Height, 600);
  EXPECT_EQ(image.At(0, 0), clWhite);
  EXPECT_GT(image.Count(clRed), 1000);
  EXPECT_GT(image.Count(clBlue), 500);
  EXPECT_GT(image.Count(clGreen), 100);
}

TEST_F(Render, MetafileHoldsTheTitleCaptionsAndBarsOfTheData) {
  // The second series is a line here, unlike in the test above, so that blue boxes can be shown to
  // come from bars only.
  Ok({"render", "demo.csv", "--kind", "bar,line,smooth", "--title", "Sales", "--x-title", "Year",
      "--y-title", "EUR", "-o", "chart.emf"});
  const emf::File f = ReadEmf(dir / "chart.emf");
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  const std::vector<std::string> texts = TextsOf(f);
  for (const char* text :
       {"Sales", "Year", "EUR", "Revenue", "Cash Flow", "Cum. Cash Flow", "2014"})
    EXPECT_TRUE(Has(texts, text)) << text;
  // A bar for every value but the first, 0, whose empty bar draws nothing; and the legend box.
  EXPECT_EQ(BarsOfColour(f, clRed), DemoDataSet.size() - 1 + 1);
  EXPECT_EQ(BarsOfColour(f, clBlue), 0u);  // a line series: no bars
  // The bounds of a metafile include their last pixel, so a picture from 0 to 799 is 799 - 0 + 1 =
  // 800 wide.
  EXPECT_EQ(f.Bounds().Right - f.Bounds().Left + 1, 800);
}

TEST_F(Render, CommandLineSettingsChangeThePicture) {
  Ok({"render", "demo.csv", "--size", "400x300", "-o", "small.png"});
  const TImage small = ReadImage(dir / "small.png");
  EXPECT_EQ(small.Width, 400);
  EXPECT_EQ(small.Height, 300);

  Ok({"render", "demo.csv", "--kind", "bar", "--monochrome", "-o", "mono.png"});
  const TImage mono = ReadImage(dir / "mono.png");
  // Not a single pixel may keep a series colour, in the bars or in the legend; the bars must show
  // up in black instead.
  EXPECT_EQ(mono.Count(clRed), 0);
  EXPECT_EQ(mono.Count(clBlue), 0);
  EXPECT_GT(mono.Count(clBlack), 5000);

  Ok({"render", "demo.csv", "--no-legend", "-o", "nolegend.emf"});
  const std::vector<std::string> texts = TextsOf(ReadEmf(dir / "nolegend.emf"));
  // The caption of a series is written in the legend, so its absence shows that the legend is
  // gone.
  EXPECT_FALSE(Has(texts, "Revenue"));
}

// A chart tool's defaults: no placeholder captions, the first column's header under the X
// axis, bars from zero on round steps; --control-defaults and controlDefaults give the
// control's own back, and a setting that is given wins over both.
TEST_F(Render, DefaultsOfAChartTool) {
  WriteText(dir / "bars.csv", "Year,Sales\n2019,102\n2020,113\n2021,108\n");
  WriteText(dir / "bars.json", R"({"series": [{"kind": "bar", "caption": "Sales",
    "points": [[2019, 102], [2020, 113], [2021, 108]]}]})");
  WriteText(dir / "own.json", R"({"controlDefaults": true, "series": [{"kind": "bar",
    "caption": "Sales", "points": [[2019, 102], [2020, 113], [2021, 108]]}]})");
  // Present and Absent hold complete labels as they are drawn, not parts of labels.
  struct TCase {
    std::vector<std::string> Args;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
  };
  // With values from 102 to 113 the tool's axis runs from 0 to 120 in steps of 20, while the
  // control's own axis does not start at 0. The JSON description has no column header, so "Year"
  // must not appear for it. In the last case "90:" leaves the upper end open, and the given lower
  // end replaces the zero.
  const std::vector<TCase> cases = {
      {{"bars.csv", "--kind", "bar"},
       {"Year", "0", "20", "120"},
       {"Chart Title", "X Axis", "Y Axis"}},
      {{"bars.json"}, {"0", "120"}, {"Chart Title", "X Axis", "Y Axis", "Year"}},
      {{"bars.csv", "--kind", "bar", "--control-defaults"},
       {"Chart Title", "X Axis", "Y Axis"},
       {"Year", "0"}},
      {{"own.json"}, {"Chart Title", "X Axis", "Y Axis"}, {"0"}},
      {{"bars.csv", "--kind", "bar", "--title", "Sales", "--x-title", "When", "--y-range", "90:"},
       {"Sales", "When"},
       {"Year", "0", "Chart Title"}},
  };
  for (const TCase& c : cases) {
    // Adds the fourth argument where there is one, to tell the bars.csv cases apart: "bars.csv
    // --control-defaults" against "bars.csv --title".
    SCOPED_TRACE(c.Args[0] + " " + (c.Args.size() > 3 ? c.Args[3] : ""));
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "out.emf"});
    Ok(args);
    const std::vector<std::string> texts = TextsOf(ReadEmf(dir / "out.emf"));
    for (const std::string& text : c.Present) EXPECT_TRUE(Has(texts, text)) << text;
    for (const std::string& text : c.Absent) EXPECT_FALSE(Has(texts, text)) << text;
  }
}

TEST_F(Render, CommandLineSettingsOverrideTheDescription) {
  // Title, kinds and size are all present in the description as well, so each of these options has
  // something to override.
  Ok({"render", "demo.json", "--title", "Other", "--kind", "line", "--size", "500x400", "-o",
      "o.emf"});
  Ok({"render", "demo.json", "--title", "Other", "--kind", "line", "--size", "500x400", "-o",
      "o.png"});
  const emf::File f = ReadEmf(dir / "o.emf");
  EXPECT_TRUE(FindText(f, "Other"));
  EXPECT_FALSE(FindText(f, "Look at me!"));
  // One kind without a list applies to every series, so the red series, drawn as bars in the demo,
  // must have none left.
  EXPECT_EQ(BarsOfColour(f, clRed), 0u);
  EXPECT_EQ(ReadImage(dir / "o.png").Width, 500);
}

TEST_F(Render, JsonSetsEveryPropertyOfTheChart) {
  // Most values differ from what the chart would show by itself, so that an ignored key becomes
  // visible in the metafile or the image checked below.
  WriteText(dir / "all.json", R"({
    "title": "Every property", "showTitle": true, "showLegend": true,
    "showXGrid": false, "showYGrid": false,
    "axisXTitle": "Month", "axisYTitle": "Thousands", "axisXOnePerValue": true,
    "axisXScale": 1, "axisYScale": 1000, "monochrome": false, "color": "#FFFF00",
    "titleFont": {"name": "Liberation Serif", "size": 20, "style": ["bold", "italic"],
                  "color": "#0000FF", "charset": 0},
    "width": 640, "height": 480, "controlDefaults": true,
    "series": [
      {"kind": "bar", "caption": "Plan", "points": [[1, 5000], [2, 7000, "Feb"], [3, 6000]]},
      {"kind": "line", "caption": "Actual", "points": [[1, 4000], [2, 8000]]}
    ]})");
  Ok({"render", "all.json", "-o", "all.emf"});
  Ok({"render", "all.json", "-o", "all.png"});
  const emf::File f = ReadEmf(dir / "all.emf");
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  const emf::Text* title = FindText(f, "Every property");
  ASSERT_TRUE(title);
  EXPECT_EQ(emf::ToUtf8(title->Font.Face), "Liberation Serif");
  // 700 is the weight of a bold font.
  EXPECT_EQ(title->Font.Weight, 700);
  EXPECT_TRUE(title->Font.Italic);
  EXPECT_EQ(UnitsPerPixel(f), SharpUnitsPerPixel);
  // 20 * 96 / 72 = 26.67, rounded to 27. The minus sign means that the height is that of the
  // characters without the internal leading, and the factor converts pixels to the finer units of
  // a sharp metafile.
  EXPECT_EQ(title->Font.Height, -27 * UnitsPerPixel(f));  // 20 points at 96 pixels per inch
  EXPECT_EQ(title->TextColor, 0xFF0000u);                 // #0000FF as 0x00BBGGRR
  const std::vector<std::string> texts = TextsOf(f);
  // The last two are Y labels after division by 1000: they stand for 3900 and 8450 on the axis of
  // the data.
  for (const char* text : {"Month", "Thousands", "Plan", "Actual", "3.9", "8.45"})
    EXPECT_TRUE(Has(texts, text)) << text;
  EXPECT_FALSE(Has(texts, "8000"));  // Y labels divided by axisYScale
  EXPECT_EQ(DottedLines(f), 0u);     // no grid

  const TImage image = ReadImage(dir / "all.png");
  EXPECT_EQ(image.Width, 640);
  // Colours are 0x00BBGGRR, so #FFFF00, full red and green without blue, reads back as 0x00FFFF.
  EXPECT_EQ(image.At(1, 1), 0x00FFFFu);  // yellow background
}

TEST_F(Render, JsonSwitchesTitleLegendGridAndColours) {
  WriteText(dir / "bare.json", R"({"showTitle": false, "showLegend": false, "monochrome": true,
    "series": [{"kind": "bar", "points": [[1, 2], [2, 3]]}]})");
  Ok({"render", "bare.json", "-o", "bare.emf"});
  const emf::File f = ReadEmf(dir / "bare.emf");
  const std::vector<std::string> texts = TextsOf(f);
  EXPECT_FALSE(Has(texts, "Chart Title"));
  EXPECT_FALSE(Has(texts, "Series"));
  // Monochrome bars are filled with patterns, not with the series colour.
  std::size_t patterned = f.ShapesOfType(emf::EMR_BITBLT).size();
  // Style 6 is a brush made from a device-independent bitmap, that is, a pattern. Pattern fills
  // may be recorded either as such rectangles or as BITBLT records, so both are added up.
  for (const emf::Shape& s : f.ShapesOfType(emf::EMR_RECTANGLE)) patterned += s.Brush.Style == 6;
  EXPECT_GT(patterned, 0u);
  EXPECT_EQ(BarsOfColour(f, clRed), 0u);
  EXPECT_GT(DottedLines(f), 0u);  // grids stay on by default
}

TEST_F(Render, AHiddenSeriesKeepsItsLegendEntryAndItsPartInTheAxes) {
  // The argument is pasted in right after the points of the second series, so it must be empty or
  // begin with a comma; the closing brackets follow it.
  const auto chart = [](const std::string& visible) {
    return R"({"series": [{"points": [[0, 0], [10, 5]]},
      {"caption": "big", "points": [[0, 0], [10, 500]])" +
           visible + "}]}";
  };
  WriteText(dir / "shown.json", chart(""));
  WriteText(dir / "hidden.json", chart(R"(, "visible": false)"));
  Ok({"render", "shown.json", "-o", "shown.png"});
  Ok({"render", "hidden.json", "-o", "hidden.png"});
  const TImage shown = ReadImage(dir / "shown.png");
  const TImage hidden = ReadImage(dir / "hidden.png");
  EXPECT_GT(shown.Count(clBlue), 100);
  EXPECT_EQ(hidden.Count(clBlue), 0);
  // The symbol in the legend turns grey instead of vanishing, so the hidden picture has more grey
  // than the shown one.
  EXPECT_GT(hidden.Count(clGray), shown.Count(clGray)) << "the grey legend symbol";
  // The axis still reaches 500: the first series rises as little as before.
  const auto topRed = [](const TImage& image) {
    for (std::int32_t y = 0; y < image.Height; ++y) {
      for (std::int32_t x = 0; x < image.Width * 3 / 4; ++x) {  // the plot, not the legend
        if (image.At(x, y) == clRed) return y;
      }
    }
    return -1;
  };
  // On an axis up to 500 the value 5 stays near the bottom, in the lower half of the image. If
  // hiding the second series shrank the axis to 5, the red line would climb to the top and the
  // next comparison would fail. A result of -1 fails here too.
  EXPECT_GT(topRed(shown), shown.Height / 2);
  EXPECT_EQ(topRed(hidden), topRed(shown));
  // A string where a boolean belongs is an error in the input, which ends with code 1 and names
  // the key; errors in the options end with code 2.
  WriteText(dir / "bad.json", chart(R"(, "visible": "no")"));
  const TRun bad = RunPlumechart(dir, {"render", "bad.json", "-o", "bad.png"});
  EXPECT_EQ(bad.Code, 1);
  EXPECT_NE(bad.Err.find("visible"), std::string::npos) << bad.Err;
}

TEST_F(Render, EmptyCellsLeaveTheSeriesWithoutAPoint) {
  // A negative value puts the zero line inside the plot, so that no bar is empty.
  WriteText(dir / "gaps.csv", "x,a,b\n1,10,\n2,,20\n3,-30,30\n");
  Ok({"render", "gaps.csv", "--kind", "bar", "-o", "gaps.emf"});
  const emf::File f = ReadEmf(dir / "gaps.emf");
  // Each series has one empty cell among its three rows: a keeps 10 and -30, b keeps 20 and 30.
  // That makes two bars plus the legend box per colour.
  EXPECT_EQ(BarsOfColour(f, clRed), 2u + 1u);
  EXPECT_EQ(BarsOfColour(f, clBlue), 2u + 1u);
}

TEST_F(Render, BarsTooManyForThePictureAreDrawnAndWarnedAbout) {
  // 524 months of 10 bar series in 800 pixels.
  std::string csv = "month,a,b,c,d,e,f,g,h,i,j\n";
  // 524 * 10 = 5240 bars share at most 800 pixels, about 0.15 pixels for each.
  for (int m = 0; m < 524; ++m) {
    csv += std::to_string(m);
    // Appended piece by piece: GCC 12 at -O3 misreads `"," + std::string` (-Wrestrict).
    for (int s = 0; s < 10; ++s) {
      csv += ',';
      // Values run from 10 to 16 and are never 0, so no bar is empty: month 5 of series 3 gives 10
      // + 8 % 7 = 11.
      csv += std::to_string(10 + (m + s) % 7);
    }
    csv += "\n";
  }
  WriteText(dir / "months.csv", csv);
  // Not run through Ok, which would reject the warning. The exit code must still be 0, because the
  // picture is written all the same.
  const TRun run = RunPlumechart(dir, {"render", "months.csv", "--kind", "bar", "-o", "m.png"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Err.find("warning: the bars are narrower than a pixel at 800x600"),
            std::string::npos)
      << run.Err;
  // The tenth and last series is the one looked for, so bars of the earlier ones cannot stand in
  // for it.
  EXPECT_GT(ReadImage(dir / "m.png").Count(SeriesColors[9]), 1000) << "the bars are drawn";
  Ok({"render", "demo.csv", "--kind", "bar", "-o", "few.png"});  // no warning for few bars
}

TEST_F(Render, StackingValueLabelsAndTheNewKinds) {
  Ok({"render", "demo.csv", "--kind", "bar", "--stacking", "stacked", "--value-labels", "-o",
      "stacked.emf"});
  const emf::File stacked = ReadEmf(dir / "stacked.emf");
  // The value labels are numbers written inside the plot besides the axis labels.
  std::size_t numbers = 0;
  // Counts texts made only of digits, minus signs and points, such as "2014" or "-30.5". The test
  // for emptiness is needed because the search finds no foreign character in an empty string
  // either.
  for (const std::string& t : TextsOf(stacked))
    numbers += !t.empty() && t.find_first_not_of("-0123456789.") == std::string::npos ? 1 : 0;
  // The same data without value labels gives the number of axis labels to compare with. The lambda
  // runs at once, so the file is rendered before it is read and the result can be const.
  const emf::File grouped = [&] {
    Ok({"render", "demo.csv", "--kind", "bar", "-o", "grouped.emf"});
    return ReadEmf(dir / "grouped.emf");
  }();
  std::size_t axisNumbers = 0;
  for (const std::string& t : TextsOf(grouped))
    axisNumbers += !t.empty() && t.find_first_not_of("-0123456789.") == std::string::npos ? 1 : 0;
  EXPECT_GT(numbers, axisNumbers);
  for (const char* kind : {"area", "scatter", "pie"}) {
    SCOPED_TRACE(kind);
    Ok({"render", "demo.csv", "--kind", kind, "-o", std::string(kind) + ".png"});
    // The lower bound is small because it has to hold for all three kinds, including scatter,
    // which draws no bars.
    EXPECT_GT(ReadImage(dir / (std::string(kind) + ".png")).Count(clRed), 20);
  }
}

TEST_F(Render, SvgAndPdfAreReadBackByIndependentReaders) {
  for (const char* input : {"demo.csv", "demo.json"}) {
    SCOPED_TRACE(input);
    Ok({"render", input, "--kind", "bar,bar,smooth", "-o", "chart.svg"});
    Ok({"render", input, "--kind", "bar,bar,smooth", "-o", "chart.pdf"});
    // rsvg-convert and pdftotext must be installed and on the path. They run from the test's own
    // working directory, not from dir, so they get paths that include dir, quoted for the shell.
    const std::string svgToPng = "rsvg-convert -o " + ShellQuoted((dir / "svg.png").string()) +
                                 " " + ShellQuoted((dir / "chart.svg").string());
    ASSERT_EQ(std::system(svgToPng.c_str()), 0);
    const TImage svg = ReadImage(dir / "svg.png");
    // The CSV has no size of its own and takes the default of 800, while the JSON description
    // brings its 754.
    EXPECT_EQ(svg.Width, std::string(input) == "demo.csv" ? 800 : 754);
    EXPECT_GT(svg.Count(clRed), 1000);
    EXPECT_GT(svg.Count(clBlue), 500);

    const std::string pdfToText = "pdftotext " + ShellQuoted((dir / "chart.pdf").string()) + " " +
                                  ShellQuoted((dir / "chart.txt").string());
    ASSERT_EQ(std::system(pdfToText.c_str()), 0);
    const std::string text = ReadText(dir / "chart.txt");
    for (const char* word : {"Revenue", "Cash Flow", "Cum. Cash Flow", "2014"})
      EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
  }
}

TEST_F(Render, ScaleMultipliesThePixelsOfPng) {
  // The size is multiplied by the scale: 300x200 becomes 600x400 pixels. The JSON case goes the
  // other way, 400 * 0.5 = 200.
  Ok({"render", "demo.csv", "--size", "300x200", "--scale", "2", "-o", "double.png"});
  const TImage image = ReadImage(dir / "double.png");
  EXPECT_EQ(image.Width, 600);
  EXPECT_EQ(image.Height, 400);
  WriteText(dir / "scaled.json", R"({"scale": 0.5, "width": 400, "height": 300,
    "series": [{"kind": "bar", "points": [[1, 2], [2, 3]]}]})");
  Ok({"render", "scaled.json", "-o", "half.png"});
  EXPECT_EQ(ReadImage(dir / "half.png").Width, 200);
}

// A dense line is simplified in SVG unless --no-simplify or "simplify": false says otherwise.
TEST_F(Render, DenseLinesAreSimplifiedUnlessAskedNotTo) {
  std::string csv = "x,noise\n";
  // The values jump about between 0 and 100, starting 0, 41, 82, 22, so the line zigzags through
  // many points per pixel. The largest product, 19999 * 7919, is about 158 million and fits an
  // int.
  for (int i = 0; i < 20000; ++i)
    csv += std::to_string(i) + "," + std::to_string(i * 7919 % 101) + "\n";
  WriteText(dir / "dense.csv", csv);
  Ok({"render", "dense.csv", "--kind", "line", "-o", "small.svg"});
  Ok({"render", "dense.csv", "--kind", "line", "--no-simplify", "-o", "full.svg"});
  WriteText(
      dir / "dense.json", R"({"simplify": false, "series": [{"kind": "line", "points": [)" + [] {
        // Builds the same points as the CSV, as "[0,0],[1,41],[2,82]" and so on, with a comma
        // before every point but the first.
        std::string points;
        for (int i = 0; i < 20000; ++i) {
          points +=
              (i ? ",[" : "[") + std::to_string(i) + "," + std::to_string(i * 7919 % 101) + "]";
        }
        return points;
      }() + "]}]}");
  Ok({"render", "dense.json", "-o", "json.svg"});
  // The markers, one per value, are the same in all three; most of the line's 20000 points
  // (90 KB of path data) are what simplifying leaves out.
  const auto small = fs::file_size(dir / "small.svg");
  // The margin of 50000 bytes stays well below the 90 KB of the whole line, so it holds even
  // though the simplified line keeps some points.
  EXPECT_GT(fs::file_size(dir / "full.svg"), small + 50000);
  EXPECT_GT(fs::file_size(dir / "json.svg"), small + 50000);
}

// Without -o the picture is written beside the input, named after it.
TEST_F(Render, OutputDefaultsToTheInputsName) {
  fs::create_directories(dir / "sub");
  WriteText(dir / "sub" / "sales.data.csv", DemoCsv());
  // Only the last extension is replaced, so sales.data.csv becomes sales.data.png. Without -o and
  // --to the format is PNG.
  Ok({"render", "sub/sales.data.csv"});
  EXPECT_EQ(ReadImage(dir / "sub" / "sales.data.png").Width, 800);
  Ok({"render", "demo.json", "--to", "svg"});
  EXPECT_NE(ReadText(dir / "demo.svg").find("<svg"), std::string::npos);
  // The derived name differs from the input's only in its extension, so this checks that the input
  // itself was left as it was.
  EXPECT_EQ(ReadText(dir / "demo.json"), DemoJson());
}

// --markers gives every series the same marker, over what the file says: the picture is the
// one of a file that names that marker for each series.
TEST_F(Render, MarkersOptionOverridesEverySeriesMarker) {
  // Each fragment stands in front of "points" inside its series, so it must be empty or end with a
  // comma.
  const auto chartWith = [](const std::string& first, const std::string& second) {
    return R"({"series": [{"caption": "A", )" + first +
           R"("points": [[1, 2], [2, 5], [3, 4]]}, {"caption": "B", )" + second +
           R"("points": [[1, 1], [2, 3], [3, 6]]}]})";
  };
  // One series names a marker and the other does not, so the option has to replace a given marker
  // as well as a default one.
  WriteText(dir / "mixed.json", chartWith(R"("marker": "cross", )", ""));
  for (const std::string shape : {"none", "diamond"}) {
    SCOPED_TRACE(shape);
    const std::string named = R"("marker": ")" + shape + R"(", )";
    WriteText(dir / "named.json", chartWith(named, named));
    Ok({"render", "mixed.json", "--markers", shape, "-o", "option.png"});
    Ok({"render", "named.json", "-o", "named.png"});
    EXPECT_EQ(ReadText(dir / "option.png"), ReadText(dir / "named.png"));
  }
  // After the loop option.png holds the last shape, diamond. The file's own markers must give
  // another picture, or the comparisons above would prove nothing.
  Ok({"render", "mixed.json", "-o", "own.png"});
  EXPECT_NE(ReadText(dir / "own.png"), ReadText(dir / "option.png"));
  const TRun bad = RunPlumechart(dir, {"render", "mixed.json", "--markers", "star"});
  EXPECT_EQ(bad.Code, 2);
  EXPECT_NE(bad.Err.find("--markers"), std::string::npos) << bad.Err;
}

// The options of the axes and series: each shows in the picture, and a bad value is a usage
// error that names the option.
TEST_F(Render, AxisAndSeriesOptions) {
  // The two columns lie orders of magnitude apart, so that a logarithmic axis or a second axis
  // changes the labels clearly.
  WriteText(dir / "two.csv", "x,Small,Large\n1,0.5,1000\n2,2,5000\n3,1,20000\n");
  struct TCase {
    std::vector<std::string> Args;
    std::vector<std::string> Present;
  };
  // The logarithmic axis starts at the power of ten below the smallest value, 0.5, and labels each
  // one up to 10000. In the range case the value begins with a minus sign and must still be taken
  // as a value, not as another option.
  const std::vector<TCase> cases = {
      {{"--log-y"}, {"0.1", "1", "10", "100", "1000", "10000"}},
      {{"--y2", "Large"}, {"0.4", "20000"}},  // Small on its own axis from 0.4
      {{"--y-range", "-5:30000"}, {"25000", "30000"}},
      {{"--x-range", "0:10"}, {"0", "10"}},
      {{"--kind", "bar", "--percent"}, {"100"}},
      {{"--value-labels"}, {"5000"}},  // no tick there
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    std::vector<std::string> args = {"render", "two.csv"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "out.emf"});
    Ok(args);
    const std::vector<std::string> texts = TextsOf(ReadEmf(dir / "out.emf"));
    for (const std::string& text : c.Present) EXPECT_TRUE(Has(texts, text)) << text;
  }
  Ok({"render", "two.csv", "--area", "-o", "area.png"});
  Ok({"render", "two.csv", "-o", "line.png"});
  // Written as 0x00BBGGRR: full blue with green and red at half, a lighter form of the second
  // series' blue.
  constexpr std::uint32_t LightBlue = 0xFF8080;  // the fill of the second series' area
  EXPECT_GT(ReadImage(dir / "area.png").Count(LightBlue), 10000);
  EXPECT_EQ(ReadImage(dir / "line.png").Count(LightBlue), 0);
  // --smooth: areas under smooth curves, lines as smooth curves.
  Ok({"render", "two.csv", "--area", "--smooth", "-o", "smooth-area.png"});
  EXPECT_GT(ReadImage(dir / "smooth-area.png").Count(LightBlue), 10000);
  // The fill count alone would also pass with straight edges; the differing file shows that the
  // curve was used.
  EXPECT_NE(ReadText(dir / "smooth-area.png"), ReadText(dir / "area.png"));
  Ok({"render", "two.csv", "--smooth", "-o", "smooth.png"});
  Ok({"render", "two.csv", "--kind", "smooth", "-o", "curve.png"});
  EXPECT_EQ(ReadText(dir / "smooth.png"), ReadText(dir / "curve.png"));

  struct TBad {
    std::vector<std::string> Args;
    const char* Fragment;
  };
  // Covers a missing colon, limits in the wrong order, a date and letters in place of numbers, and
  // a lower limit of 0, which has no logarithm.
  for (const TBad& c : std::vector<TBad>{
           {{"--y2", "Medium"}, "--y2: no series has the caption \"Medium\""},
           {{"--y-range", "5"}, "--y-range: expected MIN:MAX"},
           {{"--y-range", "9:1"}, "--y-range: MIN must be below MAX"},
           {{"--y-range", "2019-01-01:"}, "--y-range: expected MIN:MAX"},
           {{"--x-range", "x:y"}, "--x-range: expected MIN:MAX"},
           {{"--log-y", "--y-range", "0:10"}, "--log-y: a logarithmic axis runs above 0"},
           {{"--stacked", "--percent"}, "--stacked and --percent exclude each other"},
       }) {
    SCOPED_TRACE(c.Fragment);
    std::vector<std::string> args = {"render", "two.csv"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "bad.png"});
    const TRun run = RunPlumechart(dir, args);
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
    // A usage error must be found before any output is written. All cases share this name, so a
    // file left by one would show up here.
    EXPECT_FALSE(fs::exists(dir / "bad.png"));
  }
}

// Needs no input files: x.csv is never written here, and the expected errors concern the command
// line itself, not the file.
TEST(Usage, HelpAndVersion) {
  const fs::path dir = TestFolder();
  const TRun help = RunPlumechart(dir, {"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("plumechart render sales.csv -o sales.png"), std::string::npos);
  const TRun renderHelp = RunPlumechart(dir, {"render", "--help"});
  EXPECT_EQ(renderHelp.Code, 0);
  for (const char* text : {"--batch", "--kind", "--size", "--scale", "Examples:"})
    EXPECT_NE(renderHelp.Out.find(text), std::string::npos) << text;
  // Each command's options are its own, the chart options shared.
  EXPECT_EQ(renderHelp.Out.find("--crosshair"), std::string::npos);
  const TRun viewHelp = RunPlumechart(dir, {"view", "--help"});
  EXPECT_EQ(viewHelp.Code, 0);
  for (const char* text : {"INPUT", "--crosshair", "--kind", "--size"})
    EXPECT_NE(viewHelp.Out.find(text), std::string::npos) << text;
  EXPECT_EQ(viewHelp.Out.find("--shard"), std::string::npos);
  struct TCase {
    std::vector<std::string> Args;
    const char* Fragment;
  };
  // The first case has no arguments at all; the others fail on the command, on the missing input
  // and on the value of an option, all with the usage code 2.
  for (const TCase& c : std::vector<TCase>{{{}, "A subcommand is required"},
                                           {{"draw", "x.csv"}, "unknown command \"draw\""},
                                           {{"render"}, "render needs an INPUT file"},
                                           {{"view", "x.csv", "--crosshair", "all"},
                                            "--crosshair: all not in {none,nearest,every}"}}) {
    const TRun run = RunPlumechart(dir, c.Args);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
  }
  const TRun version = RunPlumechart(dir, {"--version"});
  EXPECT_EQ(version.Code, 0);
  // The output must be exactly this one line, so the program and this test have to be built with
  // the same PLUME_VERSION.
  EXPECT_EQ(version.Out, std::string("plumechart ") + PLUME_VERSION + "\n");
}

}  // namespace
