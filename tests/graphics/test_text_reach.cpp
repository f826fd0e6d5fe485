// A line of text is laid out as far as its glyphs can be placed (a little short of 2^21
// pixels): a longer text is measured, drawn and placed as the prefix that reaches there, and a
// shorter one whole, however long it is in bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"

namespace {

constexpr std::int64_t kReach = (std::int64_t(1) << 21) - (std::int64_t(1) << 16);

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TextReach, ALineIsLaidOutAsFarAsItsGlyphsCanBePlaced) {
  struct Row {
    const char* label;
    std::string text;
    bool whole;  // narrower than the reach
  };
  const Row rows[] = {
      {"one word, wider than the reach", std::string(30000, 'w'), false},
      {"words, wider than the reach", Repeated("wwww ", 6000), false},
      {"accents and an embedded NUL", Repeated(std::string("\xC3\xA9w\0w", 5), 6000), false},
      {"long in bytes, narrow", std::string(30000, 'i') + Repeated("\xE2\x80\x8B", 100000), true},
      {"just narrower than the reach", std::string(12000, 'w'), true},
  };
  TLogFont font;
  font.Height = -160;  // large glyphs reach far in few characters
  font.FaceName = "Arial";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const TTextPlacement placed = PlaceText(font, row.text);
    const std::int32_t width = MeasureText(font, row.text).cx;
    std::u16string utf16;
    const std::vector<std::int32_t> advances = TextAdvances(font, row.text, utf16);
    std::int64_t sum = 0;
    for (const std::int32_t a : advances) sum += a;
    EXPECT_EQ(sum, width);
    ASSERT_FALSE(placed.Clusters.empty());
    const TTextCluster& last = placed.Clusters.back();
    EXPECT_LE(last.X + last.Width, double(kReach) + 1);
    EXPECT_EQ(width, MeasureText(font, placed.Text).cx);
    // An embedded NUL is laid out as a replacement character, two bytes longer.
    const std::size_t laidOut =
        row.text.size() + 2 * std::size_t(std::count(row.text.begin(), row.text.end(), '\0'));
    if (row.whole) {
      EXPECT_EQ(placed.Text.size(), laidOut);
      EXPECT_LT(width, kReach);
    } else {
      // A prefix that stops within a glyph of the reach.
      EXPECT_LT(placed.Text.size(), laidOut);
      EXPECT_EQ(row.text.compare(0, 3, placed.Text, 0, 3), 0);
      EXPECT_GT(width, kReach + font.Height);
      EXPECT_LE(width, kReach);
    }
  }
}

}  // namespace
