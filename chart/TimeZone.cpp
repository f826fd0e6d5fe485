// Time zones read from TZif files, with the POSIX TZ rule of a file's footer for the years
// after its transitions (RFC 8536, section 3.3).

#include "chart/TimeZone.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"

namespace plume {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// A day of the year on which summer time starts or ends, and the local time of the change.
struct TRuleDate {
  enum class Form : std::uint8_t { Julian1, Julian0, MonthWeekDay } Kind = Form::MonthWeekDay;
  int Day = 0;    // Julian1: 1..365 without Feb 29; Julian0: 0..365; weekday 0 (Sunday)..6
  int Month = 0;  // MonthWeekDay: 1..12
  int Week = 0;   // MonthWeekDay: 1..5, 5 the last
  std::int64_t Time = 7200;  // seconds after local midnight, -167 h .. 167 h
};

// A POSIX TZ rule: a standard offset and, optionally, a summer offset with its two dates.
struct TPosixRule {
  std::int32_t StandardOffset = 0;  // east of UTC, in seconds
  bool HasSummer = false;
  std::int32_t SummerOffset = 0;
  TRuleDate Start;
  TRuleDate End;
};

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
      .time_since_epoch()
      .count();
}

bool IsLeapYear(int year) {
  return std::chrono::year{year}.is_leap();
}

// The local instant (seconds since 1970-01-01 local) of a rule date in a year.
std::int64_t RuleInstant(const TRuleDate& r, int year) {
  std::int64_t day = 0;
  switch (r.Kind) {
    case TRuleDate::Form::Julian1: {
      day = DaysFromCivil(year, 1, 1) + r.Day - 1;
      if (IsLeapYear(year) && r.Day >= 60) ++day;  // Feb 29 is not counted
      break;
    }
    case TRuleDate::Form::Julian0:
      day = DaysFromCivil(year, 1, 1) + r.Day;
      break;
    case TRuleDate::Form::MonthWeekDay: {
      const std::int64_t first = DaysFromCivil(year, unsigned(r.Month), 1);
      // 1970-01-01 was a Thursday (weekday 4).
      const int firstWeekday = int(((first % 7) + 7 + 4) % 7);
      day = first + (r.Day - firstWeekday + 7) % 7 + std::int64_t(r.Week - 1) * 7;
      const std::int64_t next = r.Month == 12 ? DaysFromCivil(year + 1, 1, 1)
                                              : DaysFromCivil(year, unsigned(r.Month) + 1, 1);
      while (day >= next) day -= 7;  // week 5 is the last such weekday of the month
      break;
    }
  }
  return day * kSecondsPerDay + r.Time;
}

int YearOf(std::int64_t seconds) {
  using namespace std::chrono;
  const auto days = sys_days{
      std::chrono::days{seconds >= 0 ? seconds / kSecondsPerDay
                                     : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay)}};
  return int(year_month_day{days}.year());
}

std::int32_t RuleOffsetAt(const TPosixRule& rule, std::int64_t utc) {
  if (!rule.HasSummer) return rule.StandardOffset;
  const int year = YearOf(utc + rule.StandardOffset);
  // The start is given in standard time, the end in summer time.
  const std::int64_t start = RuleInstant(rule.Start, year) - rule.StandardOffset;
  const std::int64_t end = RuleInstant(rule.End, year) - rule.SummerOffset;
  const bool summer = start <= end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
  return summer ? rule.SummerOffset : rule.StandardOffset;
}

// Reads the parts of a POSIX TZ string ("CET-1CEST,M3.5.0,M10.5.0/3").
class TPosixParser {
 public:
  explicit TPosixParser(std::string_view text) : Text_(text) {}

  std::optional<TPosixRule> Parse() {
    TPosixRule rule;
    if (!Name()) return std::nullopt;
    const auto standard = Offset();
    if (!standard) return std::nullopt;
    rule.StandardOffset = std::int32_t(-*standard);  // POSIX counts west of UTC
    if (AtEnd()) return rule;
    if (!Name()) return std::nullopt;
    rule.HasSummer = true;
    rule.SummerOffset = rule.StandardOffset + 3600;
    if (!AtEnd() && Peek() != ',') {
      const auto summer = Offset();
      if (!summer) return std::nullopt;
      rule.SummerOffset = std::int32_t(-*summer);
    }
    if (AtEnd()) {  // no dates: the rule POSIX leaves to the system, the US one since 2007
      rule.Start = {TRuleDate::Form::MonthWeekDay, 0, 3, 2, 7200};
      rule.End = {TRuleDate::Form::MonthWeekDay, 0, 11, 1, 7200};
      return rule;
    }
    if (!Accept(',') || !Date(rule.Start) || !Accept(',') || !Date(rule.End) || !AtEnd()) {
      return std::nullopt;
    }
    return rule;
  }

 private:
  bool AtEnd() const { return Pos_ >= Text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : Text_[Pos_]; }
  bool Accept(char c) {
    if (Peek() != c) return false;
    ++Pos_;
    return true;
  }
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool Name() {
    const std::size_t begin = Pos_;
    if (Accept('<')) {
      while (!AtEnd() && Peek() != '>') ++Pos_;
      return Accept('>') && Pos_ - begin >= 5;
    }
    while (IsAlpha(Peek())) ++Pos_;
    return Pos_ - begin >= 3;
  }

  std::optional<std::int64_t> Number(int maxDigits) {
    std::int64_t n = 0;
    int digits = 0;
    while (IsDigit(Peek()) && digits < maxDigits) {
      n = n * 10 + (Text_[Pos_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return n;
  }

  // [+-]hh[:mm[:ss]] in seconds; hours up to 167 for rule times.
  std::optional<std::int64_t> Offset() {
    std::int64_t sign = 1;
    if (Accept('-')) {
      sign = -1;
    } else {
      Accept('+');
    }
    const auto hours = Number(3);
    if (!hours || *hours > 167) return std::nullopt;
    std::int64_t seconds = *hours * 3600;
    if (Accept(':')) {
      const auto minutes = Number(2);
      if (!minutes || *minutes > 59) return std::nullopt;
      seconds += *minutes * 60;
      if (Accept(':')) {
        const auto secs = Number(2);
        if (!secs || *secs > 59) return std::nullopt;
        seconds += *secs;
      }
    }
    return sign * seconds;
  }

  bool Date(TRuleDate& date) {
    if (Accept('M')) {
      const auto month = Number(2);
      if (!month || *month < 1 || *month > 12 || !Accept('.')) return false;
      const auto week = Number(1);
      if (!week || *week < 1 || *week > 5 || !Accept('.')) return false;
      const auto day = Number(1);
      if (!day || *day > 6) return false;
      date = {TRuleDate::Form::MonthWeekDay, int(*day), int(*month), int(*week), 7200};
    } else if (Accept('J')) {
      const auto day = Number(3);
      if (!day || *day < 1 || *day > 365) return false;
      date = {TRuleDate::Form::Julian1, int(*day), 0, 0, 7200};
    } else {
      const auto day = Number(3);
      if (!day || *day > 365) return false;
      date = {TRuleDate::Form::Julian0, int(*day), 0, 0, 7200};
    }
    if (Accept('/')) {
      const auto time = Offset();
      if (!time) return false;
      date.Time = *time;
    }
    return true;
  }

  std::string_view Text_;
  std::size_t Pos_ = 0;
};

}  // namespace

struct TTimeZone::TData {
  std::string Name;
  std::vector<std::int64_t> Transitions;  // UTC instants, ascending
  std::vector<std::int32_t> OffsetAfter;  // offset from each transition on
  std::int32_t InitialOffset = 0;         // before the first transition
  std::optional<TPosixRule> Rule;         // after the last transition
};

namespace {

// Big-endian reader over the bytes of a TZif file; any read past the end marks it bad.
class TBytes {
 public:
  explicit TBytes(const std::string& bytes) : Bytes_(bytes) {}
  bool Good() const { return Good_; }
  std::size_t Pos() const { return Pos_; }
  void Skip(std::size_t n) {
    if (n > Bytes_.size() - Pos_) {
      Good_ = false;
      Pos_ = Bytes_.size();
    } else {
      Pos_ += n;
    }
  }
  std::uint64_t Unsigned(int bytes) {
    if (std::size_t(bytes) > Bytes_.size() - Pos_) {
      Good_ = false;
      Pos_ = Bytes_.size();
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(Bytes_[Pos_++]);
    return v;
  }
  std::int64_t Signed(int bytes) {
    const std::uint64_t v = Unsigned(bytes);
    if (bytes == 8) return static_cast<std::int64_t>(v);
    const std::uint64_t sign = std::uint64_t(1) << (bytes * 8 - 1);
    return static_cast<std::int64_t>(v ^ sign) - static_cast<std::int64_t>(sign);
  }
  std::string_view Rest() const { return std::string_view(Bytes_).substr(Pos_); }

 private:
  const std::string& Bytes_;
  std::size_t Pos_ = 0;
  bool Good_ = true;
};

struct THeader {
  char Version = 0;
  std::uint64_t UtCount = 0, StdCount = 0, LeapCount = 0, TimeCount = 0, TypeCount = 0,
                CharCount = 0;
};

std::optional<THeader> ReadHeader(TBytes& in) {
  if (in.Rest().substr(0, 4) != "TZif") return std::nullopt;
  in.Skip(4);
  THeader h;
  h.Version = static_cast<char>(in.Unsigned(1));
  in.Skip(15);
  h.UtCount = in.Unsigned(4);
  h.StdCount = in.Unsigned(4);
  h.LeapCount = in.Unsigned(4);
  h.TimeCount = in.Unsigned(4);
  h.TypeCount = in.Unsigned(4);
  h.CharCount = in.Unsigned(4);
  // RFC 8536: at least one type, and each count within what a file can hold.
  if (!in.Good() || h.TypeCount == 0 || h.TypeCount > 256 || h.TimeCount > 100000 ||
      h.LeapCount > 100000 || h.CharCount > 100000 || h.UtCount > 256 || h.StdCount > 256) {
    return std::nullopt;
  }
  return h;
}

std::size_t DataSize(const THeader& h, int timeBytes) {
  return h.TimeCount * std::size_t(timeBytes) + h.TimeCount + h.TypeCount * 6 + h.CharCount +
         h.LeapCount * std::size_t(timeBytes + 4) + h.StdCount + h.UtCount;
}

bool ReadData(TBytes& in, const THeader& h, int timeBytes, TTimeZone::TData& zone) {
  std::vector<std::int64_t> times(h.TimeCount);
  for (auto& t : times) t = in.Signed(timeBytes);
  std::vector<std::uint8_t> indices(h.TimeCount);
  for (auto& i : indices) i = static_cast<std::uint8_t>(in.Unsigned(1));
  std::vector<std::int32_t> offsets(h.TypeCount);
  for (auto& o : offsets) {
    o = static_cast<std::int32_t>(in.Signed(4));
    in.Skip(2);                                   // isdst, abbreviation index
    if (o <= -89999 || o >= 93600) return false;  // beyond -24:59:59 .. 25:59:59
  }
  in.Skip(h.CharCount + h.LeapCount * std::size_t(timeBytes + 4) + h.StdCount + h.UtCount);
  if (!in.Good()) return false;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (indices[i] >= offsets.size() || (i > 0 && times[i] <= times[i - 1])) return false;
  }
  zone.Transitions = std::move(times);
  zone.OffsetAfter.clear();
  for (std::uint8_t i : indices) zone.OffsetAfter.push_back(offsets[i]);
  zone.InitialOffset = offsets[0];
  return true;
}

bool ParseTzif(const std::string& bytes, TTimeZone::TData& zone) {
  TBytes in(bytes);
  const auto first = ReadHeader(in);
  if (!first) return false;
  if (first->Version == '\0') return ReadData(in, *first, 4, zone);
  // Version 2 and later repeat the data with 64-bit times, then give the rule for the future.
  in.Skip(DataSize(*first, 4));
  const auto second = ReadHeader(in);
  if (!second || !ReadData(in, *second, 8, zone)) return false;
  const std::string_view footer = in.Rest();
  if (footer.size() < 2 || footer[0] != '\n') return false;
  const std::size_t end = footer.find('\n', 1);
  if (end == std::string_view::npos) return false;
  const std::string_view rule = footer.substr(1, end - 1);
  if (!rule.empty()) {
    zone.Rule = TPosixParser(rule).Parse();
    if (!zone.Rule) return false;
  }
  return true;
}

bool IsDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') {
    return false;
  }
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '_' || c == '+' || c == '-';
    if (!ok) return false;  // in particular no '.', so neither "." nor ".." is a part
  }
  return name.find("//") == std::string_view::npos;
}

// "+hh:mm", "-hh:mm", "+hhmm", "+hh" in seconds east of UTC.
std::optional<std::int32_t> ParseFixedOffset(std::string_view text) {
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  std::string digits;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ':' && i == 3) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits.push_back(text[i]);
  }
  if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
  if (text.size() == 4 || (text.find(':') != std::string_view::npos && text.size() != 6)) {
    return std::nullopt;
  }
  const int hours = std::stoi(digits.substr(0, 2));
  const int minutes = digits.size() == 4 ? std::stoi(digits.substr(2)) : 0;
  if (hours > 23 || minutes > 59) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60);
}

// The name in single quotes, for messages. Built by appending: GCC 12 at -O3 takes the
// operator+ chain for an overlapping copy (-Wrestrict).
std::string Quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text.push_back('\'');
  text.append(name);
  text.push_back('\'');
  return text;
}

std::string OffsetName(std::int32_t seconds) {
  const std::int32_t magnitude = seconds < 0 ? -seconds : seconds;
  std::string name =
      Format("%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600, (magnitude / 60) % 60);
  if (magnitude % 60 != 0) name += Format(":%02d", magnitude % 60);
  return name;
}

}  // namespace

TTimeZone::TTimeZone() : TTimeZone(Utc()) {}

TTimeZone::TTimeZone(std::shared_ptr<const TData> data) : Data_(std::move(data)) {}

TTimeZone TTimeZone::Utc() {
  static const auto utc = [] {
    auto data = std::make_shared<TData>();
    data->Name = "UTC";
    return std::shared_ptr<const TData>(std::move(data));
  }();
  return TTimeZone(utc);
}

TTimeZone TTimeZone::FixedOffset(std::int32_t seconds, std::string name) {
  if (seconds <= -86400 || seconds >= 86400) {
    throw EConvertError(Format("Time zone offset %d is out of range", seconds));
  }
  auto data = std::make_shared<TData>();
  data->Name = name.empty() ? OffsetName(seconds) : std::move(name);
  data->InitialOffset = seconds;
  return TTimeZone(std::move(data));
}

TTimeZone TTimeZone::Locate(std::string_view name) {
  if (name.empty() || name == "UTC" || name == "Z" || name == "GMT") return Utc();
  if (const auto offset = ParseFixedOffset(name)) {
    return FixedOffset(*offset, std::string(name));
  }
  const std::string quoted = Quoted(name);
  if (!IsDatabaseName(name)) throw EConvertError("Unknown time zone " + quoted);
  std::ifstream file("/usr/share/zoneinfo/" + std::string(name), std::ios::binary);
  if (!file) throw EConvertError("Unknown time zone " + quoted);
  constexpr std::size_t kMaxFileSize = 1 << 20;  // the largest zones take some 3 KB
  std::string bytes;
  bytes.resize(kMaxFileSize + 1);
  file.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(file.gcount()));
  // A folder of the database opens but reads nothing: it names no zone.
  if (bytes.empty()) throw EConvertError("Unknown time zone " + quoted);
  if (bytes.size() > kMaxFileSize) {
    throw EConvertError("Time zone file " + quoted + " is not valid");
  }
  return FromTzif(name, bytes);
}

TTimeZone TTimeZone::FromTzif(std::string_view name, const std::string& bytes) {
  auto data = std::make_shared<TData>();
  data->Name = std::string(name);
  if (!ParseTzif(bytes, *data)) {
    throw EConvertError("Time zone file " + Quoted(name) + " is not valid");
  }
  return TTimeZone(std::move(data));
}

const std::string& TTimeZone::Name() const {
  return Data_->Name;
}

std::int32_t TTimeZone::OffsetAt(std::int64_t utcSeconds) const {
  const TData& d = *Data_;
  if (d.Transitions.empty()) {
    return d.Rule ? RuleOffsetAt(*d.Rule, utcSeconds) : d.InitialOffset;
  }
  if (utcSeconds < d.Transitions.front()) return d.InitialOffset;
  if (utcSeconds >= d.Transitions.back() && d.Rule) return RuleOffsetAt(*d.Rule, utcSeconds);
  const auto after = std::upper_bound(d.Transitions.begin(), d.Transitions.end(), utcSeconds);
  return d.OffsetAfter[std::size_t(std::distance(d.Transitions.begin(), after) - 1)];
}

namespace {

struct TOccurrences {
  std::int64_t First;
  std::int64_t Last;
};

// The UTC instants at which clocks of the zone show a local time. Offsets change at most a few
// times a year: the offsets a day before and a day after are the only candidates.
TOccurrences Occurrences(const TTimeZone& zone, std::int64_t local) {
  const std::int64_t early = local - zone.OffsetAt(local - kSecondsPerDay);
  const std::int64_t late = local - zone.OffsetAt(local + kSecondsPerDay);
  const bool earlyValid = early + zone.OffsetAt(early) == local;
  const bool lateValid = late + zone.OffsetAt(late) == local;
  if (earlyValid && lateValid) return {std::min(early, late), std::max(early, late)};
  if (lateValid) return {late, late};
  return {early, early};  // valid, or skipped: moved forward by the change
}

}  // namespace

std::int64_t TTimeZone::ToUtc(std::int64_t localSeconds) const {
  return Occurrences(*this, localSeconds).First;
}

std::int64_t TTimeZone::ToUtcLast(std::int64_t localSeconds) const {
  return Occurrences(*this, localSeconds).Last;
}

}  // namespace plume
