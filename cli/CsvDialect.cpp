/*
 * Guesses how a delimited text is written from its first lines. SniffCsvDialect takes a small
 * sample from SampleLines, lets Split cut it with four candidate separators and compares the cell
 * counts with those of the first line. The cells cut by the chosen separator then go through
 * HasDecimalMark to settle the decimal mark, so the separator has to be known first. The helpers
 * keep no state, and the views they pass around point into the caller's text, which must outlive
 * them.
 */
#include "cli/CsvDialect.h"

#include <array>
#include <cctype>
#include <vector>

namespace {

constexpr std::size_t SniffedLines = 20;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The lines of Head that count: no comment or blank lines, quoted line breaks kept inside.
std::vector<std::string_view> SampleLines(std::string_view head, bool complete) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  bool quoted = false;
  // Runs one step past the last character so that a final line without a line break is handled
  // too.
  for (std::size_t i = 0; i <= head.size() && lines.size() < SniffedLines; ++i) {
    if (i < head.size()) {
      // A doubled quote flips the flag twice, so an escaped quote inside a cell leaves it as it
      // was.
      if (head[i] == '"') quoted = !quoted;
      if (head[i] != '\n' || quoted) continue;
    } else if (!complete || start == head.size()) {
      break;  // a line cut off, or nothing after the last line break
    }
    const std::string_view line = head.substr(start, i - start);
    start = i + 1;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

// The cells of a line split by Separator, quotes respected.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> cells;
  std::size_t i = 0;
  if (separator == BlankRuns)
    while (i < line.size() && IsBlank(line[i])) ++i;
  // The bound includes the end of the line, so a closing separator yields a last empty cell:
  // "a,b," has three cells.
  while (i <= line.size()) {
    const std::size_t start = i;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '"') quoted = !quoted;
      if (!quoted && (separator == BlankRuns ? IsBlank(c) : c == separator)) break;
      ++i;
    }
    std::string_view cell = line.substr(start, i - start);
    while (!cell.empty() && cell.back() == '\r') cell.remove_suffix(1);
    cells.push_back(cell);
    if (i >= line.size()) break;
    ++i;
    if (separator == BlankRuns) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      // Trailing blanks end the line here, so "1 2 " gives two cells, not three.
      if (i == line.size()) break;
    }
  }
  return cells;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return text;
}

// Digits with one Mark between them ("3,25", "-0.5", "1,5e3"): a number with that decimal mark.
bool HasDecimalMark(std::string_view text, char mark) {
  text = Trim(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::size_t at = text.find(mark);
  // The mark needs something after it but nothing before it: ",5" passes and "3," does not. A
  // second mark stops the digit scan below, so "1,234,5" fails at the final length test.
  if (at == std::string_view::npos || at + 1 >= text.size()) return false;
  std::size_t i = 0;
  for (; i < at; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  std::size_t digits = 0;
  for (i = at + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t exponent = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == exponent) return false;
  }
  return i == text.size();
}

}  // namespace

std::optional<char> SeparatorNamed(std::string_view Name) {
  if (Name == "tab" || Name == "\\t" || Name == "\t") return '\t';
  if (Name == "space" || Name == " ") return BlankRuns;
  // Letters, digits, points and signs are refused because they occur inside numbers and names and
  // would cut them apart.
  if (Name.size() != 1 || Name[0] == '"' || Name[0] == '\n' || Name[0] == '\r' ||
      std::isalnum(static_cast<unsigned char>(Name[0])) || Name[0] == '.' || Name[0] == '-' ||
      Name[0] == '+')
    return std::nullopt;
  return Name[0];
}

TCsvDialect SniffCsvDialect(std::string_view Head, bool Complete, const TCsvDialectChoice& Given) {
  if (Head.substr(0, 3) == "\xEF\xBB\xBF") Head.remove_prefix(3);
  const std::vector<std::string_view> lines = SampleLines(Head, Complete);
  TCsvDialect dialect;
  if (Given.Separator) {
    dialect.Separator = *Given.Separator;
  } else if (!lines.empty()) {
    std::size_t best = 0;
    bool found = false;
    for (const char candidate : std::array<char, 4>{'\t', ';', ',', BlankRuns}) {
      const std::size_t columns = Split(lines[0], candidate).size();
      if (columns < 2) continue;
      // The header counts as one match, and only a higher score replaces an earlier candidate.
      // With the header "x;y,z" and the row "1;2,5", semicolon and comma both score 2, and the
      // semicolon stays.
      std::size_t score = 1;
      for (std::size_t i = 1; i < lines.size(); ++i)
        score += Split(lines[i], candidate).size() == columns ? 1 : 0;
      if (!found || score > best) {
        dialect.Separator = candidate;
        best = score;
        found = true;
      }
    }
  }
  if (Given.Decimal) {
    dialect.Decimal = *Given.Decimal;
  } else if (dialect.Separator != ',') {
    std::size_t commas = 0, points = 0;
    // Starts after the header, whose cells are captions.
    for (std::size_t i = 1; i < lines.size(); ++i)
      for (std::string_view cell : Split(lines[i], dialect.Separator)) {
        commas += HasDecimalMark(cell, ',') ? 1 : 0;
        points += HasDecimalMark(cell, '.') ? 1 : 0;
      }
    if (commas > 0 && points == 0) dialect.Decimal = ',';
  }
  return dialect;
}
