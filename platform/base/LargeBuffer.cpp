#include "platform/base/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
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

}  // namespace

TLargeBuffer::TLargeBuffer(std::size_t size) : Size_(size) {
  if (size == 0) return;
  if (size < LargeSize) {
    Data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (Data_ == nullptr) throw std::bad_alloc();
    return;
  }
  const std::size_t length = MappingLength(size);
  if (length == 0) throw std::bad_alloc();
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
    ::munmap(Data_, Mapped_);
  } else {
    std::free(Data_);
  }
  Data_ = nullptr;
  Size_ = 0;
  Mapped_ = 0;
}

}  // namespace plume
