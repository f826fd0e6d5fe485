#pragma once
// Reads a chart from delimited text in one streaming pass: a header row, then one row per X
// value. The first column is X; every other column is a series named by its header. An empty
// or blank cell, NA, N/A, NaN, null, - or a cell a short row leaves out is a missing value (Y
// NaN): a gap in that series at that X. Cells are separated by commas, semicolons, tabs or runs
// of blanks, numbers have a decimal point or a decimal comma: given, or found from the first
// lines (see CsvDialect.h). Quoted cells follow RFC 4180 ("" is a quote inside a quoted cell,
// which may also hold separators and line breaks); lines end in LF or CR LF; blank lines and
// lines starting with '#' are skipped; a UTF-8 byte order mark is ignored.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ChartDescription.h"
#include "cli/CsvDialect.h"
#include "cli/NumberText.h"

class TCsvReader {
 public:
  // Name is the file name used in messages ("-" reads as "<stdin>").
  TCsvReader(std::istream& In, std::string Name, TCsvDialectChoice Given = {});
  // Cells separated by Separator, numbers with a decimal point.
  TCsvReader(std::istream& In, std::string Name, char Separator);

  // The series of the file, every one of kind skLine. Raises a data error
  // "NAME:LINE:COLUMN: ..." (columns count bytes from 1) on the first fault.
  TChartDescription Read();

  // The form of the dates in the first column (see TDateReader); nothing: any form it knows.
  // A first column of dates or times gives a time axis, one of other text a category axis.
  void SetDateFormat(std::optional<std::string> Format) { DateFormat_ = std::move(Format); }

  // The dialect the reader found (or was given); set by Read.
  const TCsvDialect& Dialect() const { return Dialect_; }

  // The reader refuses a row when it has read this many bytes of it without finding its end.
  static constexpr std::size_t MaxRowBytes = std::size_t(16) << 20;

 private:
  struct TCell {
    std::string_view Text;
    std::int64_t Line = 0;
    std::int64_t Column = 0;
  };
  enum class TRowResult : std::uint8_t { Row, Incomplete, End };

  bool NextRow();
  bool IsSeparator(char c) const {
    return Dialect_.Separator == BlankRuns ? c == ' ' || c == '\t' : c == Dialect_.Separator;
  }
  TNumberStatus ParseValue(std::string_view Text, double& Value);
  TRowResult ParseRow();
  bool Refill();
  [[noreturn]] void CellTooLong(const TCell& Cell) const;
  [[noreturn]] void Fail(std::int64_t Line, std::int64_t Column, const std::string& What) const;

  std::istream& In_;
  std::string Name_;
  TCsvDialectChoice Given_;
  std::optional<std::string> DateFormat_;
  TCsvDialect Dialect_;
  std::string Scratch_;  // a number with a decimal comma, rewritten
  // Bytes are read into the buffer before they are looked at: growing it fills nothing, so that
  // a small file touches only the pages it is read into.
  struct TUnfilledChars : std::allocator<char> {
    template <class U>
    struct rebind {
      using other = TUnfilledChars;
    };
    void construct(char* /*at*/) noexcept {}
  };
  std::vector<char, TUnfilledChars> Buffer_;
  std::size_t Begin_ = 0;  // first byte not yet parsed
  std::size_t End_ = 0;    // end of the bytes read
  bool Eof_ = false;
  std::int64_t Line_ = 1;
  std::size_t LineStart_ = 0;        // buffer index of the current line's first byte
  std::int64_t LineStartShift_ = 0;  // bytes of the current line already moved out
  std::vector<TCell> Cells_;
  std::deque<std::string> Unquoted_;  // quoted cells with "" inside, unescaped
  bool Blank_ = false;                // the last row was an empty line
};
