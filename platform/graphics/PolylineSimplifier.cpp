#include "platform/graphics/PolylineSimplifier.h"

#include <cmath>

TPolylineSimplifier::TPolylineSimplifier(std::vector<TPoint>& out, double tolerance)
    : Out_(out), Tolerance_(tolerance) {}

void TPolylineSimplifier::Emit(TPoint p) {
  if (Out_.empty() || Out_.back().X != p.X || Out_.back().Y != p.Y) Out_.push_back(p);
}

// The extremes of the run, then the vertex it ended on, so that the piece after the run
// starts where the input's does.
void TPolylineSimplifier::EndRun() {
  if (!HasDirection_) return;
  Emit(Run_.Forward);
  if (Run_.BackwardT < 0) Emit(Run_.Backward);
  Emit(Run_.Last);
  HasDirection_ = false;
  Run_.Origin = Run_.Last;
}

void TPolylineSimplifier::Add(TPoint p) {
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
  const double off = std::abs(Run_.Dx * py - Run_.Dy * px) / Run_.Length;
  if (off <= Tolerance_) {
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

void TPolylineSimplifier::Finish() {
  EndRun();
  Started_ = false;
  HasDirection_ = false;
}
