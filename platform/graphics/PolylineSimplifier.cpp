#include "platform/graphics/PolylineSimplifier.h"

#include <cmath>

template <class P>
TBasicPolylineSimplifier<P>::TBasicPolylineSimplifier(std::vector<P>& out, double tolerance)
    : Out_(out), Tolerance_(tolerance) {}

template <class P>
void TBasicPolylineSimplifier<P>::Emit(P p) {
  if (Out_.empty() || Out_.back().X != p.X || Out_.back().Y != p.Y) Out_.push_back(p);
}

// The extremes of the run, then the vertex it ended on, so that the piece after the run
// starts where the input's does.
template <class P>
void TBasicPolylineSimplifier<P>::EndRun() {
  if (!HasDirection_) return;
  Emit(Run_.Forward);
  if (Run_.BackwardT < 0) Emit(Run_.Backward);
  Emit(Run_.Last);
  HasDirection_ = false;
  Run_.Origin = Run_.Last;
}

template <class P>
void TBasicPolylineSimplifier<P>::Add(P p) {
  if (!Started_) {
    Started_ = true;
    Out_.push_back(p);
    Run_.Origin = p;
    Run_.Last = p;
    return;
  }
  if (!HasDirection_) {
    const double dx = double(p.X) - Run_.Origin.X, dy = double(p.Y) - Run_.Origin.Y;
    if (dx == 0 && dy == 0) return;
    HasDirection_ = true;
    Run_.Dx = dx;
    Run_.Dy = dy;
    Run_.Length = std::hypot(dx, dy);
    Run_.Forward = p;
    Run_.ForwardT = Run_.Length;
    Run_.BackwardT = 0;
    Run_.Last = p;
    return;
  }
  const double px = double(p.X) - Run_.Origin.X, py = double(p.Y) - Run_.Origin.Y;
  // Within half the tolerance of the run's first direction: the segment from the origin to
  // the run's farthest vertex then passes within the whole tolerance of every vertex dropped.
  const double off = std::abs(Run_.Dx * py - Run_.Dy * px) / Run_.Length;
  if (off <= Tolerance_ / 2) {
    const double t = (Run_.Dx * px + Run_.Dy * py) / Run_.Length;
    if (t > Run_.ForwardT) {
      Run_.Forward = p;
      Run_.ForwardT = t;
    } else if (t < Run_.BackwardT) {
      Run_.Backward = p;
      Run_.BackwardT = t;
    }
    Run_.Last = p;
    return;
  }
  EndRun();
  Add(p);  // starts the next run from the vertex the last one ended on
}

template <class P>
void TBasicPolylineSimplifier<P>::Finish() {
  EndRun();
  Started_ = false;
  HasDirection_ = false;
}

template class TBasicPolylineSimplifier<TPoint>;
template class TBasicPolylineSimplifier<TPointF>;
