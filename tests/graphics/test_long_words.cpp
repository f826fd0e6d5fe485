// Words longer than a line can lay out are cut to what it can before a text is read further;
// every other byte stays where it is.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics/LongWords.h"
#include "platform/graphics/TextLayout.h"

namespace {

// How far one word is kept: a line's laid-out part, for a word that begins the line.
std::size_t Keep() {
  static const std::string huge(std::size_t(1) << 21, 'w');
  return LaidOutPart(huge).size();
}

std::string Word(std::size_t length) {
  return std::string(length, 'w');
}

TEST(LongWords, FindBreakStopsAtBlanksAndLineBreaksOnly) {
  // Each break at every place of the blocks the search reads at once, among bytes that look
  // alike to a quick test (controls, '!', bytes of multi-byte characters).
  for (const char brk : {' ', '\t', '\r', '\n'}) {
    for (std::size_t at = 0; at < 100; ++at) {
      std::string text(100, 'w');
      for (std::size_t i = 0; i < text.size(); i += 7) text[i] = "\x01\x1F!\x80\xFF\x0B"[i % 6];
      text[at] = brk;
      for (std::size_t i = 0; i < at; ++i) ASSERT_FALSE(text[i] == ' ' || text[i] == '\t');
      EXPECT_EQ(FindBreak(text, 0), at) << int(brk) << " at " << at;
      EXPECT_EQ(FindBreak(text, at + 1), text.size());
    }
  }
  EXPECT_EQ(FindBreak("ab", 5), 2u);
}

TEST(LongWords, OnlyWordsLongerThanALineCanShowAreCut) {
  const std::size_t keep = Keep();
  ASSERT_GT(keep, 1000u);
  const std::string words = [] {
    std::string text;
    while (text.size() < 3 * Keep()) text += "wwww ";
    return text;
  }();
  struct Row {
    const char* label;
    std::string text, shortened;
  };
  const Row rows[] = {
      {"short words", words, words},
      {"one word as long as kept", Word(keep) + " " + words, Word(keep) + " " + words},
      {"one word longer", Word(keep + 1), Word(keep)},
      {"at the start, the middle and the end",
       Word(3 * keep) + "\r\nab\t" + Word(keep + 10) + " cd " + Word(2 * keep + 3),
       Word(keep) + "\r\nab\t" + Word(keep) + " cd " + Word(keep)},
      // A word beginning anywhere with respect to the windows the text is looked at in.
      {"after an odd start", words.substr(0, keep / 2 - 3) + " " + Word(keep + 5) + "\n" + words,
       words.substr(0, keep / 2 - 3) + " " + Word(keep) + "\n" + words},
      {"after a window's start", words.substr(0, keep / 2) + " " + Word(keep + 5),
       words.substr(0, keep / 2) + " " + Word(keep)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string copy;
    const std::string_view shortened = WithShortWords(row.text, copy);
    EXPECT_TRUE(shortened == row.shortened)
        << shortened.size() << " bytes, not " << row.shortened.size();
    // A text without a long word is not copied.
    if (row.text == row.shortened) {
      EXPECT_EQ(shortened.data(), row.text.data());
    }
  }
}

}  // namespace
