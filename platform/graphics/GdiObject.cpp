#include "platform/graphics/GdiObject.h"

#include <atomic>

std::uint64_t TGdiObject::NextId() {
  // Constant-initialised, so objects made during static initialisation get ids too.
  static constinit std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
