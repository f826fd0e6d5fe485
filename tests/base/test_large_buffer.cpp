// Large buffers: zero-filled and writable at every size about the thresholds, mapped on their
// own and aligned to a huge page from LargeSize on, little larger than asked, and as usable
// when the huge-page advice is refused. Mapped blocks handed back serve new blocks of the same
// length that may hold anything, never those that must be zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/LargeBuffer.h"

namespace {

using plume::TLargeBuffer;

constexpr std::size_t kHuge = TLargeBuffer::HugePageSize;

// Every byte zero, then every byte written (a block shorter than its size faults here).
void ExpectZeroAndWritable(const TLargeBuffer& b, std::size_t size) {
  ASSERT_NE(b.Data(), nullptr);
  ASSERT_EQ(b.Size(), size);
  EXPECT_TRUE(std::all_of(b.Data(), b.Data() + size, [](std::uint8_t v) { return v == 0; }));
  std::memset(b.Data(), 0xAB, size);
  EXPECT_EQ(b.Data()[size - 1], 0xAB);
}

}  // namespace

TEST(LargeBuffer, ZeroFilledAndWritableAtEverySize) {
  const std::size_t sizes[] = {1,
                               TLargeBuffer::LargeSize - 1,
                               TLargeBuffer::LargeSize,
                               TLargeBuffer::LargeSize + 1,
                               kHuge - 1,
                               kHuge + 4097,              // a rest too large to round up
                               3 * kHuge + 5,             // a rest of a few bytes
                               5 * kHuge - 12345,         // rounded up to whole huge pages
                               600 * 800 * 4 + 4 * 800};  // a chart's pixels, with a row more
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const TLargeBuffer b(size);
    ExpectZeroAndWritable(b, size);
    EXPECT_EQ(b.Mapped(), size >= TLargeBuffer::LargeSize);
    EXPECT_GE(b.Reserved(), size);
    if (b.Mapped()) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.Data()) % kHuge, 0u);
      // Whole small pages, or whole huge pages where they add at most an eighth.
      EXPECT_LE(b.Reserved() - size, std::max<std::size_t>(size / 8, 4095));
    }
  }
  const TLargeBuffer none(0);
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

TEST(LargeBuffer, MovesHandTheBlockOver) {
  TLargeBuffer a(3 * kHuge);
  std::uint8_t* const block = a.Data();
  TLargeBuffer b(std::move(a));
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(b.Data(), block);
  a = TLargeBuffer(100);  // from the heap, into the emptied one
  b = std::move(a);       // the mapped block is handed back, the small one taken over
  EXPECT_EQ(a.Data(), nullptr);
  ASSERT_NE(b.Data(), nullptr);
  EXPECT_FALSE(b.Mapped());
  ExpectZeroAndWritable(b, 100);
}

TEST(LargeBuffer, RefusedAdviceAndImpossibleSizes) {
  const plume::detail::TAdvise advise = plume::detail::AdviseHugePages;
  int refused = 0;
  static int* count = nullptr;
  count = &refused;
  plume::detail::AdviseHugePages = [](void*, std::size_t, int) {
    ++*count;
    errno = EINVAL;
    return -1;
  };
  {
    const TLargeBuffer b(4 * kHuge + 100);
    ExpectZeroAndWritable(b, 4 * kHuge + 100);
  }
  plume::detail::AdviseHugePages = advise;
  EXPECT_EQ(refused, 1);
  EXPECT_THROW(TLargeBuffer{SIZE_MAX}, std::bad_alloc);
  EXPECT_THROW(TLargeBuffer{SIZE_MAX / 2}, std::bad_alloc);
}

TEST(LargeBuffer, HandedBackBlocksServeOnlyBlocksOfAnyContent) {
  const std::size_t size = 3 * kHuge + 100;
  std::uint8_t* block = nullptr;
  {
    const TLargeBuffer a(size, TLargeBuffer::AnyContent);
    block = a.Data();
    std::memset(a.Data(), 0xCD, size);
  }
  {
    // Zeros asked for: a fresh block, whatever is kept.
    const TLargeBuffer zeros(size);
    ExpectZeroAndWritable(zeros, size);
  }
  {
    // The block handed back first (the zeros came back after it, newer).
    const TLargeBuffer any(size, TLargeBuffer::AnyContent);
    const TLargeBuffer other(size, TLargeBuffer::AnyContent);
    EXPECT_TRUE(any.Data() == block || other.Data() == block);
    EXPECT_NE(any.Data(), other.Data());
    std::memset(any.Data(), 1, size);
    std::memset(other.Data(), 2, size);
    EXPECT_EQ(any.Data()[size - 1], 1);
  }
  // More than can be kept: each block its own, and all of them usable.
  std::vector<TLargeBuffer> many;
  for (int i = 0; i < 12; ++i) many.emplace_back(size, TLargeBuffer::AnyContent);
  many.clear();
  for (int i = 0; i < 12; ++i) {
    many.emplace_back(size, TLargeBuffer::AnyContent);
    std::memset(many.back().Data(), i, size);
  }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(many[std::size_t(i)].Data()[size / 2], i);
  const TLargeBuffer huge(TLargeBuffer::MaxKept + 1, TLargeBuffer::AnyContent);
  EXPECT_TRUE(huge.Mapped());
}
