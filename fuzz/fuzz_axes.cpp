// Axis ticks, number patterns, ISO 8601 text and TZif time zones: any ranges, patterns, texts
// and zone files. Ticks come out ascending, inside the axis's range and no denser than the
// axis has room for.
#include <cmath>
#include <cstdint>
#include <string>

#include "chart/AxisTicks.h"
#include "chart/NumberFormat.h"
#include "chart/TimeAxis.h"
#include "chart/TimeZone.h"
#include "fuzz/FuzzInput.h"
#include "platform/base/SysUtils.h"

namespace {

template <class Values>
void CheckAscending(const Values& values, const char* what) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    // The negated comparison also fails on NaN and on equal neighbours.
    if (!(values[i - 1] < values[i])) FuzzFailure(std::string(what) + " ticks not ascending");
  }
}

}  // namespace

// Every read advances one shared position, so adding or reordering reads changes what existing
// seed files mean. The doubles are raw bits: NaN, infinities and a > b all reach the tick
// functions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  const double a = in.Double();
  const double b = in.Double();
  const std::int64_t pixels = in.Range(-10, 33000);
  const plume::TRangeEnds ends{in.Bool(), in.Bool()};

  const auto round = plume::RoundStepTicks(a, b, pixels, ends, in.Range(0, 200));
  CheckAscending(round.Values, "round");
  for (const double v : round.Values) {
    if (!(v >= round.Minimum && v <= round.Maximum)) FuzzFailure("round tick outside range");
  }
  const auto log = plume::LogTicks(a, b, pixels, ends);
  CheckAscending(log.Major, "log");
  CheckAscending(log.Minor, "minor");

  plume::TTimeZone zone;
  const std::string zoneBytes = in.String(4096);
  try {
    // Rejected bytes are an expected outcome: the assignment never happens, and the default zone
    // serves the calls below.
    zone = plume::TTimeZone::FromTzif("fuzz", zoneBytes);
  } catch (const EConvertError&) {
  }
  const auto time = plume::TimeTicks(a, b, pixels, zone);
  // The floor of 2 keeps the limit meaningful for tiny or negative widths: pixels = -10 allows 4
  // ticks, 600 allows 602.
  if (time.Ticks.size() > std::size_t(std::max<std::int64_t>(2, pixels) + 2)) {
    FuzzFailure("more time ticks than pixels");
  }
  for (std::size_t i = 1; i < time.Ticks.size(); ++i) {
    if (!(time.Ticks[i - 1].Value < time.Ticks[i].Value)) FuzzFailure("time ticks not ascending");
  }
  (void)zone.ToUtc(in.Raw<std::int64_t>() % 2000000000000LL);

  plume::TNumberFormat format;
  format.Pattern = in.String(32);
  // The separator is replaced only on a true flag, so the default gets exercised too.
  if (in.Bool()) format.DecimalSeparator = in.String(4);
  format.ThousandSeparator = in.String(4);
  (void)format.Format(a);
  // Rest() consumes all remaining input, so this must stay the last read. Only EConvertError is
  // tolerated; another exception type would escape and end the run.
  try {
    (void)plume::ParseIso8601(in.Rest(), zone);
  } catch (const EConvertError&) {
  }
  return 0;
}
