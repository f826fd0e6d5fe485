#include "platform/graphics/TextBounds.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// The first prefix tried; each further one is twice as long, so that the work stays within
// twice what the lines found need.
constexpr std::size_t kFirstPrefix = std::size_t(1) << 12;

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

// The end of the prefix of about `length` bytes: just before the last blank or line break at
// or before it, else just before the first one after it; the whole text without one.
std::size_t PrefixEnd(std::string_view text, std::size_t length) {
  if (length >= text.size()) return text.size();
  for (std::size_t i = length; i > 0; --i) {
    if (IsBreak(text[i])) return i;
  }
  return FindBreak(text, length);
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

std::size_t WrappedPrefixLength(TDeviceContext& dc, std::string_view text, std::int64_t width,
                                std::int64_t lines) {
  const std::int64_t lineHeight = std::max(1, GetTextMetrics(dc.Font()).Height);
  const std::int32_t right =
      std::int32_t(std::clamp<std::int64_t>(width, 0, std::numeric_limits<std::int32_t>::max()));
  for (std::size_t tried = kFirstPrefix;; tried *= 2) {
    const std::size_t end = PrefixEnd(text, tried);
    if (end == text.size()) return end;
    TRect box{0, 0, right, 0};
    const std::int64_t height = dc.DrawText(text.substr(0, end), box, DT_CALCRECT | DT_WORDBREAK);
    if (height / lineHeight > lines) return end;
    if (tried > text.size()) return text.size();
  }
}
