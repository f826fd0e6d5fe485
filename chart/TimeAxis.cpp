// Time axes: ISO 8601 reading, labels in a time zone, and ticks on calendar units.
//
// Instants are handled as whole milliseconds, local times as milliseconds since 1970-01-01
// local; a tick is a whole unit of local time converted to UTC by its zone, so its label is
// right whatever offset the zone had then.

#include "chart/TimeAxis.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/base/SysUtils.h"

namespace plume {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerDay = 86400 * kMsPerSecond;
// Instants farther from 1970 than this (some 31700 years) are not placed: the calendar of
// std::chrono ends at the year 32767.
constexpr double kLimitSeconds = 1e12;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
      .time_since_epoch()
      .count();
}

// Local calendar fields of an instant.
struct TLocal {
  int Year = 1970;
  unsigned Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

TLocal ToLocal(std::int64_t utcMs, const TTimeZone& zone) {
  const std::int64_t localMs =
      utcMs + std::int64_t(zone.OffsetAt(FloorDiv(utcMs, kMsPerSecond))) * kMsPerSecond;
  const std::int64_t day = FloorDiv(localMs, kMsPerDay);
  const std::int64_t inDay = localMs - day * kMsPerDay;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
  TLocal t;
  t.Year = int(ymd.year());
  t.Month = unsigned(ymd.month());
  t.Day = unsigned(ymd.day());
  t.Hour = int(inDay / 3600000);
  t.Minute = int(inDay / 60000 % 60);
  t.Second = int(inDay / 1000 % 60);
  t.Millisecond = int(inDay % 1000);
  return t;
}

// The UTC instant of a local time in milliseconds; offsets are whole seconds.
std::int64_t LocalToUtcMs(std::int64_t localMs, const TTimeZone& zone) {
  const std::int64_t seconds = FloorDiv(localMs, kMsPerSecond);
  return zone.ToUtc(seconds) * kMsPerSecond + (localMs - seconds * kMsPerSecond);
}

const std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Label(const TLocal& t, TTimeUnit unit) {
  switch (unit) {
    case tuYear:
      return Format("%d", t.Year);
    case tuQuarter:
      return Format("Q%u %d", (t.Month - 1) / 3 + 1, t.Year);
    case tuMonth:
      return Format("%s %d", kMonthNames[t.Month - 1], t.Year);
    case tuWeek:
    case tuDay:
      return Format("%u %s", t.Day, kMonthNames[t.Month - 1]);
    case tuHour:
    case tuMinute:
      return Format("%02d:%02d", t.Hour, t.Minute);
    case tuSecond:
      return Format("%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
    case tuMillisecond:
      return Format("%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second, t.Millisecond);
  }
  return {};
}

// Hours and minutes label the ticks at local midnight with the day, so that the axis tells
// which day its times belong to.
std::string TickLabel(const TLocal& t, TTimeUnit unit) {
  const bool midnight = t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.Millisecond == 0;
  if ((unit == tuHour || unit == tuMinute) && midnight) return Label(t, tuDay);
  return Label(t, unit);
}

std::int64_t ToMs(double seconds) {
  return static_cast<std::int64_t>(std::floor(static_cast<long double>(seconds) * 1000.0L));
}

// The steps a time axis chooses from, shortest first, with their least length in ms.
struct TStepChoice {
  TTimeStep Step;
  std::int64_t LeastMs;
};

std::vector<TStepChoice> StepLadder() {
  std::vector<TStepChoice> ladder;
  for (int n : {1, 2, 5, 10, 20, 50, 100, 200, 500}) ladder.push_back({{tuMillisecond, n}, n});
  for (int n : {1, 2, 5, 10, 15, 30}) ladder.push_back({{tuSecond, n}, n * 1000LL});
  for (int n : {1, 2, 5, 10, 15, 30}) ladder.push_back({{tuMinute, n}, n * 60000LL});
  // An hour of local time may last only as long as a change of clocks leaves it: none shorter
  // than the hour itself is assumed, since the tick that would crowd is dropped (see below).
  for (int n : {1, 2, 3, 6, 12}) ladder.push_back({{tuHour, n}, n * 3600000LL});
  for (int n : {1, 2}) ladder.push_back({{tuDay, n}, n * 82800000LL});  // 23-hour days
  for (int n : {1, 2}) ladder.push_back({{tuWeek, n}, n * 7 * 82800000LL});
  for (int n : {1, 2}) ladder.push_back({{tuMonth, n}, n * 28 * 82800000LL});
  for (int n : {1, 2}) ladder.push_back({{tuQuarter, n}, n * 90 * 82800000LL});
  for (std::int64_t scale = 1; scale <= 10000; scale *= 10) {
    for (std::int64_t n : {1, 2, 5}) {
      ladder.push_back({{tuYear, std::int32_t(n * scale)}, n * scale * 365 * kMsPerDay});
      if (n == 2 && scale >= 10) {
        ladder.push_back(
            {{tuYear, std::int32_t(25 * scale / 10)}, 25 * scale / 10 * 365 * kMsPerDay});
      }
    }
  }
  return ladder;
}

// Local starts (ms since 1970 local) of the step's units from the one at or before `fromMs`.
class TLocalUnits {
 public:
  TLocalUnits(TTimeStep step, std::int64_t fromLocalMs) {
    const std::int64_t n = step.Count;
    switch (step.Unit) {
      case tuMillisecond:
        Length_ = n;
        break;
      case tuSecond:
        Length_ = n * 1000;
        break;
      case tuMinute:
        Length_ = n * 60000;
        break;
      case tuHour:
        Length_ = n * 3600000;
        break;
      case tuDay:
        Length_ = n * kMsPerDay;
        break;
      case tuWeek: {
        // Weeks start on Mondays; 1970-01-05 was one.
        Length_ = n * 7 * kMsPerDay;
        Origin_ = 4 * kMsPerDay;
        break;
      }
      default:
        break;
    }
    if (Length_ > 0) {
      Next_ = Origin_ + FloorDiv(fromLocalMs - Origin_, Length_) * Length_;
    } else {
      const std::int64_t day = FloorDiv(fromLocalMs, kMsPerDay);
      const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
      const std::int64_t months = step.Unit == tuMonth     ? n
                                  : step.Unit == tuQuarter ? 3 * n
                                                           : 12 * n;
      MonthsPerStep_ = months;
      const std::int64_t index = std::int64_t(int(ymd.year())) * 12 + (unsigned(ymd.month()) - 1);
      MonthIndex_ = FloorDiv(index, months) * months;
    }
  }

  std::int64_t Next() {
    if (Length_ > 0) {
      const std::int64_t at = Next_;
      Next_ += Length_;
      return at;
    }
    const int year = int(FloorDiv(MonthIndex_, 12));
    const auto month = unsigned(MonthIndex_ - std::int64_t(year) * 12 + 1);
    MonthIndex_ += MonthsPerStep_;
    return DaysFromCivil(year, month, 1) * kMsPerDay;
  }

 private:
  std::int64_t Length_ = 0;  // fixed-length units
  std::int64_t Origin_ = 0;
  std::int64_t Next_ = 0;
  std::int64_t MonthsPerStep_ = 0;  // calendar units
  std::int64_t MonthIndex_ = 0;     // year * 12 + month - 1
};

std::int64_t TextWidth(const std::string& text, const TTextWidth& width) {
  if (width) return width(text);
  std::int64_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return 7 * characters;
}

}  // namespace

double ParseIso8601(std::string_view text, const TTimeZone& zone) {
  const auto fail = [&]() -> double {
    throw EConvertError("'" + std::string(text) + "' is not a valid ISO 8601 date and time");
  };
  std::size_t pos = 0;
  const auto digits = [&](std::size_t count) -> std::optional<int> {
    if (text.size() - pos < count) return std::nullopt;
    int v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    pos += count;
    return v;
  };
  const auto accept = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  const auto year = digits(4);
  if (!year || !accept('-')) return fail();
  const auto month = digits(2);
  if (!month || !accept('-')) return fail();
  const auto day = digits(2);
  if (!day) return fail();
  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{unsigned(*month)},
                                         std::chrono::day{unsigned(*day)}};
  if (!date.ok()) return fail();
  std::int64_t seconds = 0;
  double fraction = 0.0;
  if (accept('T') || accept(' ')) {
    const auto hour = digits(2);
    if (!hour || !accept(':')) return fail();
    const auto minute = digits(2);
    if (!minute || *hour > 24 || *minute > 59) return fail();
    int second = 0;
    if (accept(':')) {
      const auto s = digits(2);
      if (!s || *s > 60) return fail();
      second = *s;
      if (accept('.') || accept(',')) {
        const std::size_t first = pos;
        double scale = 0.1;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          fraction += (text[pos++] - '0') * scale;
          scale /= 10;
        }
        if (pos == first) return fail();
      }
    }
    if (*hour == 24 && (*minute != 0 || second != 0 || fraction != 0.0)) return fail();
    seconds = std::int64_t(*hour) * 3600 + *minute * 60 + second;
  }
  const std::int64_t local =
      DaysFromCivil(*year, unsigned(*month), unsigned(*day)) * 86400 + seconds;
  std::int64_t utc = 0;
  if (pos == text.size()) {
    utc = zone.ToUtc(local);
  } else if (accept('Z')) {
    utc = local;
  } else if (text[pos] == '+' || text[pos] == '-') {
    const int sign = text[pos++] == '-' ? -1 : 1;
    const auto hours = digits(2);
    if (!hours || *hours > 23) return fail();
    int minutes = 0;
    if (pos < text.size()) {
      accept(':');
      const auto m = digits(2);
      if (!m || *m > 59) return fail();
      minutes = *m;
    }
    utc = local - sign * (std::int64_t(*hours) * 3600 + minutes * 60);
  } else {
    return fail();
  }
  if (pos != text.size()) return fail();
  return static_cast<double>(utc) + fraction;
}

std::string FormatTime(double seconds, TTimeUnit unit, const TTimeZone& zone) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds) return {};
  return Label(ToLocal(ToMs(seconds), zone), unit);
}

std::string FormatDateTime(double seconds, const TTimeZone& zone) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds) return {};
  const TLocal t = ToLocal(ToMs(seconds), zone);
  std::string text =
      Format("%04d-%02u-%02u %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  if (t.Millisecond != 0) text += Format(".%03d", t.Millisecond);
  return text;
}

TTimeTicks TimeTicks(double minimum, double maximum, std::int64_t pixels, const TTimeZone& zone,
                     const TTextWidth& width, std::int32_t gap) {
  TTimeTicks result;
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return result;
  if (minimum > maximum) std::swap(minimum, maximum);
  if (std::fabs(minimum) > kLimitSeconds || std::fabs(maximum) > kLimitSeconds) return result;
  std::int64_t lowMs = ToMs(minimum);
  std::int64_t highMs =
      static_cast<std::int64_t>(std::ceil(static_cast<long double>(maximum) * 1000.0L));
  if (lowMs >= highMs) {  // a constant: the local day around it
    const std::int64_t utcSecond = FloorDiv(lowMs, kMsPerSecond);
    const std::int64_t local = lowMs + std::int64_t(zone.OffsetAt(utcSecond)) * kMsPerSecond;
    const std::int64_t dayStart = FloorDiv(local, kMsPerDay) * kMsPerDay;
    lowMs = LocalToUtcMs(dayStart, zone);
    highMs = LocalToUtcMs(dayStart + kMsPerDay, zone);
  }
  const long double span = static_cast<long double>(highMs - lowMs);
  static const std::vector<TStepChoice> ladder = StepLadder();
  // Whether a local midnight, labelled with its day, may fall within the range.
  const bool spansMidnight =
      Label(ToLocal(lowMs, zone), tuDay) != Label(ToLocal(highMs, zone), tuDay) ||
      highMs - lowMs >= kMsPerDay;
  const TStepChoice* chosen = &ladder.back();
  for (const TStepChoice& choice : ladder) {
    std::int64_t labelWidth =
        std::max(TextWidth(Label(ToLocal(lowMs, zone), choice.Step.Unit), width),
                 TextWidth(Label(ToLocal(highMs, zone), choice.Step.Unit), width));
    if ((choice.Step.Unit == tuHour || choice.Step.Unit == tuMinute) && spansMidnight) {
      labelWidth = std::max(labelWidth, TextWidth(Label(ToLocal(lowMs, zone), tuDay), width));
    }
    const long double spacing = static_cast<long double>(pixels) * choice.LeastMs / span;
    if (spacing >= static_cast<long double>(labelWidth + gap)) {
      chosen = &choice;
      break;
    }
  }
  result.Step = chosen->Step;
  // A tick is a local unit start L whose instant lies in the range. At an instant t with
  // offset o the local time is t + o, so the units to try are those from lowMs + o to
  // highMs + o, for each offset the zone has about the range (two about a change of clocks).
  std::vector<std::int32_t> offsets;
  for (const std::int64_t t : {lowMs, highMs}) {
    const std::int64_t second = FloorDiv(t, kMsPerSecond);
    for (const std::int64_t nearby : {second - 86400, second, second + 86400}) {
      offsets.push_back(zone.OffsetAt(nearby));
    }
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  // Units of one hour and less occur twice in the hour clocks go back, and get a tick each
  // time; a unit skipped when clocks go forward maps onto the next one, which keeps one tick.
  const bool repeated = chosen->Step.Unit <= tuHour;
  // The labels that fit bound the units of one walk; the bound keeps it short on any input.
  const std::int64_t maxTicks = std::max<std::int64_t>(2, pixels) + 2;
  std::vector<std::int64_t> instants;
  for (const std::int32_t offset : offsets) {
    const std::int64_t shift = std::int64_t(offset) * kMsPerSecond;
    TLocalUnits units(chosen->Step, lowMs + shift);
    for (std::int64_t walked = 0; walked < 2 * maxTicks + 8; ++walked) {
      const std::int64_t local = units.Next();
      if (local > highMs + shift) break;
      const std::int64_t seconds = FloorDiv(local, kMsPerSecond);
      const std::int64_t ms = local - seconds * kMsPerSecond;
      instants.push_back(zone.ToUtc(seconds) * kMsPerSecond + ms);
      if (repeated) instants.push_back(zone.ToUtcLast(seconds) * kMsPerSecond + ms);
    }
  }
  std::sort(instants.begin(), instants.end());
  instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
  for (const std::int64_t utc : instants) {
    if (utc < lowMs || utc > highMs) continue;
    if (std::int64_t(result.Ticks.size()) >= maxTicks) break;
    result.Ticks.push_back(
        {static_cast<double>(utc) / 1000.0, TickLabel(ToLocal(utc, zone), chosen->Step.Unit)});
  }
  return result;
}

}  // namespace plume
