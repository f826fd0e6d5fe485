/*
 * Walks the text byte by byte, telling strings from the rest and counting the bytes of the current
 * string or number, so no token needs to be stored. Position, count and string state live in the
 * object and carry over between calls to Feed, so a value split across pieces is still measured
 * whole.
 */
#include "cli/JsonBounds.h"

#include <utility>

#include "cli/CliError.h"
#include "cli/InputLimits.h"

namespace {

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

TJsonBounds::TJsonBounds(std::string Name, std::int64_t FirstLine)
    : Name_(std::move(Name)), Line_(FirstLine) {}

void TJsonBounds::Fail(const std::string& What) const {
  throw DataError(Name_ + ":" + std::to_string(RunLine_) + ":" + std::to_string(RunColumn_) + ": " +
                  What)
      .Place(What, std::nullopt, RunColumn_);
}

void TJsonBounds::Feed(std::string_view Piece) {
  for (const char c : Piece) {
    if (c == '\n') {
      ++Line_;
      Column_ = 0;
    } else {
      ++Column_;
    }
    if (InString_) {
      if (++Run_ > MaxTitleBytes)
        Fail("text longer than " + std::to_string(MaxTitleBytes >> 20) + " MiB");
      if (Escaped_) {
        Escaped_ = false;
      } else if (c == '\\') {
        Escaped_ = true;
      } else if (c == '"') {
        InString_ = false;
        Run_ = 0;
      }
      continue;
    }
    // The e of true or false also starts a run here; the next other byte ends it.
    if (IsNumberByte(c)) {
      if (Run_++ == 0) {
        RunLine_ = Line_;
        RunColumn_ = Column_;
      }
      if (Run_ > MaxNumberBytes)
        Fail("number longer than " + std::to_string(MaxNumberBytes >> 10) + " KiB");
      continue;
    }
    Run_ = 0;
    if (c == '"') {
      InString_ = true;
      RunLine_ = Line_;
      RunColumn_ = Column_;
    }
  }
}
