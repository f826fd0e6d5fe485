#pragma once
/// @file
/// A buffer that keeps the last Capacity items appended to it: appending to a full buffer drops
/// the oldest item, in constant time, without moving the others.

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

/// The slot of logical position Index in a ring of Capacity slots whose oldest item is in slot
/// Head (Head and Index below Capacity).
constexpr std::size_t RingSlot(std::size_t Head, std::size_t Index, std::size_t Capacity) {
  const std::size_t slot = Head + Index;
  return slot >= Capacity ? slot - Capacity : slot;
}

/// The last Capacity() items appended, oldest first. Capacity 0 keeps nothing.
template <class T>
class TRingBuffer {
 public:
  explicit TRingBuffer(std::size_t Capacity) : Capacity_(Capacity) {}

  std::size_t Capacity() const { return Capacity_; }
  std::size_t size() const { return Items_.size(); }
  bool empty() const { return Items_.empty(); }
  bool full() const { return Items_.size() == Capacity_; }

  /// Appends Item; when the buffer is full, the oldest item gives way and is returned through
  /// Dropped (true then). Constant time.
  bool push_back(T Item, T* Dropped = nullptr) {
    if (Capacity_ == 0) {
      if (Dropped != nullptr) *Dropped = std::move(Item);
      return true;
    }
    if (!full()) {
      Items_.push_back(std::move(Item));
      return false;
    }
    if (Dropped != nullptr) *Dropped = std::move(Items_[Head_]);
    Items_[Head_] = std::move(Item);
    Head_ = RingSlot(Head_, 1, Capacity_);
    return true;
  }

  /// The item at logical position Index (0: the oldest); Index must be below size().
  ///@{
  T& operator[](std::size_t Index) { return Items_[RingSlot(Head_, Index, Items_.size())]; }
  const T& operator[](std::size_t Index) const {
    return Items_[RingSlot(Head_, Index, Items_.size())];
  }
  ///@}
  /// Raises std::out_of_range at or past size().
  const T& at(std::size_t Index) const {
    if (Index >= size()) throw std::out_of_range("ring buffer index out of range");
    return (*this)[Index];
  }

  /// Removes the item at logical position Index; the items after it move up by one. Linear in
  /// the number of items.
  void erase(std::size_t Index) {
    if (Index >= size()) throw std::out_of_range("ring buffer index out of range");
    Linearize();
    Items_.erase(Items_.begin() + std::ptrdiff_t(Index));
  }

  /// Removes every item; the capacity stays.
  void clear() {
    Items_.clear();
    Head_ = 0;
  }

 private:
  // Puts the oldest item into slot 0, so the slots are in logical order again.
  void Linearize() {
    if (Head_ == 0) return;
    std::vector<T> ordered;
    ordered.reserve(Items_.size());
    for (std::size_t i = 0; i < Items_.size(); ++i) ordered.push_back(std::move((*this)[i]));
    Items_ = std::move(ordered);
    Head_ = 0;
  }

  std::size_t Capacity_;
  std::size_t Head_ = 0;
  std::vector<T> Items_;
};
