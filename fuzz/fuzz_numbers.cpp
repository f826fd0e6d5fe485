// Number formatting and parsing: any picture, value and text. A finite value written in the
// exponent form reads back as a number close to it.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  const double value = in.Double();
  const int digits = in.Range(-4, 40);
  const std::string picture = in.String(64);
  (void)FormatFloat(picture, value);
  (void)IntToStr(static_cast<long long>(in.Raw<std::int64_t>()));
  const std::string written = FloatToStrExponent(value, digits);
  if (std::isfinite(value)) {
    const std::string exact = FloatToStrExponent(value, 15);
    double back = 0;
    try {
      back = StrToFloat(exact);
    } catch (const Exception& e) {
      FuzzFailure("\"" + exact + "\" does not read back: " + e.Message());
    }
    const double tolerance = std::fabs(value) * 1e-14;
    if (std::isnormal(value) && !(std::fabs(back - value) <= tolerance)) {
      FuzzFailure("\"" + exact + "\" reads back as " + FloatToStrExponent(back, 17));
    }
  }
  try {
    (void)StrToFloat(in.Rest());
  } catch (const EConvertError&) {
  }
  return 0;
}
