// The demo's main form on the headless backend: the form built from its description, the
// chart and data set of FormCreate, the value label under the mouse, the colour switch and
// the metafile export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/Unit1.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowBackend.h"

namespace {

namespace fs = std::filesystem;

THeadlessBackend& Headless() {
  return dynamic_cast<THeadlessBackend&>(WindowBackend());
}

// Gives each test a newly created Form1, the demo's global form variable. Chart is a borrowed
// pointer: the form owns the chart, so the pointer must not be used once the form or its chart is
// destroyed.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless().ClearMessages();
    Application->Initialize();
    // Creating the form also runs its FormCreate handler, which builds the chart. That is why
    // Chart() can be checked right afterwards.
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    ASSERT_NE(Form1->Chart(), nullptr);
    Chart = Form1->Chart();
  }
  void TearDown() override { Application->DestroyForms(); }

  // Moves the pointer over the chart and returns Label1's caption.
  std::string MoveTo(std::int32_t x, std::int32_t y) {
    // Calls the chart directly, with no button or key held, in coordinates relative to the chart.
    // The form has updated the label by the time the call returns.
    Chart->MouseMove(TShiftState{}, x, y);
    return Form1->Label1()->Caption();
  }

  // The pixel row of a data value on the chart.
  std::int32_t RowOf(double x, double y) const {
    // The conversion yields both coordinates, and the column is dropped. y is the plain data
    // value, such as 13018880, not the value in thousands that the axis shows.
    std::int32_t column = 0;
    std::int32_t row = 0;
    Chart->ChartToClient(x, y, column, row);
    return row;
  }

  const TAxisInfo& XTick(double value) const {
    for (const TAxisInfo& tick : Chart->XAxis()) {
      // Exact comparison works because the X values are whole numbers, which a double holds
      // exactly.
      if (tick.Value == value) return tick;
    }
    // Records the failure without leaving the function, since a reference must still be returned.
    // The front tick merely lets the test go on.
    ADD_FAILURE() << "no X tick for " << value;
    return Chart->XAxis().front();
  }

  TColor ChartPixel(std::int32_t x, std::int32_t y) {
    // Reads the picture as it was last drawn, so colour checks cover the drawing and not just the
    // settings.
    return Chart->Window().Surface().Pixel(x, y);
  }

  TPlumeChart* Chart = nullptr;
};

// The caption is "X, Y/1000"; splits it into its two numbers.
bool SplitCaption(const std::string& caption, std::string& x, double& yThousands) {
  // "2005, 13018.88" gives x = "2005" and yThousands = 13018.88, the comma and the blank being
  // skipped together. "Out of Chart" has no comma and returns false.
  const std::size_t comma = caption.find(", ");
  if (comma == std::string::npos) return false;
  x = caption.substr(0, comma);
  yThousands = StrToFloat(caption.substr(comma + 2));
  return true;
}

TEST_F(Form1Test, FormAndControlsHaveTheGeometryAndCaptionsOfTheDescription) {
  struct Row {
    const char* label;
    const TControl* control;
    std::int32_t left, top, width, height;
    const char* caption;
  };
  // The label of a row is also the expected component name.
  const Row rows[] = {
      {"Form1", Form1, 169, 68, 778, 596, "PlumeChart Demo - https://plumechart.example.org"},
      {"Label1", Form1->Label1(), 256, 17, 32, 13, "Label1"},
      {"Button1", Form1->Button1(), 8, 9, 105, 25, "Monochrome"},
      {"Button2", Form1->Button2(), 120, 9, 105, 25, "Save to WMF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_NE(row.control, nullptr);
    EXPECT_EQ(row.control->Name(), row.label);
    EXPECT_EQ(row.control->Left(), row.left);
    EXPECT_EQ(row.control->Top(), row.top);
    EXPECT_EQ(row.control->Width(), row.width);
    EXPECT_EQ(row.control->Height(), row.height);
    EXPECT_EQ(row.control->Caption(), row.caption);
    // The form itself is in the table too and is left out here, as it is the parent of the others.
    if (row.control != Form1) {
      EXPECT_EQ(row.control->Parent(), Form1);
    }
  }
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Position(), poDesktopCenter);
  EXPECT_EQ(Form1->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(Form1->Font().Height(), -11);
  EXPECT_EQ(Form1->Font().Color(), clWindowText);
  EXPECT_TRUE(Form1->Font().Style().Empty());
  EXPECT_EQ(Form1->Button1()->TabOrder(), 0);
  EXPECT_EQ(Form1->Button2()->TabOrder(), 1);
  EXPECT_EQ(Application->MainForm(), Form1);
}

// Anchored to all four sides, the chart must grow and shrink with the form. The margins stay at 8
// left, right and below, and 40 above, where the buttons are.
TEST_F(Form1Test, ChartFillsTheFormBelowTheButtonsAndKeepsItsMarginsWhenResized) {
  EXPECT_EQ(Chart->Parent(), Form1);
  EXPECT_EQ(Chart->Owner(), Form1);
  EXPECT_EQ(Chart->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
  struct Row {
    const char* label;
    std::int32_t formWidth, formHeight;
  };
  // The first row equals the current size, so no new layout may happen there. The other three each
  // change the size.
  const Row rows[] = {
      {"as stored", 778, 596},
      {"larger", 1000, 750},
      {"smaller", 500, 300},
      {"back to the stored size", 778, 596},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The run count and the old size must be taken before SetBounds, because both change with it.
    const std::int64_t runs = Chart->CalculateRuns();
    const bool resized = row.formWidth != Form1->Width() || row.formHeight != Form1->Height();
    Form1->SetBounds(Form1->Left(), Form1->Top(), row.formWidth, row.formHeight);
    EXPECT_EQ(Chart->Left(), 8);
    EXPECT_EQ(Chart->Top(), 40);
    EXPECT_EQ(Form1->ClientWidth() - Chart->Left() - Chart->Width(), 8);
    EXPECT_EQ(Form1->ClientHeight() - Chart->Top() - Chart->Height(), 8);
    EXPECT_EQ(Chart->Window().Surface().Width(), Chart->ClientWidth());
    EXPECT_EQ(Chart->Window().Surface().Height(), Chart->ClientHeight());
    // A new size is laid out again (the chart's own size message).
    EXPECT_EQ(Chart->CalculateRuns() > runs, resized);
  }
}

TEST_F(Form1Test, FormCreateWritesTheTitleTheSettingsAndTheDataSet) {
  EXPECT_EQ(Chart->Title(), "Look at me!\rI'm a PlumeChart!");
  EXPECT_TRUE(Chart->AxisXOnePerValue());
  EXPECT_FALSE(Chart->ShowXGrid());
  EXPECT_TRUE(Chart->ShowYGrid());
  EXPECT_EQ(Chart->AxisYScale(), 1000.0f);
  EXPECT_EQ(Chart->AxisXScale(), 1.0f);
  EXPECT_FALSE(Chart->Monochrome());
  EXPECT_FALSE(Chart->UpdateLocked());

  struct SeriesRow {
    const char* caption;
    TSeriesKind kind;
  };
  // The order matters: the index of a series here selects the column of the value table below.
  const SeriesRow series[] = {
      {"Revenue", skBar}, {"Cash Flow", skBar}, {"Cum. Cash Flow", skSmooth}};
  ASSERT_EQ(Chart->SeriesCount(), 3);
  for (std::int32_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(series[s].caption);
    EXPECT_EQ(Chart->GetSeries(s)->Caption(), series[s].caption);
    EXPECT_EQ(Chart->GetSeries(s)->Kind(), series[s].kind);
    EXPECT_EQ(Chart->GetSeries(s)->Values().size(), 16u);
  }

  struct ValueRow {
    double x, revenue, cashFlow, cumCashFlow;
  };
  // The last column is the running sum of the one before it: -9435276 - 12884809.79 =
  // -22320085.79, and adding 11849628.6 gives -10470457.19. The values are compared exactly, so
  // any rounding on the way into the chart would fail.
  const ValueRow values[] = {
      {0, 0, -9435276, -9435276},
      {2000, 4904620, -12884809.79, -22320085.79},
      {2001, 15086420, 11849628.6, -10470457.19},
      {2002, 14696560, 8676685.24, -1793771.95},
      {2003, 14263160, 3856984.44, 2063212.49},
      {2004, 13711080, 3811447.44, 5874659.93},
      {2005, 13018880, 686684.1, 6561344.03},
      {2006, 11901080, 377060.42, 6938404.46},
      {2007, 10592340, 831488.06, 7769892.52},
      {2008, 9750620, 1517731.99, 9287624.51},
      {2009, 9007960, 1431460.27, 10719084.78},
      {2010, 7980940, 1158463.54, 11877548.32},
      {2011, 6164060, 737914.59, 12615462.91},
      {2012, 4182760, 386103.52, 13001566.43},
      {2013, 3026420, 249675.86, 13251242.29},
      {2014, 1907200, 119973, 13371215.29},
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const double ys[] = {values[i].revenue, values[i].cashFlow, values[i].cumCashFlow};
    for (std::int32_t s = 0; s < 3; ++s) {
      // at() throws for a missing row, so a series that is too short fails here instead of being
      // read past its end.
      const TXYInfo& v = Chart->GetSeries(s)->Values().at(i);
      EXPECT_EQ(v.X, values[i].x);
      EXPECT_EQ(v.Y, ys[s]);
      EXPECT_EQ(v.Name, "");
    }
  }
  // Title, one-per-value switch and scale each laid the empty chart out (the grid switch
  // only redraws); the series were added while suspended and laid out once at the end.
  EXPECT_EQ(Chart->CalculateRuns(), 4);
  // The four layouts each redraw, and the grid switch adds one redraw without a layout: 4 + 1 = 5.
  EXPECT_EQ(Chart->RedrawRuns(), 5);
  // One X slot per value, the first labelled 0 and the others with the years.
  ASSERT_EQ(Chart->XAxis().size(), 16u);
  // The axis goes from 0 straight to 2000 in neighbouring slots. Spaced by value, the years would
  // be crowded at the right end.
  EXPECT_EQ(Chart->XAxis().front().Value, 0.0);
  EXPECT_EQ(Chart->XAxis().back().Value, 2014.0);
}

// Needs no form, as the caption depends on the two numbers alone.
TEST(ChartValueCaption, ShowsXAndYInThousandsWithUpToTwoDecimals) {
  struct Row {
    double x, y;
    const char* caption;
  };
  // The value is divided by 1000 and rounded, and trailing zeros are dropped: -9435276 gives
  // -9435.276 and so "-9435.28", while 1500 gives "1.5" and 0 gives "0" without a decimal point.
  const Row rows[] = {
      {2005, 13018880, "2005, 13018.88"},
      {0, -9435276, "0, -9435.28"},
      {2000, -12884809.79, "2000, -12884.81"},
      {2014, 119973, "2014, 119.97"},
      {2003, 0, "2003, 0"},
      {2010, 1500, "2010, 1.5"},
      {2001, 15086420, "2001, 15086.42"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(ChartValueCaption(row.x, row.y), row.caption);
  }
}

TEST_F(Form1Test, PointerOverThePlotShowsTheNearestSlotAndTheValueAtItsHeight) {
  EXPECT_EQ(Form1->Label1()->Caption(), "Label1");  // until the pointer first moves
  // One pixel row spans this many thousands.
  const double rowThousands = 1.0 / Chart->YFactor() / 1000.0;
  struct Row {
    const char* label;
    double x;  // the slot
    double y;  // the value whose row the pointer is on
    // Pixels to the side of the slot's centre. The caption must still name the slot's own X value
    // and not one in between.
    std::int32_t columnOffset;
  };
  const Row rows[] = {
      {"Revenue 2005", 2005, 13018880, 0},
      {"Cash Flow at 0", 0, -9435276, 0},
      {"right of the 2010 slot centre", 2010, 1158463.54, 3},
      {"left of the 2001 slot centre", 2001, 11849628.6, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Px is the centre column of the slot. RowOf gives a whole pixel row, so the value read back
    // is near the data value but seldom equal to it.
    const std::string caption = MoveTo(XTick(row.x).Px + row.columnOffset, RowOf(row.x, row.y));
    std::string xText;
    double yThousands = 0;
    ASSERT_TRUE(SplitCaption(caption, xText, yThousands)) << caption;
    EXPECT_EQ(xText, FormatFloat("0.##", row.x));
    // One pixel row of tolerance covers the rounding to a row, and the extra 0.01 covers the two
    // decimals of the caption.
    EXPECT_NEAR(yThousands, row.y / 1000.0, rowThousands + 0.01) << caption;
  }
}

TEST_F(Form1Test, MovingVerticallyWithinASlotChangesOnlyTheValue) {
  const TAxisInfo& slot = XTick(2007);
  const std::int32_t lower = RowOf(2007, 0);
  const std::int32_t upper = RowOf(2007, 10000000);
  // Pixel rows count downwards, so the larger value has the smaller row.
  ASSERT_LT(upper, lower);
  std::string xLow, xHigh;
  double yLow = 0, yHigh = 0;
  ASSERT_TRUE(SplitCaption(MoveTo(slot.Px, lower), xLow, yLow));
  ASSERT_TRUE(SplitCaption(MoveTo(slot.Px, upper), xHigh, yHigh));
  EXPECT_EQ(xLow, "2007");
  EXPECT_EQ(xHigh, "2007");
  // The two rows lie 10000000 apart, which is 10000 in the caption. Asking for more than 9000
  // leaves room for the rounding to pixel rows.
  EXPECT_GT(yHigh, yLow + 9000);
}

TEST_F(Form1Test, PointerOutsideThePlotShowsOutOfChart) {
  const TRect plot = Chart->PlotRect();
  const TRect title = Chart->TitleRect();
  const TRect legend = Chart->LegendRect();
  const std::int32_t midX = (plot.Left + plot.Right) / 2;
  const std::int32_t midY = (plot.Top + plot.Bottom) / 2;
  struct Row {
    const char* label;
    std::int32_t x, y;
  };
  // Right and Bottom are the first column and row that no longer belong to the plot, so a pointer
  // exactly on them is already outside. The last row checks that negative coordinates are
  // accepted.
  const Row rows[] = {
      {"top-left margin", 1, 1},
      {"title", (title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2},
      {"legend", (legend.Left + legend.Right) / 2, (legend.Top + legend.Bottom) / 2},
      {"Y labels left of the plot", plot.Left - 5, midY},
      {"X labels below the plot", midX, plot.Bottom + 5},
      {"just right of the plot", plot.Right, midY},
      {"just below the plot", midX, plot.Bottom},
      {"outside the control", -20, -20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Goes into the plot first, so the label shows a value again. Otherwise the text left by the
    // row before would satisfy the check below even if the move had no effect.
    ASSERT_NE(MoveTo(midX, midY), "Out of Chart");
    EXPECT_EQ(MoveTo(row.x, row.y), "Out of Chart");
  }
}

TEST_F(Form1Test, Button1SwitchesMonochromeAndNamesTheNextMode) {
  // Inside the Revenue bar of 2005, away from its outline.
  const TRect bar = Chart->GetSeries(0)->Values().at(6).Bounds;
  // The samples leave out 2 pixels on each side, so a width of 7 still leaves 3 columns. A bar
  // that is too small would give no samples, and an empty list counts as black and white.
  ASSERT_GT(bar.Right - bar.Left, 6);
  ASSERT_GT(bar.Bottom - bar.Top, 6);
  // Reads the pixels anew at each call, so the same bar can be compared before and after a click.
  const auto barColours = [&] {
    std::vector<TColor> colours;
    for (std::int32_t y = bar.Top + 2; y < bar.Bottom - 2; ++y) {
      for (std::int32_t x = bar.Left + 2; x < bar.Right - 2; ++x)
        colours.push_back(ChartPixel(x, y));
    }
    return colours;
  };
  // One pixel of another colour is enough to return false.
  const auto onlyBlackAndWhite = [](const std::vector<TColor>& colours) {
    for (TColor c : colours) {
      if (c != clBlack && c != clWhite) return false;
    }
    return true;
  };

  struct Row {
    const char* label;
    bool monochrome;
    const char* caption;
  };
  // The rows build on each other: the second click undoes the first. The caption names the mode
  // that the next click will bring, so it reads "Color" while the chart is monochrome.
  const Row rows[] = {{"first click", true, "Color"}, {"second click", false, "Monochrome"}};
  EXPECT_FALSE(onlyBlackAndWhite(barColours()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Going through Execute turns an exception from the click handler into a false result, which
    // ends the test here.
    ASSERT_TRUE(Application->Execute([] { Form1->Button1()->Click(); }));
    EXPECT_EQ(Chart->Monochrome(), row.monochrome);
    EXPECT_EQ(Form1->Button1()->Caption(), row.caption);
    // Checks both directions: the bar must lose its colour after the first click and get it back
    // after the second.
    EXPECT_EQ(onlyBlackAndWhite(barColours()), row.monochrome);
  }
}

// Runs the test body in a directory of its own and returns to the old one afterwards.
class InDirectory {
 public:
  // The export writes to the relative name test.emf, so the working directory decides where the
  // file lands. That directory belongs to the whole process, hence the return to the old one.
  // Leftovers of an earlier run are removed before the folder is made again.
  explicit InDirectory(const std::string& name)
      : Old_(fs::current_path()), Dir_(fs::path(PLUME_TEST_OUTPUT_DIR) / name) {
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    fs::current_path(Dir_);
  }
  ~InDirectory() {
    fs::current_path(Old_);
    std::error_code ignored;
    // A test may have taken away the write permission. Restoring it lets the next run empty the
    // folder, and a failure here is ignored through the error code instead of being thrown.
    fs::permissions(Dir_, fs::perms::owner_all, ignored);
  }
  const fs::path& Dir() const { return Dir_; }

 private:
  fs::path Old_;
  fs::path Dir_;
};

// A file that cannot be opened gives an empty result, which the size check of the caller then
// catches.
std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins four bytes with the lowest first, whatever the byte order of the machine: 14 00 00 00 in
// hexadecimal is 20. at() throws if the offset is past the end.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
         std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

TEST_F(Form1Test, Button2SavesTheChartAsTestEmfAndConfirms) {
  InDirectory dir("form1_export");
  {
    // The inner block closes the stream, so the old text is on disk before the export replaces the
    // file.
    std::ofstream old("test.emf");
    old << "an older file that is replaced";
  }
  const TRect plotBefore = Chart->PlotRect();
  std::vector<TColor> before;
  // Every third pixel in each direction, one in nine, is enough to notice a changed picture and
  // keeps the lists small.
  for (std::int32_t y = 0; y < Chart->ClientHeight(); y += 3) {
    for (std::int32_t x = 0; x < Chart->ClientWidth(); x += 3) before.push_back(ChartPixel(x, y));
  }

  ASSERT_TRUE(Application->Execute([] { Form1->Button2()->Click(); }));
  EXPECT_EQ(Headless().Messages(), (std::vector<std::string>{"Chart saved to test.emf"}));

  const std::vector<unsigned char> emf = ReadFile(dir.Dir() / "test.emf");
  // Must stop the test on failure, because the checks below read at fixed offsets up to byte 51
  // and 20 bytes back from the end.
  ASSERT_GE(emf.size(), 108u);
  EXPECT_EQ(U32(emf, 0), 1u) << "the first record is the header";
  EXPECT_EQ(std::memcmp(emf.data() + 40, " EMF", 4), 0) << "signature";
  EXPECT_EQ(U32(emf, 48), emf.size()) << "the header's file size";
  // The last record is the end-of-file record (type 14) of 20 bytes.
  EXPECT_EQ(U32(emf, emf.size() - 20), 14u);
  // The record's length follows its 4-byte type, so it lies 16 bytes before the end of the file.
  EXPECT_EQ(U32(emf, emf.size() - 16), 20u);

  // The window's picture and layout are those of before the export.
  EXPECT_EQ(Chart->PlotRect(), plotBefore);
  std::vector<TColor> after;
  for (std::int32_t y = 0; y < Chart->ClientHeight(); y += 3) {
    for (std::int32_t x = 0; x < Chart->ClientWidth(); x += 3) after.push_back(ChartPixel(x, y));
  }
  EXPECT_EQ(after, before);
}

TEST_F(Form1Test, Button2ShowsTheErrorAndNoConfirmationWhenTheFileCannotBeWritten) {
  struct Row {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing. They act on the
    // current directory, so prepare may run only after InDirectory has changed to the test's
    // folder.
    void (*prepare)();
    bool needsUnprivileged;
  };
  const Row rows[] = {
      {"test.emf is a directory",
       [] {
         fs::create_directory("test.emf");
         // The file inside keeps the directory from being empty, so it cannot simply be removed to
         // make room for the export.
         std::ofstream("test.emf/keep") << "x";
       },
       false},
      {"directory without write permission",
       [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.needsUnprivileged && geteuid() == 0) continue;  // root writes anyway
    // The position of the row gives each case its own folder, ending in 0 or 1. The object is
    // destroyed at the end of each pass, which restores the directory and its permissions before
    // the next row.
    InDirectory dir(std::string("form1_export_fails_") + std::to_string(&row - rows));
    row.prepare();
    Headless().ClearMessages();
    // False means that the error left the click handler and was reported by Execute.
    EXPECT_FALSE(Application->Execute([] { Form1->Button2()->Click(); }));
    // Exactly one message: the error, with no confirmation after it. The test must stop otherwise,
    // since front() needs an entry.
    ASSERT_EQ(Headless().Messages().size(), 1u);
    const std::string& shown = Headless().Messages().front();
    EXPECT_EQ(shown.find("Chart saved"), std::string::npos) << shown;
    EXPECT_NE(shown.find("test.emf"), std::string::npos) << shown;
  }
}

TEST_F(Form1Test, FormDestroyFreesTheChart) {
  const std::int32_t components = Form1->ComponentCount();
  ASSERT_TRUE(Form1->OnDestroy());
  // Calls the handler directly, so the form stays alive and can be examined. The fixture's Chart
  // pointer is dangling from here on.
  Form1->OnDestroy()(Form1);
  EXPECT_EQ(Form1->Chart(), nullptr);
  EXPECT_EQ(Form1->ComponentCount(), components - 1);
  EXPECT_EQ(Form1->ControlCount(), 3);  // the label and the two buttons stay
}

TEST_F(Form1Test, ClosingTheFormEndsTheRunAndDestroysIt) {
  Application->CloseForm(*Form1);
  EXPECT_TRUE(Application->Terminated());
  Application->Run();
  // Run destroys the forms even when the application has already terminated, and destroying this
  // one also resets the global variable.
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Application->FormCount(), 0);
}

}  // namespace
