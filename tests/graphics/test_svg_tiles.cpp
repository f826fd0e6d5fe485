// The vector form of SVG hatch tiles: small embedded PNGs become shapes; anything else,
// including broken or hostile markup, passes through unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/SvgTiles.h"

namespace {

// A 2 x 1 RGB PNG: a black pixel, then a white one.
constexpr const char* kTwoPixels =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAD0lEQVR4nGNgYGD4//8/"
    "AAYBAv4CsjmuAAAAAElFTkSuQmCC";

std::string Image(const std::string& href) {
  return "<image id=\"image7\" width=\"2\" height=\"1\" xlink:href=\"" + href + "\"/>";
}

}  // namespace

TEST(SvgTiles, SmallPngBecomesOnePathPerColour) {
  const std::string svg = "<defs>" + Image(std::string("data:image/png;base64,") + kTwoPixels) +
                          "</defs><use xlink:href=\"#image7\"/>";
  EXPECT_EQ(VectorizeImageTiles(svg),
            "<defs><g id=\"image7\"><path fill=\"#000000\" d=\"M0 0h1v1h-1z\"/>"
            "<path fill=\"#FFFFFF\" d=\"M1 0h1v1h-1z\"/></g></defs><use xlink:href=\"#image7\"/>");
}

TEST(SvgTiles, AnythingElsePassesUnchanged) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no image", "<svg><rect/></svg>"},
      {"external picture", Image("picture.png")},
      {"not base64", Image("data:image/png;base64,@@@@")},
      {"truncated PNG", Image("data:image/png;base64,iVBORw0KGgo")},
      {"JPEG", Image("data:image/jpeg;base64,/9j/4AAQ")},
      {"unterminated tag", "<image id=\"a\" xlink:href=\"data:image/png;base64,"},
      {"no id", "<image xlink:href=\"data:image/png;base64," + std::string(kTwoPixels) + "\"/>"},
      {"empty", ""},
  };
  for (const auto& [label, svg] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(VectorizeImageTiles(svg), svg);
  }
}
