#pragma once
/// @file
/// Date and time axes: instants as seconds since 1970-01-01 00:00 UTC, read from std::chrono or
/// ISO 8601 text, and ticks on calendar units with labels in a time zone.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/AxisTicks.h"
#include "chart/TimeZone.h"

namespace plume {

/// An instant as a time axis takes it: seconds since 1970-01-01 00:00 UTC, leap seconds not
/// counted (the Unix time scale), fractions of a second as decimals.
template <class Duration>
[[nodiscard]] double SecondsSinceEpoch(std::chrono::sys_time<Duration> instant) {
  return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

/// Reads an ISO 8601 date, or date and time: "2026-12-26", "2026-12-26T14:30",
/// "2026-12-26 14:30:05.250" (a space may stand for the "T", a comma for the decimal point),
/// with "Z" or an offset "+01:00", "+0100", "+01" for UTC or local time at that offset; without
/// one the time is local time in `zone` (UTC by default, see TTimeZone::ToUtc for the hours a
/// change of clocks skips or repeats). "24:00" is the end of the day; a leap second ":60" is
/// the next second. Raises EConvertError "'text' is not a valid ISO 8601 date and time" for
/// anything else, a date that does not exist (2026-02-29) included. Years 0000 .. 9999.
[[nodiscard]] double ParseIso8601(std::string_view text, const TTimeZone& zone = {});

/// Calendar units of time axis ticks, shortest first.
enum TTimeUnit : std::uint8_t {
  tuMillisecond = 0,
  tuSecond = 1,
  tuMinute = 2,
  tuHour = 3,
  tuDay = 4,
  tuWeek = 5,
  tuMonth = 6,
  tuQuarter = 7,
  tuYear = 8,
};

/// The distance between two ticks: Count units.
struct TTimeStep {
  TTimeUnit Unit = tuSecond;  ///< the calendar unit
  std::int32_t Count = 0;     ///< 0 when there are no ticks
};

/// A tick of a time axis.
struct TTimeTick {
  double Value = 0.0;   ///< the instant, seconds since 1970-01-01 00:00 UTC
  std::string Caption;  ///< its label in the axis's time zone
};

/// The ticks a time axis chose.
struct TTimeTicks {
  TTimeStep Step;                ///< the distance between two ticks
  std::vector<TTimeTick> Ticks;  ///< ascending instants within the range
};

/// The label of an instant for a unit, in local time of `zone`: years "2026", quarters
/// "Q1 2026", months "Mar 2026", weeks and days "26 Dec", hours and minutes "14:30", seconds
/// "14:30:05", milliseconds "14:30:05.250". English month names, whatever the locale.
[[nodiscard]] std::string FormatTime(double seconds, TTimeUnit unit, const TTimeZone& zone = {});

/// An instant as "2026-12-26 14:30:05" in local time of `zone` (".250" added when it has
/// milliseconds); "" for instants beyond some 30000 years from 1970 or not finite.
[[nodiscard]] std::string FormatDateTime(double seconds, const TTimeZone& zone = {});

/// Ticks for the instants from `minimum` to `maximum` on an axis of `pixels` pixels. The step
/// is the shortest of 1, 2, 5, 10, 20, 50, 100, 200 and 500 milliseconds; 1, 2, 5, 10, 15 and 30
/// seconds and minutes; 1, 2, 3, 6 and 12 hours; 1 and 2 days; 1 and 2 weeks; 1 and 2 months;
/// quarters and half years; 1, 2, 5, 10, 20, 25, 50 ... years, whose labels fit beside each
/// other with `gap` pixels between them (label widths from `width`, or 7 pixels a character
/// without it). Ticks fall on whole units of local time: midnight for days, Mondays for weeks,
/// the first of the month, January 1 for years, and on multiples of the count within the next
/// larger unit (days and weeks counted from 1970, years from year 0). Hour and minute ticks at
/// local midnight are labelled with the day ("27 Dec"). A constant range is the local
/// day around it. Ends beyond some 30000 years from 1970 or not finite give no ticks.
[[nodiscard]] TTimeTicks TimeTicks(double minimum, double maximum, std::int64_t pixels,
                                   const TTimeZone& zone = {}, const TTextWidth& width = {},
                                   std::int32_t gap = 10);

}  // namespace plume
