/*
 * Turns the text of a cell or an option into a number, a reason why it is none, or a quoted form
 * for a message. ParseNumber and IsMissingValue both look past blanks and tabs at the ends, and
 * NumberProblem words the status that ParseNumber returned, showing the text as Quoted and
 * Shortened cut it. The functions keep no state between calls.
 */
#include "cli/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "cli/InputLimits.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TNumberStatus ParseNumber(std::string_view Text, double& Value) {
  std::string_view text = Trimmed(Text);
  // from_chars takes a leading '-' but no '+'; a sign after the '+' is still malformed.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  if (text.empty()) return TNumberStatus::Malformed;
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Tested before the error code, so trailing characters win: "1e999" is out of range, but
  // "1e999x" is malformed.
  if (ptr != end) return TNumberStatus::Malformed;
  if (ec == std::errc::result_out_of_range) return TNumberStatus::OutOfRange;
  if (ec != std::errc()) return TNumberStatus::Malformed;
  // from_chars reads "inf" and "nan" without an error, so they are told apart here.
  if (!std::isfinite(value)) return TNumberStatus::NotFinite;
  Value = value;
  return TNumberStatus::Ok;
}

bool IsMissingValue(std::string_view Text) {
  const std::string_view text = Trimmed(Text);
  // The longest marker, "null", has 4 characters, so longer cells leave without a copy.
  if (text.size() > 4) return false;
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.empty() || lower == "na" || lower == "n/a" || lower == "nan" || lower == "null" ||
         lower == "-";
}

std::string Shortened(std::string_view Text) {
  // At most MaxQuotedChars characters, never a UTF-8 sequence cut in two.
  std::size_t end = 0;
  // Each turn takes one lead byte and the continuation bytes behind it, so a two-byte letter
  // counts as one character.
  for (std::size_t chars = 0; end < Text.size() && chars < MaxQuotedChars; ++chars) {
    ++end;
    while (end < Text.size() && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80) ++end;
  }
  std::string shown(Text.substr(0, end));
  if (end < Text.size()) shown += "...";
  return shown;
}

std::string Quoted(std::string_view Text) {
  // Appended: GCC 12 misreads `"\"" + std::string` at -O3 as an overlapping copy (-Wrestrict).
  std::string quoted = "\"";
  quoted += Shortened(Text);
  quoted += '"';
  return quoted;
}

std::string NumberProblem(TNumberStatus Status, std::string_view Text) {
  switch (Status) {
    case TNumberStatus::OutOfRange:
      return "number out of range: " + Quoted(Text);
    case TNumberStatus::NotFinite:
      return "expected a finite number, found " + Quoted(Text);
    case TNumberStatus::Malformed:
    case TNumberStatus::Ok:
      break;
  }
  if (Trimmed(Text).empty()) return "expected a number, found an empty cell";
  return "expected a number, found " + Quoted(Text);
}
