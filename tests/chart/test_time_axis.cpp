// Time axes: ISO 8601 text, time zones from the tz database, and ticks on calendar units with
// their labels, from a second to three centuries, across month ends, leap years and changes
// of clocks.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart/TimeAxis.h"
#include "chart/TimeZone.h"
#include "platform/base/SysUtils.h"

using plume::ParseIso8601;
using plume::TTimeZone;

namespace {

using Captions = std::vector<std::string>;

// 2026-12-26 00:00:00 UTC.
constexpr double kBoxingDay = 1798243200;

// Text without an offset counts as UTC here. An offset is subtracted to reach UTC, so 14:30+01:00
// is 13:30 UTC, 3600 seconds less, and 14:30-0530 is 20:00 UTC, 19800 seconds more.
TEST(Iso8601, ReadsDatesAndTimesAsSecondsSince1970) {
  struct Row {
    const char* text;
    double seconds;
  };
  // 52205 is 14:30:05 in seconds: 14 * 3600 + 30 * 60 + 5.
  const Row rows[] = {
      {"1970-01-01", 0},
      {"2026-12-26", kBoxingDay},
      {"2026-12-26T14:30:05Z", kBoxingDay + 52205},
      {"2026-12-26 14:30:05.250", kBoxingDay + 52205.25},
      {"2026-12-26T14:30:05,5Z", kBoxingDay + 52205.5},
      {"2026-12-26T14:30", kBoxingDay + 52200},
      {"2026-12-26T14:30+01:00", kBoxingDay + 52200 - 3600},
      {"2026-12-26T14:30-0530", kBoxingDay + 52200 + 19800},
      {"2026-12-26T14:30+01", kBoxingDay + 52200 - 3600},
      {"2026-12-26T24:00", kBoxingDay + 86400},
      {"2016-12-31T23:59:60Z", 1483228800},  // a leap second is the next second
      {"2024-02-29", 1709164800},
      {"1969-12-31T23:59:59", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Exact comparison of doubles works because the fractions in the table, .25 and .5, have exact
    // binary forms. A row ending in .1 could need a tolerance.
    EXPECT_EQ(ParseIso8601(row.text), row.seconds);
  }
  EXPECT_EQ(plume::SecondsSinceEpoch(
                std::chrono::sys_days{std::chrono::year{2026} / std::chrono::December / 26}),
            kBoxingDay);
  using namespace std::chrono_literals;
  // The sum is a time point in milliseconds, so this checks that the fraction survives the
  // conversion to seconds.
  EXPECT_EQ(plume::SecondsSinceEpoch(std::chrono::sys_days{} + 1500ms), 1.5);
}

TEST(Iso8601, RejectsWhatIsNoDateAndTime) {
  // Several texts sit just past a form that the test above accepts: 24:01 against 24:00, 29
  // February in a common year against 2024, and a one-digit offset hour against +01. The one with
  // a trailing space shows that the whole text must be used up.
  for (const char* text :
       {"", "2026", "26.12.2026", "2026-12-26T14", "2026-12-26T14:3",
        "2026-12-26T14:30:", "2026-02-29", "2026-13-01", "2026-12-32", "2026-12-26T24:01",
        "2026-12-26T25:00", "2026-12-26T14:60", "2026-12-26T14:30 ", "2026-12-26T14:30+1",
        "2026-12-26T14:30+24:00", "2026-12-26T14:30:05.", "+2026-12-26"}) {
    SCOPED_TRACE(text);
    // EXPECT_THROW would check the type alone; the catch is needed to compare the message as well.
    // ADD_FAILURE is not fatal, so the remaining texts still run after one is wrongly accepted.
    try {
      (void)ParseIso8601(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid ISO 8601 date and time");
    }
  }
}

// Offsets are seconds east of UTC, so New York's are negative: -14400 is four hours behind.
TEST(TimeZone, GivesTheOffsetOfEveryInstant) {
  const TTimeZone berlin = TTimeZone::Locate("Europe/Berlin");
  const TTimeZone newYork = TTimeZone::Locate("America/New_York");
  const TTimeZone sydney = TTimeZone::Locate("Australia/Sydney");
  struct Row {
    const char* label;
    // A temporary bound to this reference lives as long as the table, because the rows are
    // brace-initialised aggregates. With a constructor taking the zone by reference, the
    // fixed-offset rows would dangle before the loop reads them.
    const TTimeZone& zone;
    const char* instant;
    std::int32_t offset;
  };
  // The two rows around 29 March are one second apart and pin the change to its exact instant:
  // 01:00:00Z already has the new offset. Sydney in January 2101 needs a rule whose summer time
  // starts late in one year and ends early in the next.
  const Row rows[] = {
      {"Berlin in winter", berlin, "2026-01-15T12:00Z", 3600},
      {"Berlin in summer", berlin, "2026-07-15T12:00Z", 7200},
      {"Berlin just before summer time", berlin, "2026-03-29T00:59:59Z", 3600},
      {"Berlin at the change", berlin, "2026-03-29T01:00Z", 7200},
      {"Berlin's local mean time before 1893", berlin, "1850-01-01T00:00Z", 3208},
      {"Berlin after the table, by its rule", berlin, "2100-07-01T00:00Z", 7200},
      {"Berlin in winter after the table", berlin, "2100-01-01T00:00Z", 3600},
      {"New York in summer", newYork, "2026-07-01T00:00Z", -14400},
      {"New York in winter", newYork, "2026-12-01T00:00Z", -18000},
      {"Sydney's summer spans the new year", sydney, "2101-01-01T00:00Z", 39600},
      {"Sydney's winter", sydney, "2101-07-01T00:00Z", 36000},
      {"a fixed offset", TTimeZone::Locate("+05:30"), "2026-07-01T00:00Z", 19800},
      {"a fixed offset, short", TTimeZone::Locate("-0800"), "2026-07-01T00:00Z", -28800},
      {"UTC", TTimeZone::Locate("UTC"), "2026-07-01T00:00Z", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.zone.OffsetAt(std::int64_t(ParseIso8601(row.instant))), row.offset);
  }
  EXPECT_EQ(berlin.Name(), "Europe/Berlin");
  // The sign belongs to the whole offset: 9000 seconds are 2 hours 30 minutes. Rounding -9000 /
  // 3600 down to -3 would give the wrong hour.
  EXPECT_EQ(TTimeZone::FixedOffset(-9000).Name(), "-02:30");
}

// ToUtc and ToUtcLast differ only where a local time occurs twice: the first gives the earlier
// instant, the second the later.
TEST(TimeZone, MapsSkippedAndRepeatedLocalTimes) {
  const TTimeZone berlin = TTimeZone::Locate("Europe/Berlin");
  // Both lambdas do the same conversion; the names tell how the result is meant. Without an
  // offset, the wall-clock time is counted as if it were UTC, which is the form ToUtc takes.
  const auto local = [](const char* text) { return std::int64_t(ParseIso8601(text)); };
  const auto utc = [](const char* text) { return std::int64_t(ParseIso8601(text)); };
  // 02:30 does not exist on 29 March 2026: it is taken as 03:30 summer time.
  EXPECT_EQ(berlin.ToUtc(local("2026-03-29T02:30")), utc("2026-03-29T01:30Z"));
  // A skipped time has one answer, so both calls agree. It is read with the offset from before the
  // change: 02:30 less one hour is 01:30Z, which clocks in Berlin show as 03:30.
  EXPECT_EQ(berlin.ToUtcLast(local("2026-03-29T02:30")), utc("2026-03-29T01:30Z"));
  // 02:30 occurs twice on 25 October 2026.
  EXPECT_EQ(berlin.ToUtc(local("2026-10-25T02:30")), utc("2026-10-25T00:30Z"));
  // The first 02:30 is summer time, less two hours: 00:30Z. The second is winter time, less one
  // hour: 01:30Z.
  EXPECT_EQ(berlin.ToUtcLast(local("2026-10-25T02:30")), utc("2026-10-25T01:30Z"));
  EXPECT_EQ(berlin.ToUtc(local("2026-07-01T12:00")), utc("2026-07-01T10:00Z"));
  // Text without an offset is local time of the zone it is read in.
  EXPECT_EQ(ParseIso8601("2026-07-01T12:00", berlin), utc("2026-07-01T10:00Z"));
}

// A name must match a zone as written: a directory such as Europe, a dot step, a doubled slash or
// a trailing newline is refused with the same message as an unknown city.
TEST(TimeZone, RejectsUnknownNamesAndDamagedFiles) {
  for (const char* name : {"Nowhere/City", "../../etc/passwd", "/etc/localtime", "Europe",
                           "Europe/./Berlin", "Europe//Berlin", "+25:00", "Europe/Berlin\n"}) {
    SCOPED_TRACE(name);
    try {
      (void)TTimeZone::Locate(name);
      ADD_FAILURE() << "located";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "Unknown time zone '" + std::string(name) + "'");
    }
  }
  // The damaged copies are made from the system's own zone file, so this part needs the tz
  // database installed at this path.
  std::ifstream file("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // This must stop the test if the file could not be read: with no bytes, size() - 1 below would
  // wrap to a huge number.
  ASSERT_GT(bytes.size(), 100u);
  // The undamaged bytes must load first; otherwise the refusals below would prove nothing about
  // the damage.
  EXPECT_EQ(TTimeZone::FromTzif("copy", bytes).OffsetAt(1782864000), 7200);  // July 2026
  // Cut anywhere, or with a broken rule, the file is refused, never read past its end.
  for (const std::size_t size :
       {std::size_t(0), std::size_t(4), std::size_t(44), std::size_t(1000), bytes.size() - 1}) {
    // Four bytes hold only the format's magic and 44 only its first header. The last size drops a
    // single byte, the newline that closes the footer.
    SCOPED_TRACE(size);
    EXPECT_THROW((void)TTimeZone::FromTzif("cut", bytes.substr(0, size)), EConvertError);
  }
  std::string badRule = bytes;
  // The rule for later years stands in the footer, hence the search from the end. The replacement
  // has the same length, so only the month, 13, is wrong and not the layout.
  badRule.replace(badRule.rfind("M10.5.0"), 7, "M13.5.0");
  EXPECT_THROW((void)TTimeZone::FromTzif("rule", badRule), EConvertError);
}

struct TicksRow {
  const char* label;
  const char* minimum;
  const char* maximum;
  // The length of the axis decides the step together with the span. Eight days on 300 pixels leave
  // 37.5 pixels a day, too few for "27 Feb" at about 7 pixels a character, so that row expects
  // two-day steps.
  std::int64_t pixels;
  const char* zone;
  plume::TTimeUnit unit;
  std::int32_t count;
  Captions captions;
};

TEST(TimeTicks, FallOnCalendarUnitsChosenForTheSpan) {
  using namespace plume;
  // Ticks fall on round local times, not at the ends of the range. In Kolkata the range starts at
  // 05:30 local time, so the first tick is 06:00. Day steps run on through a month's end: 29 Feb
  // is followed by 2 Mar. When clocks go forward, 01:45 and 03:00 are still only 15 minutes apart.
  const TicksRow rows[] = {
      {"a second",
       "2026-12-26T14:30:05Z",
       "2026-12-26T14:30:06Z",
       400,
       "UTC",
       tuMillisecond,
       500,
       {"14:30:05.000", "14:30:05.500", "14:30:06.000"}},
      {"a minute",
       "2026-12-26T14:30:00Z",
       "2026-12-26T14:31:00Z",
       600,
       "UTC",
       tuSecond,
       10,
       {"14:30:00", "14:30:10", "14:30:20", "14:30:30", "14:30:40", "14:30:50", "14:31:00"}},
      {"an hour",
       "2026-12-26T14:05Z",
       "2026-12-26T15:05Z",
       600,
       "UTC",
       tuMinute,
       5,
       {"14:05", "14:10", "14:15", "14:20", "14:25", "14:30", "14:35", "14:40", "14:45", "14:50",
        "14:55", "15:00", "15:05"}},
      {"a day, its midnights labelled with their days",
       "2026-12-26T00:00Z",
       "2026-12-27T00:00Z",
       600,
       "UTC",
       tuHour,
       3,
       {"26 Dec", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00", "21:00", "27 Dec"}},
      {"a fortnight across the year's end",
       "2026-12-20Z",
       "2027-01-03Z",
       900,
       "UTC",
       tuDay,
       1,
       {"20 Dec", "21 Dec", "22 Dec", "23 Dec", "24 Dec", "25 Dec", "26 Dec", "27 Dec", "28 Dec",
        "29 Dec", "30 Dec", "31 Dec", "1 Jan", "2 Jan", "3 Jan"}},
      {"a leap February",
       "2024-02-24Z",
       "2024-03-03Z",
       300,
       "UTC",
       tuDay,
       2,
       {"25 Feb", "27 Feb", "29 Feb", "2 Mar"}},
      {"weeks start on Mondays",
       "2026-11-01Z",
       "2026-12-31Z",
       600,
       "UTC",
       tuWeek,
       1,
       {"2 Nov", "9 Nov", "16 Nov", "23 Nov", "30 Nov", "7 Dec", "14 Dec", "21 Dec", "28 Dec"}},
      {"a year",
       "2026-01-01Z",
       "2026-12-31Z",
       600,
       "UTC",
       tuMonth,
       2,
       {"Jan 2026", "Mar 2026", "May 2026", "Jul 2026", "Sep 2026", "Nov 2026"}},
      {"two years",
       "2025-01-01Z",
       "2026-12-31Z",
       600,
       "UTC",
       tuQuarter,
       1,
       {"Q1 2025", "Q2 2025", "Q3 2025", "Q4 2025", "Q1 2026", "Q2 2026", "Q3 2026", "Q4 2026"}},
      {"a decade",
       "2016-06-01Z",
       "2026-06-01Z",
       600,
       "UTC",
       tuYear,
       1,
       {"2017", "2018", "2019", "2020", "2021", "2022", "2023", "2024", "2025", "2026"}},
      {"three centuries",
       "1900-01-01Z",
       "2200-01-01Z",
       400,
       "UTC",
       tuYear,
       50,
       {"1900", "1950", "2000", "2050", "2100", "2150", "2200"}},
      {"before 1970",
       "1950-03-01Z",
       "1950-03-03Z",
       600,
       "UTC",
       tuHour,
       6,
       {"1 Mar", "06:00", "12:00", "18:00", "2 Mar", "06:00", "12:00", "18:00", "3 Mar"}},
      {"local days",
       "2026-12-25T23:00Z",
       "2026-12-28T23:00Z",
       180,
       "Europe/Berlin",
       tuDay,
       1,
       {"26 Dec", "27 Dec", "28 Dec", "29 Dec"}},
      {"clocks go forward: no 02:00",
       "2026-03-29T00:00Z",
       "2026-03-29T03:00Z",
       600,
       "Europe/Berlin",
       tuMinute,
       15,
       {"01:00", "01:15", "01:30", "01:45", "03:00", "03:15", "03:30", "03:45", "04:00", "04:15",
        "04:30", "04:45", "05:00"}},
      {"clocks go back: 02:00 twice",
       "2026-10-25T00:00Z",
       "2026-10-25T02:00Z",
       600,
       "Europe/Berlin",
       tuMinute,
       10,
       {"02:00", "02:10", "02:20", "02:30", "02:40", "02:50", "02:00", "02:10", "02:20", "02:30",
        "02:40", "02:50", "03:00"}},
      {"half-hour offset",
       "2026-12-26T00:00Z",
       "2026-12-26T12:00Z",
       600,
       "Asia/Kolkata",
       tuHour,
       1,
       {"06:00", "07:00", "08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
        "16:00", "17:00"}},
  };
  for (const TicksRow& row : rows) {
    SCOPED_TRACE(row.label);
    const TTimeZone zone = TTimeZone::Locate(row.zone);
    const auto t =
        TimeTicks(ParseIso8601(row.minimum), ParseIso8601(row.maximum), row.pixels, zone);
    EXPECT_EQ(t.Step.Unit, row.unit);
    EXPECT_EQ(t.Step.Count, row.count);
    Captions captions;
    for (std::size_t i = 0; i < t.Ticks.size(); ++i) {
      captions.push_back(t.Ticks[i].Caption);
      // A caption must be what the tick's own instant formats to, either in the step's unit or, as
      // at the midnights of an hourly axis, as a day. This catches a right list of captions on
      // wrong instants.
      const std::string day = FormatTime(t.Ticks[i].Value, tuDay, zone);
      const std::string unit = FormatTime(t.Ticks[i].Value, t.Step.Unit, zone);
      EXPECT_TRUE(t.Ticks[i].Caption == unit || t.Ticks[i].Caption == day) << t.Ticks[i].Caption;
      if (i > 0) {
        // When clocks go back, captions repeat, so only the instants can show that the second
        // 02:00 comes after the first.
        EXPECT_LT(t.Ticks[i - 1].Value, t.Ticks[i].Value);
      }
    }
    EXPECT_EQ(captions, row.captions);
  }
}

TEST(TimeTicks, LabelsFitTheirSpacing) {
  // Wide labels (20 pixels a character) take a longer step than the estimate's 7.
  const plume::TTextWidth wide = [](const std::string& text) {
    return std::int64_t(text.size()) * 20;
  };
  const double from = ParseIso8601("2026-01-01Z");
  const double to = ParseIso8601("2026-12-31Z");
  const auto t = plume::TimeTicks(from, to, 600, {}, wide);
  // With the estimated width, the same span on 600 pixels takes two-month steps, as in the row "a
  // year" above.
  EXPECT_EQ(t.Step.Unit, plume::tuQuarter);
  for (std::size_t i = 1; i < t.Ticks.size(); ++i) {
    const double pixels = (t.Ticks[i].Value - t.Ticks[i - 1].Value) / (to - from) * 600;
    // The bound is eight characters plus a gap of 10 pixels, 170 in all. One quarter is too short:
    // 1 January to 1 April is 90 of 364 days, about 148 pixels. Two quarters, 181 days, give about
    // 298.
    EXPECT_GE(pixels, 8 * 20 + 10);
  }
}

TEST(TimeTicks, ConstantAndOutOfRangeInput) {
  // One instant: the day around it.
  const auto day = plume::TimeTicks(kBoxingDay + 3600, kBoxingDay + 3600, 600);
  ASSERT_FALSE(day.Ticks.empty());
  // The instant is 01:00, and the ticks run from that day's midnight to the next, not twelve hours
  // to either side.
  EXPECT_EQ(day.Ticks.front().Value, kBoxingDay);
  EXPECT_EQ(day.Ticks.back().Value, kBoxingDay + 86400);
  // Nothing to place, and no long walk, for absurd or non-finite ranges.
  EXPECT_TRUE(plume::TimeTicks(0, 1e300, 600).Ticks.empty());
  EXPECT_TRUE(plume::TimeTicks(0, std::numeric_limits<double>::quiet_NaN(), 600).Ticks.empty());
  // 1e11 seconds are over 3000 years; even on a very wide axis there may be no more ticks than
  // pixels.
  EXPECT_LE(plume::TimeTicks(0, 1e11, 32767).Ticks.size(), 32767u);
  EXPECT_EQ(plume::FormatTime(std::numeric_limits<double>::infinity(), plume::tuYear), "");
  // This is 719162 whole days before 1970, so the calendar arithmetic must also hold for large
  // negative day numbers.
  EXPECT_EQ(plume::FormatTime(-62135596800, plume::tuDay), "1 Jan");  // 0001-01-01
}

}  // namespace
