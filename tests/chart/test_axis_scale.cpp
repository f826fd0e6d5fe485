// Axes laid out from options: fixed ends, zero in range, round steps, logarithmic, time and
// category axes, their labels and the mapping of values to pixels and back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/AxisScale.h"
#include "chart/TimeAxis.h"

using plume::BuildAxis;
using plume::BuildCategoryAxis;
using plume::TAxisOptions;
using plume::TAxisScale;

namespace {

// Passed as the minimum with its negative as the maximum, it gives a range turned inside out,
// which is how a chart without values reaches BuildAxis.
constexpr double kNoData = 1.7e308;

std::vector<double> ValuesOf(const TAxisScale& axis, bool majorOnly = true) {
  std::vector<double> values;
  for (const auto& t : axis.Ticks) {
    if (t.Major || !majorOnly) values.push_back(t.Value);
  }
  return values;
}

// Major ticks with an empty caption stay in the list, so its length is the number of major ticks
// and not of visible labels.
std::vector<std::string> CaptionsOf(const TAxisScale& axis) {
  std::vector<std::string> captions;
  for (const auto& t : axis.Ticks) {
    if (t.Major) captions.push_back(t.Caption);
  }
  return captions;
}

// Starts from the default options and lets the caller change a few, so a table row can hold its
// options in one expression. The parameter is a plain function pointer, so only lambdas without
// captures fit.
TAxisOptions Options(void (*set)(TAxisOptions&)) {
  TAxisOptions o;
  set(o);
  return o;
}

TEST(BuildAxis, RangesFromTheOptions) {
  struct Row {
    const char* label;
    double dataMinimum, dataMaximum;
    std::int64_t pixels;
    TAxisOptions options;
    double minimum, maximum;
    std::vector<double> ticks;
  };
  const Row rows[] = {
      {"the chart's own search", 13, 87, 250, {}, 0, 100, {0, 20, 40, 60, 80, 100}},
      {"bars from zero: 110 .. 220 takes in 0",
       110,
       220,
       250,
       Options([](TAxisOptions& o) { o.IncludesZero = true; }),
       0,
       225,
       {0, 45, 90, 135, 180, 225}},
      {"zero in range for negative data",
       -80,
       -20,
       250,
       Options([](TAxisOptions& o) { o.IncludesZero = true; }),
       -80,
       20,
       {-80, -60, -40, -20, 0, 20}},
      {"fixed ends inside the data",
       13,
       87,
       250,
       Options([](TAxisOptions& o) {
         // The ticks are the multiples of 15 inside the range, 30 to 75. Neither fixed end is such
         // a multiple, so the axis starts and stops between ticks.
         o.Minimum = 20;
         o.Maximum = 80;
       }),
       20,
       80,
       {30, 45, 60, 75}},
      {"fixed ends outside the data",
       13,
       87,
       250,
       Options([](TAxisOptions& o) {
         // Here both ends are multiples of the step 50, so each carries a tick although no data
         // comes near them.
         o.Minimum = -50;
         o.Maximum = 150;
       }),
       -50,
       150,
       {-50, 0, 50, 100, 150}},
      {"a fixed maximum, the minimum from the data",
       13,
       87,
       250,
       Options([](TAxisOptions& o) { o.Maximum = 90; }),
       0,
       90,
       {0, 20, 40, 60, 80}},
      {"round steps",
       0,
       85,
       450,
       Options([](TAxisOptions& o) { o.RoundSteps = true; }),
       0,
       90,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"round steps and zero",
       110,
       220,
       400,
       Options([](TAxisOptions& o) {
         // With zero taken in, the range is 0 to 220. Eight gaps of 50 pixels fit into 400, 220 /
         // 8 = 27.5, and the next round step is 50, which moves the maximum up to 250.
         o.RoundSteps = true;
         o.IncludesZero = true;
       }),
       0,
       250,
       {0, 50, 100, 150, 200, 250}},
      {"fixed ends without data",
       kNoData,
       -kNoData,
       250,
       Options([](TAxisOptions& o) {
         // With both ends fixed the inside-out data range no longer matters: the axis is valid,
         // and 250 pixels give five steps of 2.
         o.Minimum = 0;
         o.Maximum = 10;
         o.RoundSteps = true;
       }),
       0,
       10,
       {0, 2, 4, 6, 8, 10}},
      {"a fixed minimum above all data",
       1,
       5,
       250,
       Options([](TAxisOptions& o) {
         // The data's maximum of 5 lies below the fixed minimum and cannot close the range. The
         // axis still needs a length above zero and gets 10 to 12 in four steps of 0.5.
         o.Minimum = 10;
         o.RoundSteps = true;
       }),
       10,
       12,
       {10, 10.5, 11, 11.5, 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const TAxisScale axis = BuildAxis(row.dataMinimum, row.dataMaximum, row.pixels, row.options);
    ASSERT_TRUE(axis.Valid);
    // Ends and ticks are compared exactly, without a tolerance: a fixed end must come back
    // unchanged, and a tick must be the very double its decimal literal gives.
    EXPECT_EQ(axis.Minimum, row.minimum);
    EXPECT_EQ(axis.Maximum, row.maximum);
    EXPECT_EQ(ValuesOf(axis), row.ticks);
    // The ends map onto the axis's ends, every tick in between.
    EXPECT_DOUBLE_EQ(axis.OffsetOf(axis.Minimum), 0);
    EXPECT_DOUBLE_EQ(axis.OffsetOf(axis.Maximum), double(row.pixels));
    for (const auto& t : axis.Ticks) {
      EXPECT_GE(t.Offset, -1e-9);
      EXPECT_LE(t.Offset, double(row.pixels) + 1e-9);
      // The tolerance grows with the value but never falls below 1e-9. A purely relative one would
      // be zero for the tick at 0 and demand an exact round trip there.
      EXPECT_NEAR(axis.ValueAt(t.Offset), t.Value, 1e-9 * std::max(1.0, std::fabs(t.Value)));
    }
  }
  // Bars stand on 0, or on the end nearer to it when the range leaves it out.
  TAxisOptions fixed;
  fixed.Minimum = 50;
  fixed.Maximum = 100;
  EXPECT_EQ(BuildAxis(60, 90, 250, fixed).BaseOffset(), 0);
  // Zero now lies above the range, so the nearer end is the maximum, at the far end of the 250
  // pixels.
  fixed.Minimum = -100;
  fixed.Maximum = -50;
  EXPECT_EQ(BuildAxis(-90, -60, 250, fixed).BaseOffset(), 250);
  // The minimum is still -100, so 250 units meet 250 pixels, one each: zero falls on 100 and the
  // value 25 on 125.
  fixed.Maximum = 150;
  EXPECT_EQ(BuildAxis(-90, -60, 250, fixed).BaseOffset(), 100);
  EXPECT_EQ(BuildAxis(-90, -60, 250, fixed).PixelOf(25), 125);
  // Without data or fixed ends there is no range. Mapping a value on such an axis gives NaN, which
  // must not be turned into a pixel, so Valid has to be looked at first.
  EXPECT_FALSE(BuildAxis(kNoData, -kNoData, 250, {}).Valid);
  EXPECT_TRUE(std::isnan(BuildAxis(kNoData, -kNoData, 250, {}).OffsetOf(1)));
}

TEST(BuildAxis, LabelsUseTheFormatAndStayDistinct) {
  TAxisOptions german;
  german.RoundSteps = true;
  german.Format.DecimalSeparator = ",";
  german.Format.ThousandSeparator = ".";
  EXPECT_EQ(CaptionsOf(BuildAxis(0, 5000, 250, german)),
            (std::vector<std::string>{"0", "1.000", "2.000", "3.000", "4.000", "5.000"}));
  TAxisOptions scaled;
  scaled.RoundSteps = true;
  // The caption shows the value divided by Scale, so 5000 reads 5.
  scaled.Scale = 1000;
  EXPECT_EQ(CaptionsOf(BuildAxis(0, 5000, 250, scaled)),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  // Two decimals cannot tell 1e-300 from 1.5e-300: the exponent form can.
  TAxisOptions tiny;
  tiny.RoundSteps = true;
  EXPECT_EQ(CaptionsOf(BuildAxis(1e-300, 3e-300, 400, tiny)),
            (std::vector<std::string>{"1E-300", "1.5E-300", "2E-300", "2.5E-300", "3E-300"}));
  TAxisOptions log;
  // The data spans 19 decades, labelled every fifth one, which widens the axis to 1E-5 and 1E+20.
  // Even 1 reads 1E+0 here, so the labels share one form.
  log.Logarithmic = true;
  EXPECT_EQ(CaptionsOf(BuildAxis(0.001, 1e16, 400, log)),
            (std::vector<std::string>{"1E-5", "1E+0", "1E+5", "1E+10", "1E+15", "1E+20"}));
  EXPECT_EQ(plume::FormatAxisNumber(0.25, {}), "0.25");
  EXPECT_EQ(plume::FormatAxisNumber(0.0001, {}), "1E-4");
  EXPECT_EQ(plume::FormatAxisNumber(0, {}), "0");
}

TEST(BuildAxis, LogarithmicMapsDecadesEvenly) {
  TAxisOptions o;
  o.Logarithmic = true;
  const TAxisScale axis = BuildAxis(1, 1000, 300, o);
  ASSERT_TRUE(axis.Valid);
  EXPECT_EQ(ValuesOf(axis), (std::vector<double>{1, 10, 100, 1000}));
  EXPECT_EQ(ValuesOf(axis, false).size(), 4u + 24u);  // 2 .. 9 of three decades
  EXPECT_DOUBLE_EQ(axis.OffsetOf(10), 100);
  EXPECT_DOUBLE_EQ(axis.OffsetOf(100), 200);
  // Pixel 150 is halfway in the logarithm: 10 to the power 1.5, about 31.6, where a linear axis
  // would give about 500.
  EXPECT_NEAR(axis.ValueAt(150), std::sqrt(1000.0), 1e-9);
  EXPECT_TRUE(std::isnan(axis.OffsetOf(0)));
  EXPECT_TRUE(std::isnan(axis.OffsetOf(-5)));
  // A fixed range of 10^-300 to 10^300.
  o.Minimum = 1e-300;
  // The quotient of these ends, 1e600, is infinite as a double. The value 1 lands in the middle,
  // at 200, only if the mapping subtracts logarithms instead of dividing first.
  o.Maximum = 1e300;
  const TAxisScale wide = BuildAxis(1, 2, 400, o);
  EXPECT_EQ(ValuesOf(wide), (std::vector<double>{1e-300, 1e-200, 1e-100, 1, 1e100, 1e200, 1e300}));
  EXPECT_NEAR(wide.OffsetOf(1), 200, 1e-9);
}

TEST(BuildAxis, TimeAxesPlaceCalendarTicksOverTheData) {
  TAxisOptions o;
  o.Kind = plume::akTime;
  const double from = plume::ParseIso8601("2026-01-01");
  const double to = plume::ParseIso8601("2026-12-31");
  const TAxisScale axis = BuildAxis(from, to, 600, o);
  ASSERT_TRUE(axis.Valid);
  // A time axis keeps the data's own ends instead of widening to the next tick, so the last label,
  // November, stands before the end.
  EXPECT_EQ(axis.Minimum, from);
  EXPECT_EQ(axis.Maximum, to);
  EXPECT_EQ(CaptionsOf(axis), (std::vector<std::string>{"Jan 2026", "Mar 2026", "May 2026",
                                                        "Jul 2026", "Sep 2026", "Nov 2026"}));
  EXPECT_DOUBLE_EQ(axis.Ticks[0].Offset, 0);
  // One instant: the day around it.
  const TAxisScale day = BuildAxis(from + 3600, from + 3600, 600, o);
  // The instant is 01:00, and the axis runs from that day's midnight to the next, 86400 seconds
  // later. A range of no length could not be mapped to pixels.
  EXPECT_EQ(day.Minimum, from);
  EXPECT_EQ(day.Maximum, from + 86400);
}

TEST(BuildCategoryAxis, OneSlotPerNameLabelledWithIt) {
  TAxisOptions o;  // 7 pixels a character, 10 between labels
  // Three names share 300 pixels, so a slot is 100 wide and its name's index sits at its centre: 0
  // at 50, 2 at 250. Going back, pixel 120 gives 120 / 100 - 0.5 = 0.7.
  const TAxisScale axis = BuildCategoryAxis({"bookworm", "trixie", "forky"}, 300, o);
  ASSERT_TRUE(axis.Valid);
  EXPECT_EQ(ValuesOf(axis), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(CaptionsOf(axis), (std::vector<std::string>{"bookworm", "trixie", "forky"}));
  EXPECT_DOUBLE_EQ(axis.Ticks[0].Offset, 50);
  EXPECT_DOUBLE_EQ(axis.Ticks[2].Offset, 250);
  EXPECT_DOUBLE_EQ(axis.ValueAt(120), 0.7);
  // Long names are shortened to their slot, 60 pixels less the gap: seven characters.
  const TAxisScale tight = BuildCategoryAxis(
      {"International", "Interplanetary", "Local", "Intergalactic", "Far"}, 300, o);
  EXPECT_EQ(CaptionsOf(tight), (std::vector<std::string>{"Intern\u2026", "Interp\u2026", "Local",
                                                         "Interg\u2026", "Far"}));
  // Slots narrower than four characters: every n-th slot is labelled, with n slots' room.
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("Item " + std::to_string(i));
  const TAxisScale dense = BuildCategoryAxis(many, 400, o);
  const auto captions = CaptionsOf(dense);
  // Unlabelled slots keep a major tick with an empty caption. A slot is 10 pixels wide, and "Item
  // 39" needs 7 * 7 + 10 = 59, so six slots hold the longest name.
  ASSERT_EQ(captions.size(), 40u);
  EXPECT_EQ(captions[0], "Item 0");
  EXPECT_EQ(captions[1], "");
  EXPECT_EQ(captions[5], "");
  EXPECT_EQ(captions[6], "Item 6");
  EXPECT_FALSE(BuildCategoryAxis({}, 300, o).Valid);
}

TEST(CategoryIndex, NumbersNamesInFirstSeenOrder) {
  plume::TCategoryIndex index;
  EXPECT_EQ(index.Add("trixie"), 0);
  EXPECT_EQ(index.Add("bookworm"), 1);
  EXPECT_EQ(index.Add("trixie"), 0);
  EXPECT_EQ(index.Add(""), 2);  // a value without a name has a slot of its own
  EXPECT_EQ(index.Find("bookworm"), 1);
  EXPECT_EQ(index.Find("forky"), -1);
  // Looking up "forky" above must not have added it: Find leaves the list as it was.
  EXPECT_EQ(index.Names(), (std::vector<std::string>{"trixie", "bookworm", ""}));
}

}  // namespace
