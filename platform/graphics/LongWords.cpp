#include "platform/graphics/LongWords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/graphics/TextLayout.h"

namespace {

bool IsBreak(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether any of the 32 bytes at `p` is below 0x21 (blanks and line breaks are): the classic
// test for a zero byte, applied to each byte minus 0x21 in words of eight; bytes of 0x80 and
// above never count. A long word is so read at about the speed of memory.
bool HasByteBelow21(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::uint64_t words[4];
  std::memcpy(words, p, sizeof words);
  std::uint64_t any = 0;
  for (const std::uint64_t w : words) any |= (w - 0x21 * kOnes) & ~w;
  return (any & (0x80 * kOnes)) != 0;
}

}  // namespace

std::size_t FindBreak(std::string_view text, std::size_t from) {
  std::size_t i = std::min(from, text.size());
  constexpr std::size_t kBlock = 32;
  while (i < text.size()) {
    if (text.size() - i >= kBlock && !HasByteBelow21(text.data() + i)) {
      i += kBlock;
      continue;
    }
    const std::size_t end = std::min(text.size(), i + kBlock);
    for (; i < end; ++i) {
      if (IsBreak(text[i])) return i;
    }
  }
  return text.size();
}

std::string_view WithShortWords(std::string_view text, std::string& copy) {
  const std::size_t keep = LaidOutPart(text).size();
  if (text.size() <= keep) return text;
  // A word longer than `keep` holds a whole aligned window of half that length: only windows
  // without a break lead to a word that is looked at, so that a text of short words costs a
  // few bytes per window.
  const std::size_t window = keep / 2;
  std::size_t copied = 0;  // text before this is in the copy, when one is made
  bool made = false;
  for (std::size_t at = 0; at + window <= text.size();) {
    const std::size_t end = FindBreak(text, at);
    if (end - at >= window) {
      // The word holding the window starts after the break before it, in the window before.
      std::size_t start = at;
      while (start > copied && !IsBreak(text[start - 1])) --start;
      if (end - start > keep) {
        copy.append(text.substr(copied, start + keep - copied));
        copied = end;
        made = true;
      }
    }
    at = (end / window + 1) * window;
  }
  if (!made) return text;
  copy.append(text.substr(std::min(copied, text.size())));
  return copy;
}
