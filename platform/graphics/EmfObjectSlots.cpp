/*
 * Hands out object-table indices, reusing released ones before the table grows.
 */
#include "platform/graphics/EmfObjectSlots.h"

namespace plume::emf {

std::uint32_t TObjectSlots::Allocate() {
  if (!Free_.empty()) {
    const std::uint32_t index = *Free_.begin();
    Free_.erase(Free_.begin());
    Used_[index] = true;
    return index;
  }
  // The size counts reserved index 0, so the last index granted is 0xFFFE.
  if (Used_.size() > MaxSlots) return 0;
  Used_.push_back(true);
  return static_cast<std::uint32_t>(Used_.size() - 1);
}

void TObjectSlots::Free(std::uint32_t index) {
  if (!Used(index) || index == 0) return;
  Used_[index] = false;
  Free_.insert(index);
}

}  // namespace plume::emf
