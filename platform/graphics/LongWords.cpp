#include "platform/graphics/LongWords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/graphics/TextLayout.h"

namespace {

bool IsBreak(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether any of the eight bytes in `word` is below 0x21 (blanks and line breaks are): the
// classic test for a zero byte, applied to each byte minus 0x21; bytes of 0x80 and above
// never count.
bool HasByteBelow21(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  return ((word - 0x21 * kOnes) & ~word & (0x80 * kOnes)) != 0;
}

}  // namespace

std::size_t FindBreak(std::string_view text, std::size_t from) {
  std::size_t i = std::min(from, text.size());
  while (i < text.size()) {
    if (text.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (!HasByteBelow21(word)) {
        i += 8;
        continue;
      }
    }
    const std::size_t end = std::min(text.size(), i + 8);
    for (; i < end; ++i) {
      if (IsBreak(text[i])) return i;
    }
  }
  return text.size();
}

std::string_view WithShortWords(std::string_view text, std::string& copy) {
  const std::size_t keep = LaidOutPart(text).size();
  if (text.size() <= keep) return text;
  copy.clear();
  std::size_t copied = 0;  // text before this is in the copy, when one is made
  std::size_t start = 0;   // of the current word
  while (start < text.size()) {
    const std::size_t end = FindBreak(text, start);
    if (end - start > keep) {
      copy.append(text.substr(copied, start + keep - copied));
      copied = end;
    }
    start = end + 1;
  }
  if (copied == 0) return text;
  copy.append(text.substr(std::min(copied, text.size())));
  return copy;
}
