#pragma once
// Numbers in data files and on the command line, read the same way in every locale.

#include <cstdint>
#include <string>
#include <string_view>

enum class TNumberStatus : std::uint8_t { Ok, Malformed, OutOfRange, NotFinite };

// Reads the whole of Text (blanks around it allowed, a leading '+' allowed) as a decimal or
// scientific number. NaN and infinities are recognised and reported as NotFinite, values beyond
// the range of a double as OutOfRange; Value is written only for Ok.
TNumberStatus ParseNumber(std::string_view Text, double& Value);

// True when Text, blanks around it aside, marks a missing value: nothing, NA, N/A, NaN, null
// or a lone '-' (in any case).
bool IsMissingValue(std::string_view Text);

// Why Text is not a drawable number, for messages: "expected a number, found "abc"" and the
// like. Status must not be Ok.
std::string NumberProblem(TNumberStatus Status, std::string_view Text);

// Text for messages, shortened to its first 60 characters (and "...") when longer.
std::string Shortened(std::string_view Text);

// Text in double quotes for messages, shortened to its first 60 characters (and "...") when
// longer.
std::string Quoted(std::string_view Text);
