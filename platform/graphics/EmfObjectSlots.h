#pragma once
/// @file
/// The metafile's object table: which indices hold a created pen, brush or font. A new object
/// takes the lowest free index from 1 on (index 0 is reserved by the format), so the header's
/// handle count stays at the peak number of live objects plus one.

#include <cstdint>
#include <set>
#include <vector>

namespace plume::emf {

/// Allocation of object-table indices; see the file's description.
class TObjectSlots {
 public:
  /// The most indices in use: the header's handle count (highest index + 1) is 16 bits.
  static constexpr std::uint32_t MaxSlots = 0xFFFE;

  /// Takes the lowest free index; 0 when all MaxSlots indices are in use.
  std::uint32_t Allocate();
  /// Gives an index back; an index not in use is ignored.
  void Free(std::uint32_t index);
  /// Whether the index is in use.
  bool Used(std::uint32_t index) const { return index < Used_.size() && Used_[index]; }
  /// One past the highest index ever taken: every index in use lies below it.
  std::uint32_t End() const { return static_cast<std::uint32_t>(Used_.size()); }
  /// The highest index ever taken, 0 when none was.
  std::uint32_t MaxIndex() const { return End() - 1; }

 private:
  std::vector<bool> Used_ = std::vector<bool>(1, true);  ///< index 0 is never handed out
  std::set<std::uint32_t> Free_;                         ///< released indices, lowest first
};

}  // namespace plume::emf
