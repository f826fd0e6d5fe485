#pragma once
// Checks the text of a JSON chart description, piece by piece as it is read, for a number
// longer than MaxNumberBytes or a string longer than MaxTitleBytes, before it is parsed: a
// file of one endless number fails at once instead of being read whole and echoed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TJsonBounds {
 public:
  // Name and FirstLine place errors: "NAME:LINE:COLUMN: number longer than 4 KiB".
  explicit TJsonBounds(std::string Name, std::int64_t FirstLine = 1);

  // The next piece of the text. Raises a data error at the start of the first value too long.
  void Feed(std::string_view Piece);

 private:
  [[noreturn]] void Fail(const std::string& What) const;

  std::string Name_;
  std::int64_t Line_;
  std::int64_t Column_ = 0;  // of the byte last read
  bool InString_ = false;
  bool Escaped_ = false;
  std::size_t Run_ = 0;  // bytes of the string or number being read
  std::int64_t RunLine_ = 0;
  std::int64_t RunColumn_ = 0;
};
