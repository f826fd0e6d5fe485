// Number formatting: the pattern is split into literal text, the digit picture FormatFloat
// understands and an optional exponent, so the digits follow the one rounding rule of the
// library's other number texts.

#include "chart/NumberFormat.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/base/SysUtils.h"

namespace plume {
namespace {

bool IsPlaceholder(char c) {
  return c == '0' || c == '#' || c == '.' || c == ',';
}

struct TParsedPattern {
  std::string_view Prefix;
  std::string_view Picture;  // digit placeholders only
  bool HasExponent = false;
  bool AlwaysSign = false;    // "E+" rather than "E-"
  char ExponentLetter = 'E';  // as written: 'E' or 'e'
  int ExponentDigits = 0;
  std::string_view Suffix;
};

TParsedPattern Parse(std::string_view pattern) {
  TParsedPattern p;
  std::size_t first = 0;
  while (first < pattern.size() && !IsPlaceholder(pattern[first])) ++first;
  p.Prefix = pattern.substr(0, first);
  std::size_t end = first;
  while (end < pattern.size() && IsPlaceholder(pattern[end])) ++end;
  p.Picture = pattern.substr(first, end - first);
  std::size_t rest = end;
  if (!p.Picture.empty() && rest + 2 < pattern.size() &&
      (pattern[rest] == 'E' || pattern[rest] == 'e') &&
      (pattern[rest + 1] == '+' || pattern[rest + 1] == '-') && pattern[rest + 2] == '0') {
    p.HasExponent = true;
    p.ExponentLetter = pattern[rest];
    p.AlwaysSign = pattern[rest + 1] == '+';
    rest += 2;
    while (rest < pattern.size() && pattern[rest] == '0') {
      ++p.ExponentDigits;
      ++rest;
    }
  }
  p.Suffix = pattern.substr(rest);
  return p;
}

// The mantissa and decimal exponent of a finite, non-zero value, such that the mantissa
// written with the picture has one integer digit (a mantissa that rounds up to 10 moves to the
// next exponent).
std::string ScientificText(double value, const TParsedPattern& p, const TFormatSettings& s) {
  int exponent = 0;
  std::string mantissa;
  if (value != 0.0) {
    // The exponent of the 15-digit decimal form, which FloatToStrExponent writes after "E".
    const std::string full = FloatToStrExponent(value, 15);
    exponent = std::atoi(full.c_str() + full.find('E') + 1);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const long double scaled = static_cast<long double>(value) / std::pow(10.0L, exponent);
    mantissa = FormatFloat(p.Picture, static_cast<double>(scaled), s);
    // 9.996 with two decimals reads "10": the rounding carried into a second integer digit.
    const std::string_view digits = std::string_view(mantissa).substr(value < 0 ? 1 : 0);
    const bool carried = digits.starts_with("10") &&
                         (digits.size() == 2 || digits.substr(2).starts_with(s.DecimalSeparator));
    if (!carried) break;
    ++exponent;
  }
  std::string text = mantissa;
  text.push_back(p.ExponentLetter);
  if (exponent < 0) {
    text.push_back('-');
  } else if (p.AlwaysSign) {
    text.push_back('+');
  }
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < std::size_t(p.ExponentDigits)) {
    digits.insert(0, std::size_t(p.ExponentDigits) - digits.size(), '0');
  }
  return text + digits;
}

}  // namespace

std::string TNumberFormat::Format(double value) const {
  if (Callback) return Callback(value);
  const TParsedPattern p = Parse(Pattern);
  TFormatSettings settings;
  settings.DecimalSeparator =
      DecimalSeparator ? *DecimalSeparator : std::string(1, ::DecimalSeparator());
  settings.ThousandSeparator = ThousandSeparator.empty() ? std::string(",") : ThousandSeparator;
  std::string picture(p.Picture);
  // A thousands separator of its own asks for grouping in any pattern.
  if (!ThousandSeparator.empty() && picture.find(',') == std::string::npos) {
    picture.insert(0, "#,");
  }
  std::string number;
  if (!std::isfinite(value) || !p.HasExponent) {
    number = FormatFloat(picture, value, settings);
  } else {
    TParsedPattern q = p;
    q.Picture = picture;
    number = ScientificText(value, q, settings);
  }
  std::string text(p.Prefix);
  text += number;
  text += p.Suffix;
  return text;
}

}  // namespace plume
