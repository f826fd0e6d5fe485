#pragma once
/// @file
/// Fewer vertices for dense polylines, drawn the same: a run of vertices that stays within a
/// tolerance of one straight line is replaced by the run's extreme points along it (forwards
/// and backwards, so that a line folding back on itself keeps its full extent), as
/// matplotlib's path simplification does. Only vertices of the input are kept, in input
/// order. Streaming: memory does not grow with the vertices that are dropped.

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

/// The tolerance vector formats use by default: a tenth of a pixel off the drawn line.
constexpr double DefaultSimplifyTolerance = 0.1;

/// Simplifies one polyline after another, vertex by vertex (see the file's description).
class TPolylineSimplifier {
 public:
  /// Vertices are appended to `out`, which the caller may read and clear between calls to Add
  /// (all but the pending run is final once appended).
  TPolylineSimplifier(std::vector<TPoint>& out, double tolerance = DefaultSimplifyTolerance);

  /// The next vertex of the polyline.
  void Add(TPoint p);
  /// Appends what the run still holds; the simplifier then starts a new polyline.
  void Finish();

 private:
  struct TRun {
    TPoint Origin;          ///< the last vertex kept
    double Dx = 0, Dy = 0;  ///< the run's direction (not normalised), from Origin
    double Length = 0;      ///< |(Dx, Dy)|
    TPoint Forward;         ///< the vertex farthest ahead along the direction
    double ForwardT = 0;    ///< its distance ahead of Origin
    TPoint Backward;        ///< the vertex farthest behind Origin
    double BackwardT = 0;   ///< its distance behind (negative), 0 for none
    TPoint Last;            ///< the last vertex added
  };
  void Emit(TPoint p);
  void EndRun();

  std::vector<TPoint>& Out_;
  double Tolerance_;
  bool Started_ = false;
  bool HasDirection_ = false;
  TRun Run_;
};
