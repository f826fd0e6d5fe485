// The buffer behind a series capacity: the last N values, the oldest dropped.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "chart/RingBuffer.h"

namespace {

// Fills small ring buffers past their capacity and checks what stays, what is dropped and in what
// order. Contents reads a buffer by index, oldest first, so the tests see the logical order and
// not where items are stored.
std::vector<int> Contents(const TRingBuffer<int>& ring) {
  std::vector<int> out;
  for (std::size_t i = 0; i < ring.size(); ++i) out.push_back(ring[i]);
  return out;
}

}  // namespace

TEST(RingBuffer, KeepsTheLastItemsOldestFirst) {
  TRingBuffer<int> ring(3);
  // A value never pushed, so it shows that the pointer is left alone until something is really
  // dropped.
  int dropped = -1;
  EXPECT_FALSE(ring.push_back(1, &dropped));
  EXPECT_FALSE(ring.push_back(2, &dropped));
  EXPECT_FALSE(ring.push_back(3, &dropped));
  EXPECT_EQ(dropped, -1);
  EXPECT_TRUE(ring.push_back(4, &dropped));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(ring.push_back(5, &dropped));
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(Contents(ring), (std::vector<int>{3, 4, 5}));
  EXPECT_THROW(ring.at(3), std::out_of_range);
}

TEST(RingBuffer, EraseAfterWrappingKeepsTheOrder) {
  TRingBuffer<int> ring(4);
  for (int i = 1; i <= 6; ++i) ring.push_back(i);  // 3 4 5 6, wrapped
  ring.erase(1);
  EXPECT_EQ(Contents(ring), (std::vector<int>{3, 5, 6}));
  ring.push_back(7);
  // The erased item freed a place, so 7 fits and only 8 pushes out the oldest, 3.
  ring.push_back(8);
  EXPECT_EQ(Contents(ring), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_THROW(ring.erase(4), std::out_of_range);
  ring.clear();
  EXPECT_TRUE(ring.empty());
  ring.push_back(9);
  EXPECT_EQ(Contents(ring), (std::vector<int>{9}));
}

TEST(RingBuffer, CapacityZeroKeepsNothing) {
  TRingBuffer<std::string> ring(0);
  std::string dropped;
  // With no room at all, the new item itself is the one dropped and handed back.
  EXPECT_TRUE(ring.push_back("a", &dropped));
  EXPECT_EQ(dropped, "a");
  EXPECT_TRUE(ring.empty());
}
