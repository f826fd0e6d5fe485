#pragma once
/// @file
/// Fewer vertices for dense polylines, drawn the same: a run of vertices that stays within a
/// tolerance of one straight line (every dropped vertex lies within the tolerance of the line
/// drawn instead) is replaced by the run's extreme points along it (forwards
/// and backwards, so that a line folding back on itself keeps its full extent), as
/// matplotlib's path simplification does. Only vertices of the input are kept, in input
/// order. Streaming: memory does not grow with the vertices that are dropped.

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/DeviceContext.h"

/// The tolerance vector formats use by default: a tenth of a pixel off the drawn line.
constexpr double DefaultSimplifyTolerance = 0.1;

/// Simplifies one polyline after another, vertex by vertex (see the file's description), of
/// whole-pixel vertices (TPoint) or exact ones (TPointF).
template <class TVertexPoint>
class TBasicPolylineSimplifier {
 public:
  /// Vertices are appended to `out`, which the caller may read and clear between calls to Add
  /// (all but the pending run is final once appended).
  TBasicPolylineSimplifier(std::vector<TVertexPoint>& out,
                           double tolerance = DefaultSimplifyTolerance);

  /// The next vertex of the polyline.
  void Add(TVertexPoint p);
  /// Appends what the run still holds; the simplifier then starts a new polyline.
  void Finish();

 private:
  struct TRun {
    TVertexPoint Origin;    ///< the last vertex kept
    double Dx = 0, Dy = 0;  ///< the run's direction (not normalised), from Origin
    double Length = 0;      ///< |(Dx, Dy)|
    TVertexPoint Forward;   ///< the vertex farthest ahead along the direction
    double ForwardT = 0;    ///< its distance ahead of Origin
    TVertexPoint Backward;  ///< the vertex farthest behind Origin
    double BackwardT = 0;   ///< its distance behind (negative), 0 for none
    TVertexPoint Last;      ///< the last vertex added
  };
  void Emit(TVertexPoint p);
  void EndRun();

  std::vector<TVertexPoint>& Out_;
  double Tolerance_;
  bool Started_ = false;
  bool HasDirection_ = false;
  TRun Run_;
};

extern template class TBasicPolylineSimplifier<TPoint>;
extern template class TBasicPolylineSimplifier<TPointF>;
/// The simplifier of whole-pixel polylines.
using TPolylineSimplifier = TBasicPolylineSimplifier<TPoint>;
