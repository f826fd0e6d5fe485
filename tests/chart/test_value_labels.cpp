// Value label boxes beside bars and points, and the thinning that keeps them apart.
#include <gtest/gtest.h>

#include <vector>

#include "chart/LabelPlacement.h"

TEST(ValueLabels, BoxesBesideBarsAndPoints) {
  const TSize text{20, 10};
  struct TCase {
    const char* Label;
    TRect Bar;
    bool Negative;
    TValueLabelPosition Position;
    TRect Expected;
  };
  const TCase cases[] = {
      {"above a positive bar", {100, 50, 130, 150}, false, vlAbove, {105, 38, 125, 48}},
      {"below a negative bar", {100, 150, 130, 200}, true, vlAbove, {105, 202, 125, 212}},
      {"inside a tall bar", {100, 50, 130, 150}, false, vlInside, {105, 95, 125, 105}},
      {"inside a bar too narrow: above", {100, 50, 110, 150}, false, vlInside, {95, 38, 115, 48}},
      {"inside a bar too low: above", {100, 140, 130, 150}, false, vlInside, {105, 128, 125, 138}},
      {"a negative bar not normalised", {100, 200, 130, 150}, true, vlAbove, {105, 202, 125, 212}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PlaceBarLabel(c.Bar, c.Negative, text, c.Position), c.Expected) << c.Label;
  }
  EXPECT_EQ(PlacePointLabel(TPoint{100, 100}, 3, text), (TRect{90, 85, 110, 95}));
}

TEST(ValueLabels, ThinningKeepsTheFirstOfOverlappingLabelsAndStaysInside) {
  const TRect area{0, 0, 200, 100};
  const std::vector<TRect> boxes = {
      {10, 10, 30, 20},    // kept
      {29, 15, 49, 25},    // shares column 29 and rows 15..19 with the first: dropped
      {30, 10, 50, 20},    // touches the first without sharing a pixel: kept
      {50, 19, 70, 29},    // shares nothing with the third (its rows start at 19, columns at 50)
      {190, 50, 210, 60},  // reaches outside the area: dropped
      {60, 60, 60, 70},    // empty: dropped
      {5, 5, 195, 95},     // huge, overlaps everything kept: dropped
  };
  EXPECT_EQ(ThinLabels(boxes, area),
            (std::vector<bool>{true, false, true, true, false, false, false}));
}

TEST(ValueLabels, ManyLabelsNeverOverlapAfterThinning) {
  // 5000 labels 24 pixels wide every 3 pixels along a slope: each kept box is checked against
  // every other kept one.
  std::vector<TRect> boxes;
  for (int i = 0; i < 5000; ++i) {
    const int x = i * 3, y = 1000 - (i % 400);
    boxes.push_back(TRect{x, y, x + 24, y + 12});
  }
  const std::vector<bool> kept = ThinLabels(boxes, TRect{0, 0, 20000, 2000});
  std::vector<TRect> shown;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (kept[i]) shown.push_back(boxes[i]);
  }
  ASSERT_GT(shown.size(), 500u);
  for (std::size_t a = 0; a < shown.size(); ++a) {
    for (std::size_t b = a + 1; b < shown.size() && shown[b].Left < shown[a].Right; ++b) {
      const bool overlap = shown[a].Top < shown[b].Bottom && shown[b].Top < shown[a].Bottom;
      ASSERT_FALSE(overlap) << a << " and " << b;
    }
  }
}
