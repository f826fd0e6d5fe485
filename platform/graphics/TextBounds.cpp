#include "platform/graphics/TextBounds.h"

#include <algorithm>
#include <limits>

#include "platform/graphics/LongWords.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// The first prefix tried; each further one is twice as long, so that the work stays within
// twice what the lines found need.
constexpr std::size_t kFirstPrefix = std::size_t(1) << 12;

bool IsBreak(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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
