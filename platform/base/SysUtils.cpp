#include "platform/base/SysUtils.h"

#include <langinfo.h>
#include <locale.h>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

Exception::Exception(std::string message) : Message_(std::move(message)) {}

const char* Exception::what() const noexcept {
  return Message_.c_str();
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (length > 0) {
    std::vector<char> buffer(std::size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), std::size_t(length));
  }
  va_end(args);
  return result;
}

char DecimalSeparator() {
  // nl_langinfo reads the locale's own data; localeconv would fill one static structure for
  // every thread, a race when charts format labels on several threads.
  const char* point = nl_langinfo(RADIXCHAR);
  if (point == nullptr) return '.';
  const char separator = point[0];
  // A multi-byte separator cannot be returned as one char; fall back to the C form.
  if (separator == '\0' || point[1] != '\0') return '.';
  return separator;
}

namespace {

// The significant decimal digits of a double. 15 digits is the precision a double holds
// reliably, so a value entered as 13018.885 is seen as exactly that decimal and not as the
// nearest binary fraction 13018.88499999...
constexpr int kSignificantDigits = 15;

// A finite, non-negative value as a run of decimal digits and the power of ten of its first
// digit: value = 0.d1 d2 d3 ... * 10^(Exponent + 1).
struct TDecimal {
  std::string Digits;  // kSignificantDigits digits, the first non-zero unless the value is 0
  int Exponent = 0;
};

TDecimal ToDecimal(double magnitude, int significant) {
  TDecimal d;
  if (magnitude == 0) {
    d.Digits = std::string(std::size_t(significant), '0');
    return d;
  }
  // to_chars rounds exactly like printf's "%.*e" but is independent of the locale and several
  // times faster; axis labels are formatted once per tick on every layout.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                          std::chars_format::scientific, significant - 1);
  if (error != std::errc()) return d;
  const char* p = buffer;
  d.Digits.reserve(std::size_t(significant));
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.Digits.push_back(*p);
  }
  if (p != end) {
    const char* exponent = p + 1;
    if (exponent != end && *exponent == '+') ++exponent;
    std::from_chars(exponent, end, d.Exponent);
  }
  return d;
}

// Adds one unit in the last place of a digit string; returns true when it carried out.
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

struct TPicture {
  bool Grouped = false;  // ',' before the separator
  int MinInteger = 0;    // '0' before the separator
  int MinDecimals = 0;   // '0' after the separator
  int MaxDecimals = 0;   // '0' and '#' after the separator
  bool Empty = true;
};

TPicture ParsePicture(std::string_view picture) {
  TPicture p;
  bool afterSeparator = false;
  for (char c : picture) {
    if (c == '.') {
      afterSeparator = true;  // a second separator is treated as part of the decimals
    } else if (c == '0') {
      p.Empty = false;
      if (afterSeparator) {
        ++p.MinDecimals;
        ++p.MaxDecimals;
      } else {
        ++p.MinInteger;
      }
    } else if (c == '#') {
      p.Empty = false;
      if (afterSeparator) ++p.MaxDecimals;
    } else if (c == ',') {
      if (!afterSeparator) p.Grouped = true;
    }
    // Any other character is ignored.
  }
  return p;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Inserts the separator between groups of three digits, counted from the right.
std::string GroupThousands(const std::string& digits, std::string_view separator) {
  if (separator.empty() || digits.size() <= 3) return digits;
  std::string result;
  result.reserve(digits.size() + (digits.size() / 3) * separator.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
    result.push_back(digits[i]);
  }
  return result;
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value) {
  return FormatFloat(picture, value, TFormatSettings{std::string(1, DecimalSeparator()), {}});
}

// Rounding is done on the 15-digit decimal form of the value, halves away from zero, so the
// result is what the decimal number shown elsewhere would round to (13018.885 -> "13018.89",
// 1.005 -> "1.01") and never a surprise of the binary representation.
std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  TPicture pic = ParsePicture(picture);
  if (pic.Empty) {
    // No digit placeholder at all: the general form.
    pic.MinInteger = 1;
    pic.MaxDecimals = kSignificantDigits;
  }
  const TDecimal d = ToDecimal(std::fabs(value), kSignificantDigits);
  const int integerDigits = d.Exponent + 1;  // may be zero or negative
  std::string integerPart;
  std::string fraction;
  if (integerDigits > 0) {
    const std::size_t kept = std::min<std::size_t>(std::size_t(integerDigits), d.Digits.size());
    integerPart = d.Digits.substr(0, kept);
    integerPart.append(std::size_t(integerDigits) - kept, '0');
    fraction = d.Digits.substr(kept);
  } else if (integerDigits >= -(pic.MaxDecimals + 1)) {
    fraction = std::string(std::size_t(-integerDigits), '0') + d.Digits;
  }
  // else: far below the last shown decimal, the value rounds to zero.

  if (fraction.size() > std::size_t(pic.MaxDecimals)) {
    const bool roundUp = fraction[std::size_t(pic.MaxDecimals)] >= '5';
    fraction.resize(std::size_t(pic.MaxDecimals));
    if (roundUp && IncrementDigits(fraction) && IncrementDigits(integerPart)) {
      integerPart.insert(integerPart.begin(), '1');
    }
  }
  while (fraction.size() > std::size_t(pic.MinDecimals) && fraction.back() == '0') {
    fraction.pop_back();
  }
  const std::size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart.erase(0, firstNonZero == std::string::npos ? integerPart.size() : firstNonZero);
  if (integerPart.size() < std::size_t(pic.MinInteger)) {
    integerPart.insert(0, std::size_t(pic.MinInteger) - integerPart.size(), '0');
  }

  const bool nonZero = integerPart.find_first_not_of('0') != std::string::npos ||
                       fraction.find_first_not_of('0') != std::string::npos;
  std::string result;
  if (value < 0 && nonZero) result.push_back('-');
  result += pic.Grouped ? GroupThousands(integerPart, settings.ThousandSeparator) : integerPart;
  if (!fraction.empty()) {
    result += settings.DecimalSeparator;
    result += fraction;
  }
  return result;
}

std::string FloatToStrExponent(double value, int digits) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (digits < 1) digits = 1;
  if (digits > 18) digits = 18;
  const TDecimal d = ToDecimal(std::fabs(value), digits);
  std::string result;
  if (value < 0) result.push_back('-');  // -0.0 compares equal to 0 and gets no sign
  result.push_back(d.Digits[0]);
  if (digits > 1) {
    result.push_back(DecimalSeparator());
    result.append(d.Digits, 1, std::string::npos);
  }
  const int exponent = value == 0 ? 0 : d.Exponent;
  result += Format("E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return result;
}

namespace {

// True for [+-]? digits* ('.' digits*)? ([eE] [+-]? digits+)? with at least one mantissa
// digit: the form accepted, with '.' standing for either separator.
bool IsNumberSyntax(const std::string& s) {
  std::size_t i = 0;
  const auto digitsFrom = [&](std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    return pos - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digitsFrom(i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digitsFrom(i);
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digitsFrom(i) == 0) return false;
  }
  return i == s.size();
}

// The C locale for strtod_l, made once.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  return locale;
}

}  // namespace

double StrToFloat(std::string_view text) {
  const auto fail = [&]() -> double {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  };
  // Surrounding spaces are tolerated, as in typed input; anything else must be the number.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string s(text.substr(begin, end - begin));
  const char separator = DecimalSeparator();
  if (separator != '.') {
    for (char& c : s) {
      if (c == separator) c = '.';
    }
  }
  if (!IsNumberSyntax(s)) return fail();
  const locale_t c = CLocale();
  if (c == locale_t(nullptr)) return fail();
  char* stop = nullptr;
  errno = 0;
  const double value = strtod_l(s.c_str(), &stop, c);
  if (stop != s.c_str() + s.size()) return fail();
  if (errno == ERANGE && std::isinf(value)) {
    // A number past the largest double only by the rounding of its last written digit (as
    // the largest double itself is written with 15 digits) reads as the largest double; any
    // other overflow fails. Underflow gives 0.
    const long double wide = strtold_l(s.c_str(), nullptr, c);
    if (std::fabs(wide) > static_cast<long double>(DBL_MAX) * (1.0L + 1e-14L)) return fail();
    return std::copysign(DBL_MAX, value);
  }
  return value;
}

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return result;
}

std::string IntToStr(long long value) {
  return std::to_string(value);
}
