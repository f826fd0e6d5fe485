// Stable SVG ids: Cairo's counter-named surfaces and images renumbered in document order,
// references with them, and nothing else touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/SvgIds.h"

// Images and surfaces are counted separately from 1, in the order their ids are defined, not
// referenced: image173 comes first and becomes image1, image9 becomes image2, though the reference
// to image9 precedes the other, and surface1448 becomes surface1.
TEST(SvgIds, SurfacesAndImagesAreNumberedInDocumentOrder) {
  // Each row holds a label, then the input and the exact output; the rows after the first expect
  // their input back.
  const std::vector<std::pair<const char*, std::pair<std::string, std::string>>> cases = {
      {"ids and references",
       {"<image id=\"image173\"/><image id=\"image9\"/><use xlink:href=\"#image9\"/>"
        "<use xlink:href=\"#image173\"/><g id=\"surface1448\">",
        "<image id=\"image1\"/><image id=\"image2\"/><use xlink:href=\"#image2\"/>"
        "<use xlink:href=\"#image1\"/><g id=\"surface1\">"}},
      {"other ids and texts untouched",
       {"<g id=\"glyph0-1\"/><pattern id=\"pattern7\"/><text>image12\" surface3\"</text>",
        "<g id=\"glyph0-1\"/><pattern id=\"pattern7\"/><text>image12\" surface3\"</text>"}},
      {"prefix without number", {"<g id=\"surface\"/>", "<g id=\"surface\"/>"}},
      {"unterminated", {"<g id=\"surface12", "<g id=\"surface12"}},
      {"empty", {"", ""}},
  };
  for (const auto& [label, io] : cases) {
    SCOPED_TRACE(label);
    // Comparing whole strings also catches a change outside the ids.
    EXPECT_EQ(NumberSurfaceIds(io.first), io.second);
  }
}
