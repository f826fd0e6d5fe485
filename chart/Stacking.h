#pragma once
/// @file
/// How the values of several bar or area series at one X share the height: side by side (each
/// from zero), stacked on one another, or stacked to 100 %.

#include <cstdint>
#include <span>
#include <vector>

/// `stNone` draws each series from zero (bars grouped side by side), `stStacked` puts each
/// series on the ones before it, `stPercent` stacks the shares of the total at each X.
enum TStacking : std::uint8_t { stNone = 0, stStacked = 1, stPercent = 2 };

/// The band one value covers, in data units: from Base to Top. For a value that is not drawn
/// (X or Y not finite) both are NaN.
struct TStackSpan {
  double Base = 0.0;  ///< where the band starts: the top of what it stands on
  double Top = 0.0;   ///< where it ends: Base plus the value (or its share)
};

/// One series' values as the stacking reads them: X and Y in the order they were added.
struct TStackInput {
  std::span<const double> X;  ///< the values' X
  std::span<const double> Y;  ///< the values' Y, as many as X
};

/// The band of every value of every series, in the same shape as Series (one vector per series,
/// one span per value; X and Y of a series must be equally long).
///
/// Values stack with the values of the series before them at exactly the same X. Positive
/// values rise from the top of the positive ones below, negative values hang from the bottom
/// of the negative ones below, so a negative value never hides a positive one. A value of 0
/// covers no height; a value that is not drawn adds nothing. In percent mode each value counts
/// as its share of the sum of the magnitudes at its X, so the positive shares and the negative
/// ones together span 100; at an X whose values are all 0 every band is 0 .. 0. With stNone
/// every band runs from 0 to the value.
std::vector<std::vector<TStackSpan>> StackValues(std::span<const TStackInput> Series,
                                                 TStacking Mode);

/// The smallest Base or Top and the largest, over every drawn value; false (nothing written)
/// when no value is drawn.
bool StackRange(const std::vector<std::vector<TStackSpan>>& Spans, double& Minimum,
                double& Maximum);
