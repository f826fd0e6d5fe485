#pragma once
/// @file
/// Memory for pixel and work buffers, with a cheap first touch when they are large.

#include <cstddef>
#include <cstdint>

namespace plume {

/// A block of memory that it owns, zero-filled unless told otherwise. Blocks of LargeSize bytes
/// and more are mapped on their own, aligned to a huge page (2 MiB) and advised for transparent
/// huge pages: their first touch then costs one page fault a huge page instead of one every
/// 4 KiB, and handing them back is one unmapping. The mapping is rounded up to whole huge pages
/// only where that adds at most an eighth of the size (a larger rest keeps 4 KiB pages), so memory
/// use grows little. Where the system has no huge pages, or refuses the advice, such a block is a
/// plain mapping. Smaller blocks come from the heap, as they did.
///
/// A block that is only written before it is read (a surface's pixels) may ask for any content:
/// it may then be one of a few mapped blocks of the same length handed back lately, which costs
/// no fault and no clearing at all (a batch of same-sized charts), or heap memory not cleared.
/// Such kept blocks stay with the process, at most MaxKept bytes of them.
class TLargeBuffer {
 public:
  /// What the bytes of a new block hold.
  enum TContent { Zeros, AnyContent };

  /// Blocks from this size on are mapped on their own.
  static constexpr std::size_t LargeSize = std::size_t(1) << 20;
  /// The size of a huge page that the mappings are aligned to.
  static constexpr std::size_t HugePageSize = std::size_t(2) << 20;

  TLargeBuffer() = default;
  /// `size` bytes, zeros unless AnyContent is asked for; raises std::bad_alloc when they cannot
  /// be had.
  explicit TLargeBuffer(std::size_t size, TContent content = Zeros);
  ~TLargeBuffer();
  /// Takes over the other's block; the other is left empty.
  ///@{
  TLargeBuffer(TLargeBuffer&& other) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
  ///@}
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  /// The first byte (nullptr for an empty block) and the size asked for.
  ///@{
  std::uint8_t* Data() const { return Data_; }
  std::size_t Size() const { return Size_; }
  ///@}
  /// The bytes reserved for the block: its size, or its mapping's length when mapped.
  std::size_t Reserved() const { return Mapped_ != 0 ? Mapped_ : Size_; }
  /// True when the block is a mapping of its own (LargeSize bytes and more).
  bool Mapped() const { return Mapped_ != 0; }
  /// The most bytes of mapped blocks handed back that are kept for reuse, process-wide.
  static constexpr std::size_t MaxKept = std::size_t(16) << 20;

 private:
  void Free() noexcept;

  std::uint8_t* Data_ = nullptr;
  std::size_t Size_ = 0;
  std::size_t Mapped_ = 0;  ///< the mapping's length, 0 for a block from the heap
};

namespace detail {
/// The call that gives the huge-page advice (madvise by default). A refused advice only costs
/// the speed of the first touch; tests put a call in its place that refuses it.
using TAdvise = int (*)(void* address, std::size_t length, int advice);
/// The advice call in use.
extern TAdvise AdviseHugePages;
}  // namespace detail

}  // namespace plume
