#pragma once
/// @file
/// Time zones for time axes: UTC, a fixed offset, or a zone of the system's tz database.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plume {

/// A time zone: the offset from UTC of local time at every instant. Immutable once made, and
/// shared by its copies, so one zone may be read from any number of threads at once. Nothing
/// here touches the process's TZ or calls localtime: a zone is read once from its TZif file
/// (the format of RFC 8536) under /usr/share/zoneinfo, with the file's rule for the years after
/// its last transition.
class TTimeZone {
 public:
  /// Coordinated Universal Time.
  TTimeZone();

  /// UTC; the same as the default zone.
  static TTimeZone Utc();

  /// A fixed offset east of UTC in seconds (-86399 .. 86399), named `name` or "+hh:mm".
  static TTimeZone FixedOffset(std::int32_t seconds, std::string name = {});

  /// The zone called `name`: "UTC" (also "Z", "GMT" and "" ), a fixed offset written "+hh:mm",
  /// "-hh:mm", "+hhmm" or "+hh", or a tz database name such as "Europe/Berlin". Raises
  /// EConvertError "Unknown time zone 'name'" for a name that is not one of these (names are
  /// letters, digits and "/_+-", with no "." part, so no path outside the database is read),
  /// and EConvertError "Time zone file 'name' is not valid" for a damaged file.
  static TTimeZone Locate(std::string_view name);

  /// The zone in the bytes of a TZif file, named `name`; raises EConvertError "Time zone file
  /// 'name' is not valid" when they are not one.
  static TTimeZone FromTzif(std::string_view name, const std::string& bytes);

  /// The name the zone was made with ("UTC", "+05:30", "Europe/Berlin").
  [[nodiscard]] const std::string& Name() const;

  /// Seconds to add to a UTC instant (seconds since 1970-01-01 00:00 UTC) for local time.
  [[nodiscard]] std::int32_t OffsetAt(std::int64_t utcSeconds) const;

  /// The UTC instant of a local time in seconds since 1970-01-01 00:00 local. A local time
  /// that a change to summer time skips is moved forward by the change (02:30 on the day
  /// clocks go from 02:00 to 03:00 is 03:30); one that occurs twice, when clocks go back, is
  /// taken at its first occurrence.
  [[nodiscard]] std::int64_t ToUtc(std::int64_t localSeconds) const;

  /// The UTC instant of the last occurrence of a local time: ToUtc except in the hour that
  /// clocks going back repeat, where it is the second occurrence.
  [[nodiscard]] std::int64_t ToUtcLast(std::int64_t localSeconds) const;

  struct TData;  ///< the transitions and rule of a zone (defined where zones are read)

 private:
  explicit TTimeZone(std::shared_ptr<const TData> data);
  std::shared_ptr<const TData> Data_;
};

}  // namespace plume
