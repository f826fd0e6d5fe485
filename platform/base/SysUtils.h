#pragma once
/// @file
/// Exceptions and the text and number helpers of the class library.

#include <exception>
#include <string>
#include <string_view>

/// The general exception class: every error of the library is one, with its message as given.
class Exception : public std::exception {
 public:
  /// An exception with this message (UTF-8).
  explicit Exception(std::string message);
  /// The message.
  const char* what() const noexcept override;
  /// The message.
  const std::string& Message() const { return Message_; }

 private:
  std::string Message_;
};

/// An index outside a list ("List index out of bounds (%d)").
class EListError : public Exception {
  using Exception::Exception;
};
/// A text that is not a number.
class EConvertError : public Exception {
  using Exception::Exception;
};
/// An operation the object's state does not allow, e.g. "Control 'X' has no parent window".
class EInvalidOperation : public Exception {  // e.g. "Control 'X' has no parent window"
  using Exception::Exception;
};
/// A named resource that does not exist.
class EResNotFound : public Exception {
  using Exception::Exception;
};
/// A file that cannot be created or written: "Cannot create file "NAME". REASON".
class EFCreateError : public Exception {
  using Exception::Exception;
};
/// A stream that fails while written ("Stream write error").
class EWriteError : public Exception {
  using Exception::Exception;
};
/// Picture data that cannot be read.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

/// printf-style formatting for the message formats the library uses ("%d", "%s", "%.2d").
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The decimal separator of the user's locale (LC_NUMERIC), '.' in the C locale.
char DecimalSeparator();

/// Formats with a picture such as "0.##" (at least one integer digit, at most two decimals
/// rounded, trailing zeros and a bare separator dropped, no thousands separator, the locale's
/// decimal separator, a leading minus). Pictures of '0', '#' and one '.' are understood.
std::string FormatFloat(std::string_view picture, double value);

/// The separators FormatFloat writes when they are not to come from the locale.
struct TFormatSettings {
  std::string DecimalSeparator = ".";  ///< between the integer digits and the decimals (UTF-8)
  std::string ThousandSeparator;       ///< between groups of three integer digits; "" none
};

/// FormatFloat with the given separators instead of the locale's; reads no global state, so
/// it is safe on any thread. A ',' before the picture's '.' asks for thousands grouping
/// ("#,##0.00" writes 1234567.891 as 1,234,567.89 with ThousandSeparator ",").
std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& settings);

/// Scientific form with `digits` significant digits: one digit, the decimal separator,
/// digits - 1 digits, "E", the exponent's sign and at least three exponent digits
/// (20 with 15 digits is "2.00000000000000E+001").
std::string FloatToStrExponent(double value, int digits = 15);

/// Reads a number in the C form or with the locale's separator; raises EConvertError
/// ("'text' is not a valid floating point value") otherwise, and for a number beyond the range
/// of a double, except one beyond it only by the rounding of its last digit (the largest
/// double written with 15 digits), which reads as the largest double.
double StrToFloat(std::string_view text);

/// Removes leading and trailing blanks and control characters (bytes <= 0x20).
std::string Trim(std::string_view text);
/// ASCII upper case; other bytes are kept.
std::string UpperCase(std::string_view text);
/// The decimal digits of value, with a leading minus for negative values.
std::string IntToStr(long long value);
