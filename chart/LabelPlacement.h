#pragma once
/// @file
/// Where the value labels of bars and points go, and which of them are left out so that no two
/// overlap.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Types.h"

/// Whether and where a series writes its values: `vlNone` not at all; `vlAbove` beyond the free
/// end of each bar (above a positive bar, below a negative one) or above each point;
/// `vlInside` centred inside each bar, or beyond its end when the bar is too small to hold it.
/// A pie writes the slices' percentages (in the slices) for either position.
enum TValueLabelPosition : std::uint8_t { vlNone = 0, vlAbove = 1, vlInside = 2 };

/// The pixels between a label and its bar or point.
inline constexpr std::int32_t kValueLabelGap = 2;

/// The box of a label of size Text for a bar Bar (as laid out: Top may lie below Bottom for a
/// negative bar with no zero tick; Negative tells which end is free).
TRect PlaceBarLabel(const TRect& Bar, bool Negative, TSize Text, TValueLabelPosition Position);

/// The box of a label of size Text above the point At whose marker has half size MarkerSize.
TRect PlacePointLabel(TPoint At, std::int32_t MarkerSize, TSize Text);

/// Which labels to draw: Boxes in the order they are to be kept (the first wins), and one flag
/// per box, true for the labels drawn. A box is left out when it overlaps (shares a pixel with)
/// a box kept before it, or when it does not lie wholly inside Area. Runs in linear time for
/// boxes of similar size.
std::vector<bool> ThinLabels(std::span<const TRect> Boxes, const TRect& Area);
