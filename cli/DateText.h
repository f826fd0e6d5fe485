#pragma once
// Dates and times in the first column of a data file, as spreadsheets and other programs write
// them: ISO 8601 ("2019-09-03", "2019-09-03T14:30Z"), day-month-year with a month name
// ("19-Sep-03", "3 Sep 2019"), day.month.year ("03.09.2019") and day/month/year or
// month/day/year ("03/09/2019"), whose order is given by a format or told by the first date
// that can be read one way only.

#include <optional>
#include <string>
#include <string_view>

enum class TDateStatus : unsigned char { Ok, NotADate, Ambiguous, Contradicts };

class TDateReader {
 public:
  // Format, when given, is the one form of every date: strptime's %Y (four digits), %y (two:
  // 69..99 are 19xx, 00..68 20xx), %m, %d, %b (an English month name or its first three
  // letters), %H, %M, %S, and any other character as it stands.
  explicit TDateReader(std::optional<std::string> Format = std::nullopt);

  // Seconds since 1970-01-01 00:00 UTC of Text (times without a zone are UTC).
  TDateStatus Read(std::string_view Text, double& Seconds);

  // True when Text reads as a date in a form this reader knows (the test for a time axis).
  static bool LooksLikeDate(std::string_view Text);

  // Checks a --date-format; the problem, or nothing.
  static std::optional<std::string> FormatProblem(std::string_view Format);

 private:
  std::optional<std::string> Format_;
  int SlashOrder_ = 0;  // 0 unknown, 1 day first, 2 month first
};
