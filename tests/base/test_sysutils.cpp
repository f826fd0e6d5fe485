// Number formats, parsing, trimming and the small text helpers.

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Feeds tables of inputs to the number formatter, the parser, the text helpers, the rounding
// functions and the rectangle calls, and compares each result with a fixed text or value. Each
// loop names its row through SCOPED_TRACE, because all rows of a table fail at the same
// expectation. The rows with a point as separator rely on LC_NUMERIC being the C locale.
// CommaLocale changes that process-wide setting and puts it back in TearDown, so later tests see
// the point again. The exponent table leaves Picture empty, since FloatToStrExponent takes a digit
// count instead.
struct TFormatCase {
  const char* Label;
  const char* Picture;
  double Value;
  const char* Expected;
};

TEST(FormatFloat, PicturesGiveTheExpectedText) {
  const double inf = std::numeric_limits<double>::infinity();
  // Ties are judged by the decimal value, not the stored binary one: 1.005 is stored slightly
  // below itself and must still give 1.01, and the noise in 0.1 + 0.2 must vanish. A result that
  // rounds to zero loses its minus sign, so -0.001 gives "0".
  const TFormatCase cases[] = {
      {"whole number", "0.##", 20, "20"},
      {"one decimal", "0.##", 2.5, "2.5"},
      {"repeating fraction", "0.##", 1.0 / 3.0, "0.33"},
      {"negative whole", "0.##", -3500, "-3500"},
      {"two decimals kept", "0.##", 13018.88, "13018.88"},
      {"negative rounded up", "0.##", -9435.276, "-9435.28"},
      {"decimal tie rounds away", "0.##", 13018.885, "13018.89"},
      {"decimal tie below one", "0.##", 1.005, "1.01"},
      {"rounding carries into integer", "0.##", 9.999, "10"},
      {"carry adds a digit", "0.##", 99.996, "100"},
      {"small value keeps leading zero", "0.##", 0.05, "0.05"},
      {"tiny rounds to zero", "0.##", 1e-300, "0"},
      {"negative tiny is no minus zero", "0.##", -0.001, "0"},
      {"negative zero", "0.##", -0.0, "0"},
      {"half of last place", "0.##", 0.005, "0.01"},
      {"zero", "0.##", 0, "0"},
      {"binary noise dropped", "0.##", 0.1 + 0.2, "0.3"},
      {"fixed decimals", "0.00", 2.5, "2.50"},
      {"integer only rounds", "0", 2.5, "3"},
      {"integer only small", "0", 0.4, "0"},
      {"padded integer", "000", 7, "007"},
      {"thousands marker ignored", "#,##0.##", 1234567.5, "1234567.5"},
      {"not a number", "0.##", std::nan(""), "NAN"},
      {"infinity", "0.##", inf, "INF"},
      {"negative infinity", "0.##", -inf, "-INF"},
  };
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(FormatFloat(c.Picture, c.Value), c.Expected);
  }
}

TEST(FormatFloat, HugeValuePrintsAllIntegerDigits) {
  // 1.7E308 has 309 integer digits. The stored double is not exactly 17 followed by 307 zeros, so
  // finding only zeros from index 2 on shows that digits beyond the significant ones are filled up
  // with '0'.
  const std::string text = FormatFloat("0.##", 1.7E308);
  ASSERT_EQ(text.size(), 309u);
  EXPECT_EQ(text.substr(0, 2), "17");
  EXPECT_EQ(text.find_first_not_of('0', 2), std::string::npos);
  EXPECT_EQ(FormatFloat("0.##", -1.7E308).substr(0, 3), "-17");
}

TEST(FloatToStrExponent, FifteenDigitsAndThreeExponentDigits) {
  // The count of 15 covers one digit before the point and 14 after it. 99.99999999999999 has
  // sixteen nines, so rounding to 15 digits carries into a new decade and the exponent goes from 1
  // to 2.
  const TFormatCase cases[] = {
      {"twenty", "", 20, "2.00000000000000E+001"},
      {"quarter", "", 0.25, "2.50000000000000E-001"},
      {"four digits", "", 1234.5, "1.23450000000000E+003"},
      {"rounds up a decade", "", 99.99999999999999, "1.00000000000000E+002"},
      {"zero", "", 0, "0.00000000000000E+000"},
      {"negative zero", "", -0.0, "0.00000000000000E+000"},
      {"large exponent", "", 1E300, "1.00000000000000E+300"},
      {"small exponent", "", 1.5E-300, "1.50000000000000E-300"},
      {"negative", "", -20, "-2.00000000000000E+001"},
      {"not a number", "", std::nan(""), "NAN"},
      {"infinity", "", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(FloatToStrExponent(c.Value, 15), c.Expected);
  }
}

TEST(StrToFloat, ReadsNumbersAndRejectsJunkWithItsMessage) {
  struct TCase {
    const char* Label;
    const char* Text;
    double Expected;
  };
  // Written with 15 digits, DBL_MAX (1.7976931348623157E+308) rounds up to 1.79769313486232E+308,
  // which is beyond the range of a double. The parser has to bring that text back to DBL_MAX, or
  // the largest value could not be written and read again.
  const TCase good[] = {
      {"plain", "2.5", 2.5},
      {"integer", "42", 42},
      {"negative", "-0.25", -0.25},
      {"plus sign", "+3", 3},
      {"exponent form", "1E+001", 10},
      {"own exponent output", "2.00000000000000E+001", 20},
      {"lower-case exponent", "1.5e-3", 0.0015},
      {"leading point", ".5", 0.5},
      {"trailing point", "5.", 5},
      {"surrounding spaces", "  7  ", 7},
      {"underflow gives zero", "1e-400", 0},
      {"largest double as written with 15 digits", "1.79769313486232E+308", DBL_MAX},
      {"its negative", "-1.79769313486232E+308", -DBL_MAX},
  };
  for (const TCase& c : good) {
    SCOPED_TRACE(c.Label);
    EXPECT_DOUBLE_EQ(StrToFloat(c.Text), c.Expected);
  }
  // "0x10", "inf" and "nan" are forms strtod accepts, so its success alone is not enough.
  // 1.7977E+308 also exceeds DBL_MAX, but unlike the 15-digit form above it stays an error.
  const char* bad[] = {"",     " ",   "abc", "1.5x",  "1e",  "--1", "1.2.3",
                       "0x10", "inf", "nan", "1e999", "1 2", ".",   "1.7977E+308"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      StrToFloat(text);
      // Reached only when nothing was thrown; the loop then goes on with the next text.
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      // The message quotes the input untrimmed, so a single blank is reported as a blank between
      // the quotes.
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
    }
  }
}

// Switches LC_NUMERIC to a locale with a comma separator for the test's lifetime. When none is
// installed, one is compiled from the system's locale sources into the test output folder.
class CommaLocale : public ::testing::Test {
 protected:
  // Installed locales are tried first and one is compiled only when none fits. If that fails too,
  // the test is skipped, which keeps its body from running; TearDown still runs.
  void SetUp() override {
    // A null name only queries the setting. The returned text belongs to the C library and a later
    // setlocale call may overwrite it, so it is copied before TrySet runs.
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    if (TrySet()) return;
    const std::string dir = std::string(PLUME_TEST_OUTPUT_DIR) + "/locale";
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      // glibc looks for locale data in LOCPATH, so the variable has to be set before the second
      // attempt.
      setenv("LOCPATH", dir.c_str(), 1);
      if (TrySet()) return;
    }
    GTEST_SKIP() << "no locale with a comma separator available";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  // setlocale can succeed for a name without the separator being a comma, so localeconv is asked
  // as well. A false result may leave another locale active; TearDown undoes that.
  static bool TrySet() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        return true;
      }
    }
    return false;
  }
  std::string saved_;
};

TEST_F(CommaLocale, FormatsAndReadsWithTheLocaleSeparator) {
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(FormatFloat("0.##", 2.5), "2,5");
  EXPECT_EQ(FloatToStrExponent(20, 15), "2,00000000000000E+001");
  EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
  // A point is still read under a comma locale, so both spellings give the same number.
  EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
  // Separators of their own are not the locale's.
  EXPECT_EQ(FormatFloat("#,##0.##", 12345.5, TFormatSettings{".", "'"}), "12'345.5");
}

TEST(FormatFloat, GroupsThousandsWithTheSeparatorsGiven) {
  // The first field is the decimal separator and the second the thousands separator.
  const TFormatSettings swiss{".", "'"};
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, swiss), "1'234'567.89");
  // Rounding comes before grouping: -999.999 becomes 1000.00 and only then has a fourth integer
  // digit that needs a separator.
  EXPECT_EQ(FormatFloat("#,##0.00", -999.999, swiss), "-1'000.00");
  EXPECT_EQ(FormatFloat("#,##0", 100, swiss), "100");
  EXPECT_EQ(FormatFloat("0.##", 1234567, swiss), "1234567");  // no ',' in the picture
  // An empty thousands separator gives no grouping even though the picture contains ','.
  EXPECT_EQ(FormatFloat("#,##0.##", 1234.5, TFormatSettings{",", ""}), "1234,5");
  // The locale form ignores ',' as it always did.
  EXPECT_EQ(FormatFloat("#,##0.##", 1234.5), "1234.5");
}

TEST(DecimalSeparator, IsPointInTheCLocale) {
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(TextHelpers, TrimUpperCaseIntToStr) {
  struct TCase {
    const char* Label;
    // A std::string with an explicit length can hold a NUL byte, at which a plain char pointer
    // would end.
    std::string Text;
    const char* Expected;
  };
  // Bytes from 0x80 up are negative where char is signed. Comparing them with the blank as plain
  // char would trim "\xc3\xa4" away.
  const TCase trims[] = {
      {"blanks both ends", "  ab c \t", "ab c"},
      {"control characters", std::string("\r\n\x01x\x1f", 5), "x"},
      {"only blanks", " \t\n", ""},
      {"empty", "", ""},
      {"NUL byte is trimmed", std::string("\0y", 2), "y"},
      {"high bytes kept", "\xc3\xa4", "\xc3\xa4"},
  };
  for (const TCase& c : trims) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(Trim(c.Text), c.Expected);
  }
  // Only ASCII letters change; the two UTF-8 bytes at the end stay as they are.
  EXPECT_EQ(UpperCase("abc-Z\xc3\xa4"), "ABC-Z\xc3\xa4");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

TEST(FormatAndException, FormatsMessagesAndKeepsThem) {
  EXPECT_EQ(Format("%.2d", 5), "05");
  EXPECT_EQ(Format("List index out of bounds (%d)", -1), "List index out of bounds (-1)");
  EXPECT_EQ(Format("Control '%s' has no parent window", "Chart"),
            "Control 'Chart' has no parent window");
  EXPECT_EQ(Format("%s", ""), "");
  // The result has 5001 characters, which shows that long output is not cut at a small fixed
  // buffer.
  const std::string big(5000, 'x');
  EXPECT_EQ(Format("%s!", big.c_str()), big + "!");
  const EListError error("exact text");
  EXPECT_STREQ(error.what(), "exact text");
  const Exception& base = error;
  EXPECT_EQ(base.Message(), "exact text");
}

TEST(PixelMath, RoundsTiesToEvenAndSaturates) {
  struct TCase {
    const char* Label;
    long double Value;
    std::int32_t Rounded;
    std::int32_t Truncated;
  };
  const long double inf = std::numeric_limits<long double>::infinity();
  // Ties go to the even neighbour and truncation goes towards zero, so -2.7 gives -3 and -2.
  // Values outside the 32-bit range stop at its limits and NaN gives 0, where a plain cast would
  // be undefined. The minimum is written as -2147483647 - 1 because 2147483648 does not fit an
  // int.
  const TCase cases[] = {
      {"tie down to even", 2.5L, 2, 2},
      {"tie up to even", 3.5L, 4, 3},
      {"negative tie", -12.5L, -12, -12},
      {"negative fraction", -2.7L, -3, -2},
      {"just below int max", 2147483646.6L, 2147483647, 2147483646},
      {"above int max", 1e12L, 2147483647, 2147483647},
      {"below int min", -1e12L, -2147483647 - 1, -2147483647 - 1},
      {"positive infinity", inf, 2147483647, 2147483647},
      {"negative infinity", -inf, -2147483647 - 1, -2147483647 - 1},
      {"not a number", std::numeric_limits<long double>::quiet_NaN(), 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(RoundToInt(c.Value), c.Rounded);
    EXPECT_EQ(TruncToInt(c.Value), c.Truncated);
  }
  // 1e20 is larger than any 64-bit integer, so the rounding cannot pass through one.
  EXPECT_EQ(RoundToEven(1e20L + 0.5L), 1e20L);
  EXPECT_EQ(RoundToEven(0.5L), 0.0L);
}

TEST(Rectangles, InflateSaturatesAndHitTestLeavesOutFarEdges) {
  // A positive amount moves both edges outwards (10 - 2 = 8, 30 + 2 = 32), a negative one inwards
  // (20 + 3 = 23, 40 - 3 = 37).
  TRect r{10, 20, 30, 40};
  InflateRect(r, 2, -3);
  EXPECT_EQ(r, (TRect{8, 23, 32, 37}));
  TRect edge{-2147483647 - 1, 0, 2147483647, 10};
  InflateRect(edge, 5, 0);
  EXPECT_EQ(edge, (TRect{-2147483647 - 1, 0, 2147483647, 10}));
  TRect shrink{0, 0, 10, 10};  // the left edge would pass INT32_MAX
  InflateRect(shrink, -2147483647 - 1, 0);
  EXPECT_EQ(shrink.Left, 2147483647);
  // Each edge saturates by itself: 10 - 2147483648 still fits, so the right edge is exact and ends
  // up left of the left edge.
  EXPECT_EQ(shrink.Right, -2147483647 - 1 + 10);

  // The box holds columns 0 to 9 and rows 0 to 4.
  const TRect box{0, 0, 10, 5};
  EXPECT_TRUE(PtInRect(box, {0, 0}));
  EXPECT_TRUE(PtInRect(box, {9, 4}));
  EXPECT_FALSE(PtInRect(box, {10, 4}));
  EXPECT_FALSE(PtInRect(box, {9, 5}));
  EXPECT_FALSE(PtInRect(box, {-1, 0}));

  TRect full{1, 2, 3, 4};
  SetRectEmpty(full);
  EXPECT_EQ(full, TRect{});
  EXPECT_EQ(NormalizedRect({10, 5, 2, 1}), (TRect{2, 1, 10, 5}));
}

}  // namespace
