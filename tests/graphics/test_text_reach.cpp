// A line of text is laid out as far as its glyphs stay within 2^18 pixels (four times the
// largest surface) and its characters within a weight of 2^16, where tabs and characters
// ignored when drawn weigh 16: a longer text is measured, drawn and placed as the prefix that
// reaches there, and a shorter one whole, however long it is in bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"

namespace {

constexpr std::int64_t kReach = std::int64_t(1) << 18;

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

const std::string kZeroWidthSpace = "\xE2\x80\x8B";

TEST(TextReach, ALineIsLaidOutAsFarAsItsGlyphsCanBePlaced) {
  enum TCut { cWhole, cAtReach, cAtWeight };
  struct Row {
    const char* label;
    std::string text;
    TCut cut;
  };
  const Row rows[] = {
      {"one word, wider than the reach", std::string(30000, 'w'), cAtReach},
      {"words, wider than the reach", Repeated("wwww ", 6000), cAtReach},
      {"accents and an embedded NUL", Repeated(std::string("\xC3\xA9w\0w", 5), 6000), cAtReach},
      {"short in bytes, wider than the reach", std::string(3000, 'w'), cAtReach},
      {"long in bytes, narrow", std::string(6000, 'i') + Repeated(kZeroWidthSpace, 3000), cWhole},
      {"just narrower than the reach", std::string(2200, 'w'), cWhole},
      {"a long run of zero-width characters", "ab" + Repeated(kZeroWidthSpace, 5000) + "w",
       cAtWeight},
      {"a long run of variation selectors", "a" + Repeated("\xEF\xB8\x8F", 5000), cAtWeight},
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
    EXPECT_LE(width, kReach);
    if (row.cut == cWhole) {
      EXPECT_EQ(placed.Text.size(), laidOut);
    } else {
      EXPECT_LT(placed.Text.size(), laidOut);
      EXPECT_EQ(row.text.compare(0, 2, placed.Text, 0, 2), 0);
    }
    // A prefix cut at the reach stops within a glyph of it.
    if (row.cut == cAtReach) {
      EXPECT_GT(width, kReach + font.Height);
    } else if (row.cut == cAtWeight) {
      EXPECT_LT(width, kReach / 2);
    }
  }
}

// However long the line, only its laid-out part is read: a text of many megabytes measures as
// its first part does, and a line exactly as long as that part is kept whole by it.
TEST(TextReach, OnlyTheLaidOutPartOfALineIsRead) {
  const std::string huge(std::size_t(1) << 24, 'w');
  const std::string_view part = LaidOutPart(huge);
  ASSERT_LT(part.size(), std::size_t(1) << 20);
  EXPECT_EQ(LaidOutPart(part).size(), part.size());
  TLogFont font;
  EXPECT_EQ(MeasureText(font, huge).cx, MeasureText(font, part).cx);
  EXPECT_EQ(PlaceText(font, huge).Text, PlaceText(font, part).Text);
}

}  // namespace
