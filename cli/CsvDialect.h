#pragma once
// The dialect of a delimited text file: which character separates its cells and which one
// marks the decimals of its numbers. Either is given by the user or found from the file's first
// lines, as spreadsheet programs and Python's csv.Sniffer do.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Separates cells on a line; BlankRuns stands for one or more spaces or tabs (leading and
// trailing blanks of a line are no cells then).
inline constexpr char BlankRuns = ' ';

struct TCsvDialect {
  char Separator = ',';
  char Decimal = '.';
};

// What the user fixed; the rest is found from the file.
struct TCsvDialectChoice {
  std::optional<char> Separator;
  std::optional<char> Decimal;
  std::optional<std::string> DateFormat;  // of the first column, see TDateReader
};

// The separator named on the command line: one character, "tab", or "space" (runs of blanks).
// Nothing when Name is none of them.
std::optional<char> SeparatorNamed(std::string_view Name);

// The dialect of the text that begins with Head (at most its first lines are read; a last line
// cut off by the end of Head is ignored unless Complete says that Head is the whole file).
// Comment lines (starting with '#') and blank lines do not count. The separator is the one of
// tab, semicolon, comma and blank runs that splits the header into two cells or more and the
// most of the following lines into as many cells as the header (the first of them on a tie);
// the decimal mark is a comma when numbers with a decimal comma and none with a decimal point
// are seen in a file not separated by commas. What Given fixes is kept.
TCsvDialect SniffCsvDialect(std::string_view Head, bool Complete, const TCsvDialectChoice& Given);
