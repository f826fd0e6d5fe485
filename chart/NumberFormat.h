#pragma once
/// @file
/// How the chart writes numbers: a pattern, the decimal and thousands separators, or a callback.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plume {

/// The number format of a chart's labels. The default writes what the chart always wrote: the
/// pattern "0.##" with the decimal separator of the program's locale and no grouping.
///
/// A format that names its decimal separator reads no locale and no other global state, so one
/// format may be used from any number of threads at once (a callback must be as safe itself).
struct TNumberFormat {
  /// The picture of a number: literal text, then digit placeholders ('0' a digit always
  /// written, '#' a digit written when not a leading or trailing zero, one '.' before the
  /// decimals, ',' anywhere before the '.' for thousands grouping), then optionally an exponent
  /// ("E+0" always signed, "E-0" signed when negative, one '0' per least exponent digit), then
  /// literal text. "0.##" writes 2.5 as 2.5; "#,##0.00 €" writes 1234.5 as 1,234.50 €;
  /// "0.#E+00" writes 0.00012 as 1.2E-04. Rounding is to the last decimal, halves away from
  /// zero, on the value's 15-digit decimal form. A pattern without placeholders writes the
  /// number in full.
  std::string Pattern = "0.##";
  /// Written between the integer digits and the decimals; unset: the locale's (LC_NUMERIC).
  std::optional<std::string> DecimalSeparator;
  /// Written between groups of three integer digits; "" (the default) groups nothing, unless
  /// the pattern asks for grouping with ',' (then ',' is written).
  std::string ThousandSeparator;
  /// When set, writes every number instead of the pattern and the separators.
  std::function<std::string(double)> Callback;

  /// The text of a value. Not-a-number and infinities read "NAN", "INF" and "-INF".
  [[nodiscard]] std::string Format(double value) const;
};

}  // namespace plume
