#pragma once
/// @file
/// What a metafile player's device context holds at the current point of a recording: the
/// selected pen, brush and font, the text colour, the current position, and the states saved by
/// SAVEDC together with the clip each one adds. The recorder asks it what needs recording and
/// tells it what it recorded, so that no record is written that changes nothing.

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/GdiObject.h"

namespace plume::emf {

/// The player's state that RESTOREDC brings back.
struct TPlayerState {
  /// Per object kind (pen, brush, font): a table index, a stock-object value, or 0 for the
  /// player's default.
  std::uint32_t Selected[3] = {0, 0, 0};
  TColor TextColor = clBlack;  ///< the text colour
  TPoint Position;             ///< the current position
  bool PositionKnown = true;   ///< whether the player is known to be at Position
};

/// The model of the player; see the file's description.
class TPlayerModel {
 public:
  /// The state in force.
  ///@{
  TPlayerState& Now() { return Now_; }
  const TPlayerState& Now() const { return Now_; }
  ///@}
  /// The selector in force for a kind of object.
  std::uint32_t& Selected(TGdiObjectKind kind) { return Now_.Selected[Index(kind)]; }

  /// SAVEDC followed by INTERSECTCLIPRECT(clip): the state is saved, and the clip in force
  /// becomes its intersection with `clip`.
  void Save(const TRect& clip);
  /// RESTOREDC(-1): false, changing nothing, when no state is saved.
  bool Restore();
  /// Whether a state is saved.
  bool Saving() const { return !Saved_.empty(); }
  /// The clip in force: the intersection of every saved clip, or nullptr when there is none.
  const TRect* Clip() const { return Clips_.empty() ? nullptr : &Clips_.back(); }

  /// Whether a saved state (and, with `includeNow`, the state in force) selects table index
  /// `index`: such an object must not be deleted yet.
  bool Referenced(std::uint32_t index, bool includeNow) const;

  /// The index of a kind of object in TPlayerState::Selected.
  static std::uint32_t Index(TGdiObjectKind kind) { return static_cast<std::uint32_t>(kind); }

 private:
  TPlayerState Now_;
  std::vector<TPlayerState> Saved_;
  std::vector<TRect> Clips_;  ///< per saved state: the clip in force, within the outer ones
};

}  // namespace plume::emf
