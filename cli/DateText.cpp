/*
 * Turns a cell's text into seconds since 1970 by trying forms in a fixed order: the given format
 * alone if there is one, otherwise ISO 8601, then the fixed forms, then slash dates in both
 * orders. Scan matches text against a form and fills the fields without judging them; ToSeconds
 * then refuses impossible dates and does the arithmetic. Only slash dates leave state behind: the
 * order proved by one date decides later ones, so results depend on the order of the calls to
 * Read.
 */
#include "cli/DateText.h"

#include <array>
#include <cctype>
#include <chrono>
#include <utility>

#include "chart/TimeAxis.h"
#include "platform/base/SysUtils.h"

namespace {

// Date fields start at -1, meaning not read; time fields start at 0, so a date without a time of
// day is midnight.
struct TFields {
  int Year = -1;
  int Month = -1;
  int Day = -1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

constexpr std::array<std::string_view, 12> MonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Up to Most digits (at least one) from Text at At.
bool Digits(std::string_view text, std::size_t& at, std::size_t most, int& value,
            std::size_t least = 1) {
  // The position has moved past the digits even when there are too few, so a caller must give up
  // or start afresh after false.
  std::size_t n = 0;
  value = 0;
  while (at < text.size() && n < most && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++n;
  }
  return n >= least;
}

bool MonthName(std::string_view text, std::size_t& at, int& month) {
  std::size_t end = at;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  std::string word(text.substr(at, end - at));
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Three letters, a whole name or "sept" match, in any letter case; "septem" does not. The
  // position moves only on a match.
  if (word.size() < 3) return false;
  for (std::size_t i = 0; i < MonthNames.size(); ++i) {
    if (word == MonthNames[i] || (word.size() == 3 && MonthNames[i].substr(0, 3) == word) ||
        (word == "sept" && i == 8)) {
      month = int(i) + 1;
      at = end;
      return true;
    }
  }
  return false;
}

// Text in Format, strptime's way (see TDateReader).
bool Scan(std::string_view text, std::string_view format, TFields& f) {
  std::size_t at = 0;
  // Fields take as many digits as they may: "%d%m" reads "309" as day 30, month 9. A % that ends
  // the format stands for itself.
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      if (at >= text.size() || text[at] != format[i]) return false;
      ++at;
      continue;
    }
    bool ok = false;
    switch (format[++i]) {
      case 'Y':
        ok = Digits(text, at, 4, f.Year, 4);
        break;
      case 'y':
        ok = Digits(text, at, 2, f.Year, 2);
        if (ok) f.Year += f.Year >= 69 ? 1900 : 2000;
        break;
      case 'm':
        ok = Digits(text, at, 2, f.Month);
        break;
      case 'd':
        ok = Digits(text, at, 2, f.Day);
        break;
      case 'b':
        ok = MonthName(text, at, f.Month);
        break;
      case 'H':
        ok = Digits(text, at, 2, f.Hour);
        break;
      case 'M':
        ok = Digits(text, at, 2, f.Minute);
        break;
      case 'S':
        ok = Digits(text, at, 2, f.Second);
        break;
      case '%':
        ok = at < text.size() && text[at++] == '%';
        break;
      default:
        return false;
    }
    if (!ok) return false;
  }
  return at == text.size();
}

bool ToSeconds(const TFields& f, double& seconds) {
  using namespace std::chrono;
  const year_month_day date{year(f.Year), month(unsigned(f.Month)), day(unsigned(f.Day))};
  // ok() refuses days the month lacks, such as 29 February 2019. For 1970-01-02 01:00 the sum
  // below is 1 * 86400 + 3600 = 90000.
  if (f.Year < 0 || !date.ok() || f.Hour > 23 || f.Minute > 59 || f.Second > 59) return false;
  seconds = double(sys_days(date).time_since_epoch().count()) * 86400.0 + f.Hour * 3600.0 +
            f.Minute * 60.0 + f.Second;
  return true;
}

// The forms without an order to choose, with and without a time of day.
constexpr std::array<std::string_view, 6> FixedForms = {
    "%d-%b-%y", "%d-%b-%Y", "%d %b %Y", "%d.%m.%Y", "%d.%m.%Y %H:%M", "%d.%m.%Y %H:%M:%S"};

bool ReadIso(std::string_view text, double& seconds) {
  // Screens out text that cannot be ISO before the parser, which reports bad text by throwing; the
  // size test also makes text[4] readable.
  if (text.size() < 10 || !std::isdigit(static_cast<unsigned char>(text[0])) || text[4] != '-')
    return false;
  try {
    seconds = plume::ParseIso8601(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool ReadFixed(std::string_view text, double& seconds) {
  for (std::string_view form : FixedForms) {
    // Each form gets new fields, since a failed Scan can leave some filled. "19-Sep-2003" fails %y
    // with "03" left over and is then read by %Y.
    TFields f;
    if (Scan(text, form, f) && ToSeconds(f, seconds)) return true;
  }
  return false;
}

}  // namespace

TDateReader::TDateReader(std::optional<std::string> Format) : Format_(std::move(Format)) {}

std::optional<std::string> TDateReader::FormatProblem(std::string_view Format) {
  bool day = false, month = false, year = false;
  for (std::size_t i = 0; i + 1 < Format.size(); ++i) {
    if (Format[i] != '%') continue;
    const char c = Format[++i];
    if (std::string_view("YymdbHMS%").find(c) == std::string_view::npos)
      return std::string("unknown field %") + c + " (expected %Y, %y, %m, %d, %b, %H, %M or %S)";
    day = day || c == 'd';
    month = month || c == 'm' || c == 'b';
    year = year || c == 'Y' || c == 'y';
  }
  if (!day || !month || !year) return "a date format needs a day, a month and a year";
  return std::nullopt;
}

bool TDateReader::LooksLikeDate(std::string_view Text) {
  TDateReader probe;
  double seconds = 0;
  // A new reader has no slash order yet, so 03/09/2019 comes back Ambiguous and still counts as a
  // date.
  const TDateStatus status = probe.Read(Text, seconds);
  return status == TDateStatus::Ok || status == TDateStatus::Ambiguous;
}

TDateStatus TDateReader::Read(std::string_view Text, double& Seconds) {
  const std::string_view text = Trimmed(Text);
  if (Format_) {
    TFields f;
    return Scan(text, *Format_, f) && ToSeconds(f, Seconds) ? TDateStatus::Ok
                                                            : TDateStatus::NotADate;
  }
  if (ReadIso(text, Seconds) || ReadFixed(text, Seconds)) return TDateStatus::Ok;
  TFields dayFirst, monthFirst;
  double a = 0, b = 0;
  const bool asDayFirst = Scan(text, "%d/%m/%Y", dayFirst) && ToSeconds(dayFirst, a);
  const bool asMonthFirst = Scan(text, "%m/%d/%Y", monthFirst) && ToSeconds(monthFirst, b);
  if (!asDayFirst && !asMonthFirst) return TDateStatus::NotADate;
  // 13/09/2019 can only be day first, giving 1; 09/13/2019 only month first, giving 2; 03/09/2019
  // fits both, giving 0.
  const int order = asDayFirst && asMonthFirst ? 0 : asDayFirst ? 1 : 2;
  if (order != 0 && SlashOrder_ != 0 && order != SlashOrder_) return TDateStatus::Contradicts;
  if (order != 0) SlashOrder_ = order;
  if (SlashOrder_ == 0) {
    if (a != b) return TDateStatus::Ambiguous;  // 03/09/2019; 03/03/2019 is the same both ways
    Seconds = a;
    return TDateStatus::Ok;
  }
  // Once 13/09/2019 has set the order to 1, 03/09/2019 is 3 September. A date answered Ambiguous
  // before that has to be read again to get its value.
  Seconds = SlashOrder_ == 1 ? a : b;
  return TDateStatus::Ok;
}
