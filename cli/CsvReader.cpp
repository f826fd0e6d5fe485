/*
 * Turns a stream of delimited text into a chart description, with the first column as X and each
 * further column as a series. Read loads a first chunk, settles the dialect from it and then takes
 * rows from NextRow, which alternates between ParseRow and Refill until a whole row is buffered.
 * Begin_ and End_ bound the unparsed bytes, while Line_, LineStart_ and LineStartShift_ hold the
 * position that error messages name. Cells_ is refilled for each row, so whatever must last is
 * copied out before the next one. Faulty input ends the reading with a DataError.
 */
#include "cli/CsvReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "cli/CliError.h"
#include "cli/DateText.h"
#include "cli/InputLimits.h"
#include "cli/NumberText.h"

namespace {

constexpr std::size_t ChunkBytes = std::size_t(1) << 20;

}  // namespace

// DateFormat_ is initialised from the member Given_, which works only while the class declares
// Given_ ahead of it.
TCsvReader::TCsvReader(std::istream& In, std::string Name, TCsvDialectChoice Given)
    : In_(In),
      Name_(Name == "-" ? std::string("<stdin>") : std::move(Name)),
      Given_(Given),
      DateFormat_(Given_.DateFormat) {}

// Fixes both separator and decimal point, so nothing is left to find from the text.
TCsvReader::TCsvReader(std::istream& In, std::string Name, char Separator)
    : TCsvReader(In, std::move(Name), TCsvDialectChoice{Separator, '.', std::nullopt}) {}

TNumberStatus TCsvReader::ParseValue(std::string_view Text, double& Value) {
  if (Dialect_.Decimal == '.') return ParseNumber(Text, Value);
  // With another decimal mark a point is refused rather than guessed at: "1.234,5" is malformed,
  // while "3,25" becomes "3.25" in Scratch_ and is parsed as usual.
  if (Text.find('.') != std::string_view::npos) return TNumberStatus::Malformed;
  Scratch_.assign(Text);
  std::replace(Scratch_.begin(), Scratch_.end(), Dialect_.Decimal, '.');
  return ParseNumber(Scratch_, Value);
}

void TCsvReader::CellTooLong(const TCell& Cell) const {
  Fail(Cell.Line, Cell.Column,
       "cell longer than " + std::to_string(MaxCaptionBytes >> 10) + " KiB");
}

// Does not return, which is why the callers have no break or return after it.
void TCsvReader::Fail(std::int64_t Line, std::int64_t Column, const std::string& What) const {
  throw DataError(Name_ + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " + What);
}

// Moves the unparsed bytes to the front and appends the next chunk; false at the end of input.
bool TCsvReader::Refill() {
  if (Eof_) return false;
  if (Begin_ > 0) {
    std::memmove(Buffer_.data(), Buffer_.data() + Begin_, End_ - Begin_);
    if (LineStart_ >= Begin_) {
      LineStart_ -= Begin_;
    } else {
      // The start of the line is about to be overwritten, so the shift remembers how many of its
      // bytes are gone. With Begin_ 10 and LineStart_ 4 it grows by 6, and the cell now at offset
      // 0 still gets column 7.
      LineStartShift_ += std::int64_t(Begin_ - LineStart_);
      LineStart_ = 0;
    }
    End_ -= Begin_;
    Begin_ = 0;
  }
  // What is left unparsed belongs to a single unfinished row, so this test limits both the row and
  // the growth of the buffer.
  if (End_ >= MaxRowBytes)
    Fail(Line_, 1, "row longer than " + std::to_string(MaxRowBytes >> 20) + " MiB");
  if (Buffer_.size() < End_ + ChunkBytes) Buffer_.resize(End_ + ChunkBytes);
  In_.read(Buffer_.data() + End_, std::streamsize(ChunkBytes));
  const auto got = std::size_t(In_.gcount());
  End_ += got;
  // A read comes up short only at the end of the input or on an error, and bad() tells the two
  // apart.
  if (got < ChunkBytes) {
    if (In_.bad()) throw DataError(Name_ + ": read error");
    Eof_ = true;
  }
  // True even when no byte arrived: Eof_ is now set, and parsing again accepts a last row that has
  // no line break.
  return true;
}

// Parses one row from Begin_. On Incomplete nothing is consumed: the caller reads more input
// and parses the row again.
TCsvReader::TRowResult TCsvReader::ParseRow() {
  Cells_.clear();
  const char* const base = Buffer_.data();
  const char* p = base + Begin_;
  const char* const end = base + End_;
  // The position is tracked in copies and stored back only when the row is complete, so a row
  // given up as Incomplete can be parsed again from the same start.
  std::int64_t line = Line_;
  std::size_t lineStart = LineStart_;
  std::int64_t shift = LineStartShift_;
  std::size_t unquotedUsed = 0;
  bool blank = false;
  if (p == end) return Eof_ ? TRowResult::End : TRowResult::Incomplete;
  const bool blankRuns = Dialect_.Separator == BlankRuns;
  if (blankRuns) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    if (p == end && !Eof_) return TRowResult::Incomplete;
  }
  // A comment line, or a line of blanks between blank runs: no row.
  if (p == end || *p == '#' || (blankRuns && *p == '\n')) {
    // Quotes have no meaning in a comment, so the next line break ends it. The line is returned as
    // a Row with Blank_ set, and NextRow passes over it.
    const char* q =
        p == end ? nullptr : static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    if (!q && !Eof_) return TRowResult::Incomplete;
    p = q ? q + 1 : end;
    Blank_ = true;
    Begin_ = std::size_t(p - base);
    if (q) {
      Line_ = line + 1;
      LineStart_ = Begin_;
      LineStartShift_ = 0;
    }
    return TRowResult::Row;
  }

  while (true) {
    TCell cell;
    cell.Line = line;
    // Columns count bytes from 1, including those of the line that Refill has dropped.
    cell.Column = std::int64_t(std::size_t(p - base) - lineStart) + shift + 1;
    if (p < end && *p == '"') {
      ++p;
      const char* start = p;
      bool escaped = false;
      while (true) {
        const char* q = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
        // Counts the line breaks up to the quote just found, so that the cells after a multi-line
        // cell report the right line.
        for (const char* n = p; n < (q ? q : end); ++n)
          if (*n == '\n') {
            ++line;
            lineStart = std::size_t(n + 1 - base);
            shift = 0;
          }
        if (!q) {
          // Checked before more input is requested, so a quote that is never closed is reported at
          // the caption limit instead of pulling in the rest of the input.
          if (std::size_t(end - start) > MaxCaptionBytes) CellTooLong(cell);
          if (!Eof_) return TRowResult::Incomplete;
          Fail(cell.Line, cell.Column, "quoted cell without its closing quote");
        }
        // A quote at the very end of the buffer may be the first of a doubled pair, which only the
        // next byte can tell.
        if (q + 1 == end && !Eof_) return TRowResult::Incomplete;
        if (q + 1 < end && q[1] == '"') {
          escaped = true;
          p = q + 2;
          continue;
        }
        p = q + 1;
        break;
      }
      std::string_view raw(start, std::size_t(p - 1 - start));
      if (raw.size() > MaxCaptionBytes) CellTooLong(cell);
      if (escaped) {
        // The strings are kept from row to row to reuse their memory; unquotedUsed counts those
        // this row has taken.
        if (Unquoted_.size() <= unquotedUsed) Unquoted_.emplace_back();
        std::string& text = Unquoted_[unquotedUsed++];
        text.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
          text += raw[i];
          // Quotes come only in pairs here, so the second is skipped: say ""hi"" becomes say "hi".
          if (raw[i] == '"') ++i;
        }
        cell.Text = text;
      } else {
        cell.Text = raw;
      }
      if (p < end && *p == '\r' && (p + 1 < end && p[1] == '\n')) ++p;
      if (p < end && !IsSeparator(*p) && *p != '\n') {
        // The line feed of this carriage return may still be in the next chunk.
        if (*p == '\r' && p + 1 == end && !Eof_) return TRowResult::Incomplete;
        Fail(line, std::int64_t(std::size_t(p - base) - lineStart) + shift + 1,
             "expected a separator or the end of the line after a quoted cell");
      }
    } else {
      // A quote that does not open the cell is ordinary text, as in 5" pipe.
      const char* q = p;
      while (q < end && !IsSeparator(*q) && *q != '\n') ++q;
      if (std::size_t(q - p) > MaxCaptionBytes) CellTooLong(cell);
      if (q == end && !Eof_) return TRowResult::Incomplete;
      const char* stop = q;
      if (stop > p && stop[-1] == '\r' && (q == end || *q == '\n')) --stop;
      cell.Text = std::string_view(p, std::size_t(stop - p));
      // Set only by an empty, unquoted first cell that ends at a line break. The final test also
      // asks for a single cell, so an empty line is skipped while one holding just a comma is a
      // row.
      blank = Cells_.empty() && cell.Text.empty() && q < end && *q == '\n';
      p = q;
    }
    if (Cells_.size() == MaxColumns)
      Fail(cell.Line, cell.Column, "more than " + std::to_string(MaxColumns) + " cells in a row");
    Cells_.push_back(cell);
    if (p < end && IsSeparator(*p)) {
      ++p;
      if (blankRuns) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
        if (p == end && !Eof_) return TRowResult::Incomplete;
        if (p < end && *p != '\n') continue;  // else trailing blanks end the row
      } else {
        // Goes on even when nothing follows the separator, so "1,2," gets a third, empty cell.
        continue;
      }
    }
    if (p < end) {  // '\n'
      ++p;
      ++line;
      lineStart = std::size_t(p - base);
      shift = 0;
    }
    break;
  }
  Blank_ = blank && Cells_.size() == 1;
  Begin_ = std::size_t(p - base);
  Line_ = line;
  LineStart_ = lineStart;
  LineStartShift_ = shift;
  return TRowResult::Row;
}

// The next row that is not blank into Cells_; false at the end of input.
bool TCsvReader::NextRow() {
  while (true) {
    switch (ParseRow()) {
      case TRowResult::Row:
        if (Blank_) continue;
        return true;
      case TRowResult::Incomplete:
        if (!Refill()) return false;
        continue;
      case TRowResult::End:
        // End is returned only once Eof_ is set, so Refill fails here and the loop stops.
        if (!Refill()) return false;
        continue;
    }
  }
}

TChartDescription TCsvReader::Read() {
  TChartDescription chart;
  Refill();
  // LineStart_ moves along with Begin_ so that the first cell after the byte order mark is in
  // column 1.
  if (std::string_view(Buffer_.data(), End_).starts_with("\xEF\xBB\xBF")) Begin_ = LineStart_ = 3;
  Dialect_ =
      SniffCsvDialect(std::string_view(Buffer_.data() + Begin_, End_ - Begin_), Eof_, Given_);
  if (!NextRow()) throw DataError(Name_ + ": empty data set: the file is empty");
  // Copied because the next call of NextRow clears Cells_; the captions get strings of their own
  // for the same reason.
  std::vector<TCell> header = Cells_;
  std::vector<std::string> captions;
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string_view text = header[i].Text;
    captions.emplace_back(text);
  }
  if (header.size() < 2)
    Fail(header[0].Line, header[0].Column,
         "the header needs a column for X and at least one series column");
  if (header.size() - 1 > MaxSeries)
    Fail(header[MaxSeries + 1].Line, header[MaxSeries + 1].Column,
         "more than " + std::to_string(MaxSeries) + " series");
  chart.XHeader = captions[0];
  chart.Series.resize(header.size() - 1);
  for (std::size_t i = 1; i < header.size(); ++i) chart.Series[i - 1].Caption = captions[i];

  bool anyRow = false;
  bool anyValue = false;
  // Decided by the first data row and kept for the rest, so a later row of another kind is an
  // error and not a change of axis.
  enum class TXKind : std::uint8_t { Unknown, Number, Time, Category } xKind = TXKind::Unknown;
  TDateReader dates(DateFormat_);
  std::int64_t categories = 0;
  while (NextRow()) {
    anyRow = true;
    if (Cells_.size() > header.size())
      Fail(Cells_[header.size()].Line, Cells_[header.size()].Column,
           "row has " + std::to_string(Cells_.size()) + " cells, expected " +
               std::to_string(header.size()) + " as in the header");
    for (std::size_t i = xKind == TXKind::Category ? 1 : 0; i < Cells_.size(); ++i)
      if (Cells_[i].Text.size() > MaxNumberBytes)
        Fail(Cells_[i].Line, Cells_[i].Column,
             "number longer than " + std::to_string(MaxNumberBytes >> 10) + " KiB");
    const TCell& xCell = Cells_[0];
    double x = 0.0;
    TNumberStatus status = TNumberStatus::Ok;
    // A given date format settles the matter. Otherwise numbers are tried before dates, so a
    // column of bare years such as 2024 is numeric.
    if (xKind == TXKind::Unknown) {
      // The first row tells what X is: numbers, dates and times, or categories.
      if (DateFormat_) {
        xKind = TXKind::Time;
      } else if (ParseValue(xCell.Text, x) != TNumberStatus::Malformed) {
        xKind = TXKind::Number;  // a number, or one that is out of range or not finite
      } else if (TDateReader::LooksLikeDate(xCell.Text)) {
        xKind = TXKind::Time;
      } else if (!IsMissingValue(xCell.Text)) {
        xKind = TXKind::Category;
      } else {
        xKind = TXKind::Number;  // reported below
      }
      if (xKind == TXKind::Category && xCell.Text.size() > MaxNumberBytes)
        xKind = TXKind::Number;  // reported below
    }
    switch (xKind) {
      case TXKind::Time:
        switch (dates.Read(xCell.Text, x)) {
          case TDateStatus::Ok:
            break;
          case TDateStatus::NotADate:
            Fail(xCell.Line, xCell.Column,
                 "expected a date or time, found " + Quoted(xCell.Text) + " for X" +
                     (DateFormat_ ? " (in the form " + *DateFormat_ + ")" : ""));
          case TDateStatus::Ambiguous:
            Fail(xCell.Line, xCell.Column,
                 "the date " + Quoted(xCell.Text) +
                     " reads as day/month and as month/day: give --date-format %d/%m/%Y or "
                     "%m/%d/%Y");
          case TDateStatus::Contradicts:
            Fail(xCell.Line, xCell.Column,
                 "the date " + Quoted(xCell.Text) +
                     " is not in the order of the dates above it: give --date-format");
        }
        break;
      case TXKind::Category:
        // Categories are placed at 0, 1, 2 and so on in row order; a repeated name gets a new
        // position.
        x = double(categories++);
        break;
      default:
        status = ParseValue(xCell.Text, x);
        // X has no gaps: a missing or malformed value is an error here, whereas in a series it may
        // be left out.
        if (status != TNumberStatus::Ok)
          Fail(xCell.Line, xCell.Column, NumberProblem(status, xCell.Text) + " for X");
    }
    // Each series gets the name in every row, short rows included, which keeps one name per point.
    if (xKind == TXKind::Category)
      for (TSeriesDescription& series : chart.Series) series.Names.emplace_back(xCell.Text);
    // A missing value is a gap in its series: the line breaks there, no bar is drawn.
    constexpr double Missing = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 1; i < Cells_.size(); ++i) {
      const TCell& cell = Cells_[i];
      double y = Missing;
      if (!cell.Text.empty()) {
        status = ParseValue(cell.Text, y);
        if (status != TNumberStatus::Ok) {
          if (!IsMissingValue(cell.Text))
            Fail(cell.Line, cell.Column,
                 NumberProblem(status, cell.Text) + " in series " + Quoted(captions[i]));
          // Set again because ParseValue was handed y and may have changed it.
          y = Missing;
        } else {
          anyValue = true;
        }
      }
      chart.Series[i - 1].Points.emplace_back(x, y);
    }
    // Fills up the row so that all series keep the same number of points. With four header cells
    // and two in the row, the second and third series get a gap.
    for (std::size_t i = Cells_.size(); i < header.size(); ++i)  // a short row
      chart.Series[i - 1].Points.emplace_back(x, Missing);
  }
  if (!anyRow) throw DataError(Name_ + ": empty data set: no rows after the header");
  // Rows alone are not enough: at least one series cell must have parsed as a number.
  if (!anyValue) throw DataError(Name_ + ": empty data set: no series has a value");
  // For numbers the kind stays unset, which leaves the chart's own default.
  if (xKind == TXKind::Time) chart.AxisXKind = plume::akTime;
  if (xKind == TXKind::Category) chart.AxisXKind = plume::akCategory;
  return chart;
}
