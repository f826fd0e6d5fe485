/*
 * Models save and restore with two stacks of equal depth, so testing one for emptiness covers
 * both.
 */
#include "platform/graphics/EmfPlayer.h"

#include <algorithm>
#include <iterator>

namespace plume::emf {

void TPlayerModel::Save(const TRect& clip) {
  Saved_.push_back(Now_);
  TRect inner;
  // The outermost save has no clip around it, so `clip` is intersected with itself.
  plume::gdi::IntersectRect(inner, Clips_.empty() ? clip : Clips_.back(), clip);
  Clips_.push_back(inner);
}

bool TPlayerModel::Restore() {
  if (Saved_.empty()) return false;
  Now_ = Saved_.back();
  Saved_.pop_back();
  Clips_.pop_back();
  return true;
}

bool TPlayerModel::Referenced(std::uint32_t index, bool includeNow) const {
  auto holds = [index](const TPlayerState& s) {
    // Index 0 would match a kind still marked 0 for the player's default.
    return std::find(std::begin(s.Selected), std::end(s.Selected), index) != std::end(s.Selected);
  };
  if (includeNow && holds(Now_)) return true;
  return std::any_of(Saved_.begin(), Saved_.end(), holds);
}

}  // namespace plume::emf
