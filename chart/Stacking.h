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

/// One point of a stacked area's outline, in data units: at X the band runs from Base to Top.
struct TAreaStackPoint {
  double X = 0.0;     ///< where the point stands
  double Base = 0.0;  ///< the top of what the band stands on there
  double Top = 0.0;   ///< Base plus the series' value (or share) there
};

/// One area series stacked: the outline of each of its runs (values between gaps), left to
/// right, and the band of each value in the order the values were added.
struct TAreaStack {
  /// One outline per run of two or more drawn values, its points in ascending X.
  std::vector<std::vector<TAreaStackPoint>> Runs;
  /// The band at each value, as StackValues gives it; NaN for values that are not drawn.
  std::vector<TStackSpan> Values;
};

/// Area series stacked at the union of their X values: each series counts at every X of any
/// series between its own first and last value (of each run between gaps), interpolated
/// linearly between its own values, and adds nothing beyond them. So a run's outline has a
/// point at every X of the union within its range; where a series below starts or ends, or
/// holds two values at one X, the outline has two points at that X (the level just left of it,
/// then just right of it) and the band steps there instead of leaving a gap. The values of a
/// run are taken in ascending X. Signs and shares as in StackValues, at each point of the
/// union. With stNone every band runs from 0 to the series' own values. So that many series
/// with interleaved X cannot take the room of their count times the values, outlines of more
/// than four times the values (and 2^22) points in all stack at the runs' own X instead,
/// pairing values of exactly equal X as StackValues does.
std::vector<TAreaStack> StackAreas(std::span<const TStackInput> Series, TStacking Mode);
