#include "platform/base/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace plume {

namespace detail {
TAdvise AdviseHugePages = [](void* address, std::size_t length, int advice) {
  return ::madvise(address, length, advice);
};
}  // namespace detail

namespace {

std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

// The length to map for `size` bytes: whole huge pages where they add at most an eighth,
// whole small pages otherwise. 0 when the length overflows.
std::size_t MappingLength(std::size_t size) {
  constexpr std::size_t kHuge = TLargeBuffer::HugePageSize;
  if (size > SIZE_MAX - 2 * kHuge) return 0;
  const std::size_t huge = RoundUp(size, kHuge);
  if (huge - size <= size / 8) return huge;
  return RoundUp(size, std::size_t(::sysconf(_SC_PAGESIZE)));
}

// Mapped blocks handed back, newest first, for new blocks of any content of the same length.
// Process-wide, so that a block freed on another thread than it was made on is found again.
class TKeptBlocks {
 public:
  // A kept block of `length` bytes, or nullptr.
  void* Take(std::size_t length) {
    const std::lock_guard<std::mutex> lock(Mutex_);
    for (std::size_t i = 0; i < Count_; ++i) {
      if (Blocks_[i].Length != length) continue;
      void* data = Blocks_[i].Data;
      std::move(Blocks_.begin() + std::ptrdiff_t(i) + 1, Blocks_.begin() + std::ptrdiff_t(Count_),
                Blocks_.begin() + std::ptrdiff_t(i));
      --Count_;
      Bytes_ -= length;
      return data;
    }
    return nullptr;
  }
  // Keeps the block, making room by unmapping the oldest; false when it is too large to keep.
  bool Keep(void* data, std::size_t length) {
    if (length > TLargeBuffer::MaxKept) return false;
    std::array<TBlock, kSlots> dropped{};
    std::size_t drops = 0;
    {
      const std::lock_guard<std::mutex> lock(Mutex_);
      while (Count_ == kSlots || Bytes_ + length > TLargeBuffer::MaxKept) {
        dropped[drops++] = Blocks_[--Count_];
        Bytes_ -= dropped[drops - 1].Length;
      }
      std::move_backward(Blocks_.begin(), Blocks_.begin() + std::ptrdiff_t(Count_),
                         Blocks_.begin() + std::ptrdiff_t(Count_) + 1);
      Blocks_[0] = TBlock{data, length};
      ++Count_;
      Bytes_ += length;
    }
    for (std::size_t i = 0; i < drops; ++i) ::munmap(dropped[i].Data, dropped[i].Length);
    return true;
  }

 private:
  struct TBlock {
    void* Data = nullptr;
    std::size_t Length = 0;
  };
  static constexpr std::size_t kSlots = 4;
  std::mutex Mutex_;
  std::array<TBlock, kSlots> Blocks_{};
  std::size_t Count_ = 0;
  std::size_t Bytes_ = 0;
};

// Never destroyed, as blocks may still come back during the program's exit; the system takes
// the kept ones back then.
TKeptBlocks& Kept() {
  alignas(TKeptBlocks) static unsigned char storage[sizeof(TKeptBlocks)];
  static TKeptBlocks* const kept = new (storage) TKeptBlocks;
  return *kept;
}

}  // namespace

TLargeBuffer::TLargeBuffer(std::size_t size, TContent content) : Size_(size) {
  if (size == 0) return;
  if (size < LargeSize) {
    Data_ = static_cast<std::uint8_t*>(content == Zeros ? std::calloc(size, 1) : std::malloc(size));
    if (Data_ == nullptr) throw std::bad_alloc();
    return;
  }
  const std::size_t length = MappingLength(size);
  if (length == 0) throw std::bad_alloc();
  if (content == AnyContent) {
    if (void* kept = Kept().Take(length)) {
      Data_ = static_cast<std::uint8_t*>(kept);
      Mapped_ = length;
      return;
    }
  }
  // A huge page more than needed, so that an aligned start lies inside; the rest is unmapped.
  const std::size_t reserve = length + HugePageSize;
  void* p = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = RoundUp(begin, HugePageSize);
  if (aligned > begin) ::munmap(p, aligned - begin);
  const std::uintptr_t end = begin + reserve;
  if (end > aligned + length)
    ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  Data_ = reinterpret_cast<std::uint8_t*>(aligned);
  Mapped_ = length;
  // Refused on systems without transparent huge pages: the mapping serves as it is.
  (void)detail::AdviseHugePages(Data_, Mapped_, MADV_HUGEPAGE);
}

TLargeBuffer::~TLargeBuffer() {
  Free();
}

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : Data_(std::exchange(other.Data_, nullptr)),
      Size_(std::exchange(other.Size_, 0)),
      Mapped_(std::exchange(other.Mapped_, 0)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    Data_ = std::exchange(other.Data_, nullptr);
    Size_ = std::exchange(other.Size_, 0);
    Mapped_ = std::exchange(other.Mapped_, 0);
  }
  return *this;
}

void TLargeBuffer::Free() noexcept {
  if (Data_ == nullptr) return;
  if (Mapped_ != 0) {
    if (!Kept().Keep(Data_, Mapped_)) ::munmap(Data_, Mapped_);
  } else {
    std::free(Data_);
  }
  Data_ = nullptr;
  Size_ = 0;
  Mapped_ = 0;
}

}  // namespace plume
