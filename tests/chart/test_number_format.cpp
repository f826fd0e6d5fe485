// Number formats of labels: patterns, separators and callbacks, independent of the locale.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "chart/NumberFormat.h"
#include "platform/base/SysUtils.h"

using plume::TNumberFormat;

namespace {

// Defaults to a decimal point and an empty thousand separator, so a row names just what it varies.
TNumberFormat Make(std::string pattern, std::optional<std::string> decimal = ".",
                   std::string thousands = {}) {
  TNumberFormat f;
  f.Pattern = std::move(pattern);
  f.DecimalSeparator = std::move(decimal);
  f.ThousandSeparator = std::move(thousands);
  return f;
}

TEST(NumberFormat, TheDefaultIsTheChartsLabelText) {
  const TNumberFormat f;
  // The expected text comes from FormatFloat, so both must agree also at the edges: -0.001, which
  // rounds to zero, and 1.7e308, close to the largest double.
  for (const double v : {20.0, 2.5, 1.0 / 3, -3500.0, 13018.885, 0.0, -0.001, 1e20, 1.7e308}) {
    EXPECT_EQ(f.Format(v), FormatFloat("0.##", v)) << v;
  }
}

TEST(NumberFormat, PatternsAndSeparators) {
  struct Row {
    const char* label;
    TNumberFormat format;
    double value;
    const char* text;
  };
  // Grouping comes from a thousand separator or from a comma in the pattern; with the separator
  // empty, the comma itself is written. 2.25 is an exact half and gives 2.3, away from zero. With
  // one decimal 9.96 rounds to 10.0, so the exponent rises and the text becomes 1E+01, not 10E+00.
  const Row rows[] = {
      {"German separators", Make("0.##", ",", "."), 1234567.891, "1.234.567,89"},
      {"negative, grouped", Make("0.##", ",", "."), -1234.5, "-1.234,5"},
      {"no group below a thousand", Make("0.##", ",", "."), 999, "999"},
      {"halves round away from zero", Make("0.##", ","), 0.005, "0,01"},
      {"a thin space and a multi-byte separator", Make("0.00", "\u00b7", "\u2009"), 12345.678,
       "12\u2009345\u00b768"},
      {"grouping asked by the pattern", Make("#,##0.00 \u20ac"), 1234.5, "1,234.50 \u20ac"},
      {"prefix and suffix", Make("~0.0 s"), 2.25, "~2.3 s"},
      {"exponent, always signed", Make("0.#E+00"), 0.00012, "1.2E-04"},
      {"exponent carried by the rounding", Make("0.#E+00"), 9.96, "1E+01"},
      {"exponent of a huge value", Make("0.##E+0"), -1e300, "-1E+300"},
      {"exponent of a tiny value", Make("0.##E+0"), 2.5e-300, "2.5E-300"},
      {"exponent signed when negative only", Make("0.##e-0"), 12345, "1.23e4"},
      {"exponent of zero", Make("0.0E+00"), 0, "0.0E+00"},
      {"not a number", Make("0.##"), std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"infinity with an exponent pattern", Make("0E+0"), -std::numeric_limits<double>::infinity(),
       "-INF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.format.Format(row.value), row.text);
  }
}

TEST(NumberFormat, ACallbackWritesEveryNumber) {
  TNumberFormat f = Make("0.##", ",", ".");
  // The callback takes precedence over pattern and separators: 1234 would otherwise give "1.234".
  f.Callback = [](double v) { return v < 0 ? std::string("loss") : std::string("gain"); };
  EXPECT_EQ(f.Format(-3), "loss");
  EXPECT_EQ(f.Format(1234), "gain");
}

TEST(NumberFormat, IsSafeOnThreads) {
  // Formats share nothing: many threads writing numbers at once agree with one thread.
  const TNumberFormat f = Make("#,##0.00", ",", ".");
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element; they are read after the
  // join.
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (f.Format(1234567.5 + i) !=
            FormatFloat("#,##0.00", 1234567.5 + i, TFormatSettings{",", "."})) {
          ++wrong[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
