#include "spline/BSplines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceContext.h"

thread_local std::array<TMatrixRow, MatrixRows + 1> Matrix;

namespace {

// Up to this many points the storage grows in steps of GrowthStep slots; beyond it, by half of
// the current size (rounded up to whole steps), so that adding n points stays linear.
constexpr std::int32_t StepGrowthLimit = 8175;
constexpr std::int32_t GrowthStep = 25;
// The largest vertex count a system is solved for.
constexpr std::int32_t MaxSolvedVertices = 249;
// Parameter steps of the crossing search and its refinement limits.
constexpr std::int32_t SearchSegments = 150;
constexpr std::int32_t MaxRefinementSteps = 80;

constexpr float OneSixth = float(1.0L / 6.0L);
constexpr float TwoThirds = float(2.0L / 3.0L);

// Provides rows 1 .. n of Matrix, all 0, for the duration of one solve and empties them on
// every exit. The rows keep their memory for the next solve on this thread: giving it back
// each time costs more than the solve itself (fresh pages for every build).
class TMatrixRowsScope {
 public:
  explicit TMatrixRowsScope(std::int32_t n) : n_(n) {
    for (std::int32_t r = 1; r <= n_; ++r) Matrix[r].assign(std::size_t(n_) + 1, 0.0f);
  }
  ~TMatrixRowsScope() {
    for (std::int32_t r = 1; r <= n_; ++r) Matrix[r].clear();
  }
  TMatrixRowsScope(const TMatrixRowsScope&) = delete;
  TMatrixRowsScope& operator=(const TMatrixRowsScope&) = delete;

 private:
  std::int32_t n_;
};

// A pixel offset from an already saturated coordinate, saturated again.
std::int32_t OffsetPixel(std::int32_t pixel, std::int32_t offset) {
  const std::int64_t moved = std::int64_t(pixel) + offset;
  return std::int32_t(std::clamp<std::int64_t>(moved, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// True when value lies in the closed range between a and b, whichever is larger.
bool Between(float a, float b, float value) {
  return (a <= value && b >= value) || (a >= value && b <= value);
}

}  // namespace

TBSpline::TBSpline() {
  Clear();
}

TBSpline::~TBSpline() {
  Clear();
}

void TBSpline::RaiseIndexError(const char* Accessor, std::int32_t Index) const {
  throw Exception("List index out of bounds in " + ClassName() + Accessor + std::to_string(Index) +
                  ").");
}

// --- Control points ---

void TBSpline::FSetCapacity(std::int32_t NewCapacity) {
  if (NewCapacity < 0) NewCapacity = 0;
  if (NewCapacity == Capacity_) return;
  if (NewCapacity == 0) {
    Points_ = std::vector<TVertex>();
    Knuckles_ = std::vector<std::uint8_t>();
  } else {
    Points_.resize(std::size_t(NewCapacity));
    Knuckles_.resize(std::size_t(NewCapacity), 0);
  }
  Capacity_ = NewCapacity;
  if (NumberOfPoints_ > Capacity_) {
    NumberOfPoints_ = Capacity_;
    Invalidate();
  }
}

TVertex TBSpline::FGetPoint(std::int32_t Index) const {
  if (Index < 1 || Index > NumberOfPoints_) RaiseIndexError(".FGetPoint. (", Index);
  return Points_[std::size_t(Index - 1)];
}

void TBSpline::FSetPoint(std::int32_t Index, TVertex Value) {
  if (Index < 1 || Index > NumberOfPoints_) RaiseIndexError(".FSetPoint. (", Index);
  Points_[std::size_t(Index - 1)] = Value;
  Invalidate();
}

bool TBSpline::FGetKnuckle(std::int32_t Index) const {
  // The ends are never corners; this answer comes before the range check on purpose, so that
  // an empty spline answers false for 0 and 1.
  if (Index == 1 || Index == NumberOfPoints_) return false;
  if (Index < 1 || Index > NumberOfPoints_) RaiseIndexError("FGetKnuckle. (", Index);
  return Knuckles_[std::size_t(Index - 1)] != 0;
}

void TBSpline::FSetKnuckle(std::int32_t Index, bool Value) {
  if (Index < 1 || Index > NumberOfPoints_) RaiseIndexError(".FSetKnuckle. (", Index);
  Knuckles_[std::size_t(Index - 1)] = Value ? 1 : 0;
  Invalidate();
}

void TBSpline::AddPoint(TVertex Value) {
  if (NumberOfPoints_ == Capacity_) {
    std::int64_t next = std::int64_t(Capacity_) + GrowthStep;
    if (Capacity_ >= StepGrowthLimit) {
      const std::int64_t half = (std::int64_t(Capacity_) / 2 + GrowthStep - 1) / GrowthStep;
      next = std::int64_t(Capacity_) + half * GrowthStep;
    }
    next = std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max());
    FSetCapacity(std::int32_t(next));
    if (NumberOfPoints_ >= Capacity_)
      throw Exception("No room for another point in " + ClassName() + ".AddPoint");
  }
  ++NumberOfPoints_;
  FSetPoint(NumberOfPoints_, Value);
  Invalidate();
}

void TBSpline::Clear() {
  Vertices_ = std::vector<TVertex>();
  ShowPoints_ = false;
  NumberOfPoints_ = 0;
  NumberOfVertices_ = 0;
  Invalidate();
  FSetCapacity(0);
  Interpolated_ = false;
  NumberOfLines_ = 100;
}

void TBSpline::Invalidate() {
  Vertices_.clear();
  NumberOfVertices_ = 0;
  MinPoint_ = TVertex{0.0f, 0.0f};
  MaxPoint_ = TVertex{1.0f, 1.0f};
  Built_ = false;
}

void TBSpline::SetInterpolated(bool Value) {
  if (Value == Interpolated_) return;
  Interpolated_ = Value;
  Invalidate();
}

void TBSpline::SetNumberOfLines(std::int32_t Value) {
  NumberOfLines_ = std::min(Value, 600);
}

// --- Vertices ---

std::int32_t TBSpline::NumberOfVertices() {
  if (!Built_) Build();
  return NumberOfVertices_;
}

void TBSpline::Build() {
  if (NumberOfPoints_ < 2) {
    Built_ = true;
    return;
  }
  try {
    Vertices_.clear();
    std::int64_t counted = 0;
    for (std::int32_t i = 1; i <= NumberOfPoints_; ++i) counted += FGetKnuckle(i) ? 3 : 1;
    if (counted > std::numeric_limits<std::int32_t>::max() - 2)
      throw Exception("Too many vertices in " + ClassName() + ".Build");

    // Vertex 0 and vertex n + 1 are the phantoms, set at the end. The vertices are appended
    // rather than written at counted positions, so that an FGetKnuckle that answers
    // differently the second time can never write past the array.
    std::vector<TVertex> vertices;
    vertices.reserve(std::size_t(counted) + 2);
    vertices.push_back(TVertex{});
    for (std::int32_t i = 1; i <= NumberOfPoints_; ++i) {
      const TVertex p = FGetPoint(i);
      if (FGetKnuckle(i)) {
        vertices.push_back(p);
        vertices.push_back(p);
      }
      vertices.push_back(p);
      if (i == 1) {
        MinPoint_ = p;
        MaxPoint_ = p;
      } else {
        if (p.X < MinPoint_.X) MinPoint_.X = p.X;
        if (p.Y < MinPoint_.Y) MinPoint_.Y = p.Y;
        if (p.X > MaxPoint_.X) MaxPoint_.X = p.X;
        if (p.Y > MaxPoint_.Y) MaxPoint_.Y = p.Y;
      }
    }
    if (vertices.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
      throw Exception("Too many vertices in " + ClassName() + ".Build");
    vertices.push_back(TVertex{});
    Vertices_ = std::move(vertices);
    NumberOfVertices_ = std::int32_t(Vertices_.size() - 2);

    if (Interpolated_ && NumberOfVertices_ <= MatrixRows) {
      TMatrixRowsScope rows(NumberOfVertices_);
      FillMatrix();
      SolveMatrix();
    }
  } catch (...) {
    Invalidate();
    throw;
  }
  Built_ = true;
  SetPhantomVertices();
}

bool TBSpline::MatrixReady() const {
  const std::int32_t n = NumberOfVertices_;
  if (n < 1 || n > MatrixRows || Vertices_.size() < std::size_t(n) + 2) return false;
  for (std::int32_t r = 1; r <= n; ++r)
    if (Matrix[r].size() < std::size_t(n) + 1) return false;
  return true;
}

void TBSpline::FillMatrix() {
  const std::int32_t n = NumberOfVertices_;
  if (n < 3 || n > MatrixRows || !MatrixReady()) return;
  auto& M = Matrix;
  for (std::int32_t r = 2; r <= n - 1; ++r) {
    M[r][r - 1] = OneSixth;
    M[r][r] = TwoThirds;
    M[r][r + 1] = OneSixth;
  }
  // The first and the last vertex are fixed to the first and the last point.
  M[1][1] = 1.0f;
  M[n][n] = 1.0f;

  // Three coinciding vertices (a corner, or three equal points) are fixed as they are, which
  // keeps the curve through them and lets its direction change there.
  const std::vector<TVertex>& V = Vertices_;
  const auto close = [](float a, float b) { return std::fabs((long double)a - b) < 1e-5L; };
  std::int32_t k = 3;
  while (k < n - 1) {
    if (close(V[k].X, V[k - 1].X) && close(V[k + 1].X, V[k].X) && close(V[k].Y, V[k - 1].Y) &&
        close(V[k + 1].Y, V[k].Y)) {
      for (std::int32_t r = k - 1; r <= k + 1; ++r) {
        M[r][r - 1] = 0.0f;
        M[r][r] = 1.0f;
        M[r][r + 1] = 0.0f;
      }
      k += 2;
    } else {
      k += 1;
    }
  }
}

void TBSpline::SolveMatrix() {
  const std::int32_t n = NumberOfVertices_;
  if (n < 3 || n > MaxSolvedVertices || !MatrixReady()) return;
  auto& M = Matrix;
  std::vector<TVertex>& V = Vertices_;

  // Gaussian elimination without pivoting. The system is tridiagonal, so only the row below
  // each pivot has a non-zero factor and only the diagonal (and the eliminated entry) of that
  // row change: the band elimination gives the same values as the full one in linear time.
  for (std::int32_t i = 1; i < n; ++i) {
    const std::int32_t j = i + 1;
    const long double f = (long double)M[j][i] / M[i][i];
    M[j][i] = float(M[j][i] - f * M[i][i]);
    M[j][j] = float(M[j][j] - f * M[i][j]);
    V[j].X = float(V[j].X - f * V[i].X);
    V[j].Y = float(V[j].Y - f * V[i].Y);
  }

  std::vector<TVertex> W(std::size_t(n) + 2);
  W[n].X = float((long double)V[n].X / M[n][n]);
  W[n].Y = float((long double)V[n].Y / M[n][n]);
  for (std::int32_t i = n - 1; i >= 1; --i) {
    const long double inverse = 1.0L / M[i][i];
    W[i].X = float(inverse * (V[i].X - (long double)M[i][i + 1] * W[i + 1].X));
    W[i].Y = float(inverse * (V[i].Y - (long double)M[i][i + 1] * W[i + 1].Y));
  }
  Vertices_ = std::move(W);
}

void TBSpline::SetPhantomVertices() {
  const std::int32_t n = NumberOfVertices_;
  if (n <= 1 || Vertices_.size() < std::size_t(n) + 2) return;
  TVertex* V = Vertices_.data();
  V[0].X = float(2.0L * V[1].X - V[2].X);
  V[0].Y = float(2.0L * V[1].Y - V[2].Y);
  V[n + 1].X = float(2.0L * V[n].X - V[n - 1].X);
  V[n + 1].Y = float(2.0L * V[n].Y - V[n - 1].Y);
}

TVertex TBSpline::FGetVertex(std::int32_t Index) {
  if (!Built_) {
    if (NumberOfPoints_ < 2) return TVertex{};
    Build();
  }
  if (Index < 0 || Index > NumberOfVertices_ + 1) RaiseIndexError(".FGetVertex. (", Index);
  if (std::size_t(Index) >= Vertices_.size()) return TVertex{};
  return Vertices_[std::size_t(Index)];
}

void TBSpline::FSetVertex(std::int32_t Index, TVertex Value) {
  const std::int32_t n = NumberOfVertices();
  if (Index < 0 || Index > n + 1) RaiseIndexError(".FSetVertex. (", Index);
  // With fewer than two points there is no vertex array to store into.
  if (std::size_t(Index) < Vertices_.size()) Vertices_[std::size_t(Index)] = Value;
}

// --- Evaluation ---

// Sums weight(j - s) * V[j] over the window of vertices around s, rounding each coordinate to
// single precision after every addition. weight returns false outside its support. The window
// is clamped to the vertex array, so any s (outside [1, n], infinite or NaN) reads only
// existing vertices.
template <class Weight>
TVertex TBSpline::Evaluate(long double s, Weight weight) const {
  TVertex result{};
  const std::int32_t n = NumberOfVertices_;
  if (n < 2 || Vertices_.size() < std::size_t(n) + 2) return result;
  std::int32_t k = TruncToInt(s - 1.0L);
  if (k < 0) k = 0;
  const std::int64_t first = std::min<std::int64_t>(k, n + 1);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t(k) + 3, n + 1);
  for (std::int64_t j = first; j <= last; ++j) {
    long double w = 0.0L;
    if (!weight((long double)j - s, w)) continue;
    const TVertex& v = Vertices_[std::size_t(j)];
    result.X = float(result.X + w * v.X);
    result.Y = float(result.Y + w * v.Y);
  }
  return result;
}

TVertex TBSpline::CurvePoint(long double T) {
  if (NumberOfPoints_ < 2) return TVertex{};
  if (!Built_) Build();
  const std::int32_t n = NumberOfVertices_;
  const float s = float(T * (n - 1) + 1.0L);
  return Evaluate(s, [](long double signedD, long double& w) {
    const long double d = std::fabs(signedD);
    if (d < 1.0L) {
      w = (2.0L / 3.0L - d * d) + ((d * 0.5L) * d) * d;
      return true;
    }
    if (d < 2.0L) {
      w = (2.0L - d) * (2.0L - d) * (2.0L - d) / 6.0L;
      return true;
    }
    return false;
  });
}

TVertex TBSpline::FirstDerivative(long double T) {
  if (NumberOfPoints_ < 2) return TVertex{};
  if (!Built_) Build();
  const long double s = T * (NumberOfVertices_ - 1) + 1.0L;
  return Evaluate(s, [](long double d, long double& w) {
    if (d > -2.0L && d <= -1.0L) {
      w = (d + 2.0L) * (d + 2.0L) * 0.5L;
    } else if (d > -1.0L && d <= 0.0L) {
      w = d * -2.0L - (d * 1.5L) * d;
    } else if (d > 0.0L && d <= 1.0L) {
      w = d * -2.0L + (d * 1.5L) * d;
    } else if (d > 1.0L && d < 2.0L) {
      w = -(2.0L - d) * (2.0L - d) * 0.5L;
    } else {
      return false;
    }
    return true;
  });
}

TVertex TBSpline::SecondDerivative(long double T) {
  if (NumberOfPoints_ < 2) return TVertex{};
  if (!Built_) Build();
  const long double s = T * (NumberOfVertices_ - 1) + 1.0L;
  return Evaluate(s, [](long double d, long double& w) {
    if (d >= -2.0L && d <= -1.0L) {
      w = d + 2.0L;
    } else if (d > -1.0L && d <= 0.0L) {
      w = -2.0L - 3.0L * d;
    } else if (d > 0.0L && d <= 1.0L) {
      w = 3.0L * d - 2.0L;
    } else if (d > 1.0L && d <= 2.0L) {
      w = 2.0L - d;
    } else {
      return false;
    }
    return true;
  });
}

void TBSpline::UpdateMinMax(TVertex& Min, TVertex& Max) const {
  for (std::int32_t i = 1; i <= NumberOfPoints_; ++i) {
    const TVertex p = FGetPoint(i);
    if (p.X < Min.X) Min.X = p.X;
    if (p.X > Max.X) Max.X = p.X;
    if (p.Y < Min.Y) Min.Y = p.Y;
    if (p.Y > Max.Y) Max.Y = p.Y;
  }
}

// --- Drawing ---

void TBSpline::Draw(TCanvas& Canvas) {
  // NumberOfLines 0 has no sample spacing, so like a negative count it draws no curve.
  // A surface that keeps subpixel positions gets the curve's exact samples, so that it stays
  // smooth at any zoom; every other one (and a curve of more samples than are worth holding
  // at once) the samples rounded to pixels, line by line.
  constexpr std::int32_t kMaxExactSamples = 1 << 20;
  if (NumberOfLines_ > 0 && NumberOfLines_ <= kMaxExactSamples &&
      Canvas.Handle()->KeepsSubpixel()) {
    std::vector<TPointF> points;
    points.reserve(std::size_t(NumberOfLines_) + 1);
    for (std::int32_t i = 0; i <= NumberOfLines_; ++i) {
      const TVertex p = CurvePoint(float((long double)i / NumberOfLines_));
      points.push_back(TPointF{p.X, p.Y});
    }
    Canvas.Handle()->PolylineF(points);
  } else if (NumberOfLines_ > 0) {
    for (std::int32_t i = 0; i <= NumberOfLines_; ++i) {
      const float T = float((long double)i / NumberOfLines_);
      const TVertex p = CurvePoint(T);
      const std::int32_t X = RoundToInt(p.X);
      const std::int32_t Y = RoundToInt(p.Y);
      if (i == 0)
        Canvas.MoveTo(X, Y);
      else
        Canvas.LineTo(X, Y);
    }
  }
  if (ShowPoints_) {
    for (std::int32_t i = 1; i <= NumberOfPoints_; ++i) {
      const TVertex p = FGetPoint(i);
      Canvas.Pen().SetColor(clRed);
      const std::int32_t X = RoundToInt(p.X);
      const std::int32_t Y = RoundToInt(p.Y);
      Canvas.Ellipse(OffsetPixel(X, -2), OffsetPixel(Y, -2), OffsetPixel(X, 2), OffsetPixel(Y, 2));
    }
  }
}

// --- Crossing search ---

bool TBSpline::KnownX(float Value, TKnownResults& Results) {
  return Search(Value, Results, &TVertex::X, "Max. number of results exceeded in TBSpline.KnownX");
}

bool TBSpline::KnownY(float Value, TKnownResults& Results) {
  return Search(Value, Results, &TVertex::Y, "Max. number of results exceeded in TBSpline.KnownY");
}

void TBSpline::StoreResult(long double E, float Value, TKnownResults& Results, float TVertex::*Axis,
                           const char* Message) {
  if (Results.Count >= TKnownResults::MaxResults) throw Exception(Message);
  const std::size_t slot = std::size_t(Results.Count);
  ++Results.Count;
  Results.Params[slot] = float(E);
  TVertex point = CurvePoint(E);
  point.*Axis = Value;
  Results.Points[slot] = point;
}

// The search along one coordinate (Axis: X for KnownX, Y for KnownY). The parameter range is
// scanned in SearchSegments equal steps; in each step whose ends bracket Value the crossing is
// refined by regula falsi, and the scan resumes at the upper end of that step.
bool TBSpline::Search(float Value, TKnownResults& Results, float TVertex::*Axis,
                      const char* Message) {
  if (!Built_) Build();
  Results.Count = 0;
  // A single point makes no curve (every evaluation gives (0, 0)): nothing can be crossed.
  if (NumberOfPoints_ < 2) return false;
  const long double v = Value;

  if (NumberOfPoints_ == 2) {
    // The curve is the straight segment between the two points.
    const long double a = FGetPoint(1).*Axis;
    const long double b = FGetPoint(2).*Axis;
    if (!Between(float(a), float(b), Value)) return false;
    const long double T = std::fabs(a - b) < 1e-6L ? 0.5L : (v - a) / (b - a);
    StoreResult(T, Value, Results, Axis, Message);
    return Results.Count > 0;
  }

  std::int32_t i = 1;
  TVertex P = FGetPoint(1);
  for (;;) {
    TVertex Q = CurvePoint((long double)i / SearchSegments);
    if (!Between(P.*Axis, Q.*Axis, Value)) {
      if (i == SearchSegments) break;
      ++i;
      P = Q;
      continue;
    }
    long double TLow = (long double)(i - 1) / SearchSegments;
    long double THigh = (long double)i / SearchSegments;
    long double E = TLow;
    for (std::int32_t j = 0;;) {
      const long double p = P.*Axis;
      const long double q = Q.*Axis;
      const bool rising = p <= v && v <= q;
      if (std::fabs(p - q) < 1e-6L)
        E = (TLow + THigh) * 0.5L;
      else if (rising)
        E = (v - p) / (q - p) * (THigh - TLow) + TLow;
      else
        E = (p - v) * (THigh - TLow) / (p - q) + TLow;
      if (E < TLow) E = TLow;
      if (E > THigh) E = THigh;
      const TVertex R = CurvePoint(E);
      const long double r = R.*Axis;
      const long double error = Value != 0.0f ? std::fabs((v - r) / v) : std::fabs(r - v);
      if (r > v) {
        if (rising) {
          THigh = E;
          Q = R;
        } else {
          TLow = E;
          P = R;
        }
      } else {
        if (rising) {
          TLow = E;
          P = R;
        } else {
          THigh = E;
          Q = R;
        }
      }
      ++j;
      if (error < 1e-5L || j > MaxRefinementSteps) break;
    }
    StoreResult(E, Value, Results, Axis, Message);
    THigh = (long double)i / SearchSegments;
    P = CurvePoint(THigh);
    ++i;
    if (i > SearchSegments) break;
  }
  return Results.Count > 0;
}
