#pragma once
// The demo's data set as the files plumechart reads: CSV or TSV, and a JSON chart description
// with the demo's settings. Used by the program's tests and its whole-process benchmark.

#include <charconv>
#include <string>

#include "demo/DemoData.h"

namespace cli_test {

// A number as its shortest text that reads back as the same double.
inline std::string NumberText(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The demo's data set as CSV: X, then Revenue, Cash Flow and Cum. Cash Flow.
inline std::string DemoCsv(char separator = ',') {
  const std::string s(1, separator);
  std::string text = "Year" + s + "Revenue" + s + "Cash Flow" + s + "Cum. Cash Flow\n";
  for (const TDemoRow& row : DemoDataSet)
    text += NumberText(row.X) + s + NumberText(row.Revenue) + s + NumberText(row.CashFlow) + s +
            NumberText(row.CumCashFlow) + "\n";
  return text;
}

// The demo chart as a JSON description: its settings (as ApplyDemoSettings makes them) and its
// three series.
inline std::string DemoJson(const std::string& extra = "") {
  std::string points[3];
  for (const TDemoRow& row : DemoDataSet) {
    const double ys[3] = {row.Revenue, row.CashFlow, row.CumCashFlow};
    for (int i = 0; i < 3; ++i)
      points[i] += std::string(points[i].empty() ? "" : ",") + "[" + NumberText(row.X) + "," +
                   NumberText(ys[i]) + "]";
  }
  return "{" + extra + R"("title":"Look at me!\rI'm a PlumeChart!","axisXOnePerValue":true,)" +
         R"("showXGrid":false,"axisYScale":1000,"width":754,"height":510,"series":[)" +
         R"({"kind":"bar","caption":"Revenue","points":[)" + points[0] + "]}," +
         R"({"kind":"bar","caption":"Cash Flow","points":[)" + points[1] + "]}," +
         R"({"kind":"smooth","caption":"Cum. Cash Flow","points":[)" + points[2] + "]}]}";
}

}  // namespace cli_test
