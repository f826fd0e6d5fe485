#pragma once
/// @file
/// Uniform cubic B-spline curves in the plane: control points with optional corner points
/// (knuckles), optional interpolation through the points, evaluation with first and second
/// derivatives, drawing as a polyline and the search for crossings with a given X or Y.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/Classes.h"

class TCanvas;

/// A point in single precision: a control point, a vertex or a point of a search result.
struct TVertex {
  float X = 0.0f;  ///< X coordinate (for the chart's splines: a pixel column)
  float Y = 0.0f;  ///< Y coordinate (for the chart's splines: a pixel row)
};

/// The results of TBSpline::KnownX and TBSpline::KnownY. Result k (1 .. Count) is stored at
/// array position k - 1: Params[k - 1] is its curve parameter T, Points[k - 1] the curve point
/// at T with the searched coordinate set to the searched value exactly. Entries beyond Count
/// keep whatever they held before the search. Results come in ascending order of T.
struct TKnownResults {
  /// The capacity: a search that finds more results raises Exception.
  static constexpr std::int32_t MaxResults = 610;
  std::int32_t Count = 0;  ///< number of results of the last search, 0 .. MaxResults
  std::array<float, MaxResults> Params{};    ///< curve parameter T of result k at position k - 1
  std::array<TVertex, MaxResults> Points{};  ///< curve point of result k at position k - 1
};

/// The equation rows used while an interpolating spline solves for its vertices. Rows and
/// columns are numbered from 1 as the equations are: row r is the equation of vertex r and its
/// column c is Matrix[r][c] (position 0 of every row, and row 0, are unused). While a Build
/// solves n vertices, rows 1 .. n hold n + 1 values each; at every other time every row is
/// empty. One table serves all splines of a thread; splines on different threads never share
/// it.
using TMatrixRow = std::vector<float>;
/// MatrixRows is the number of equation rows (the most vertices an interpolation fills),
/// Matrix the table itself, one per thread.
///@{
inline constexpr std::int32_t MatrixRows = 250;
extern thread_local std::array<TMatrixRow, MatrixRows + 1> Matrix;
///@}

/// A uniform cubic B-spline over an ordered list of control points, numbered from 1.
///
/// The curve is built lazily: every change of the points, the corner flags or Interpolated
/// discards the vertices, and the next operation that needs them (NumberOfVertices, the vertex
/// accessors, the evaluations, Draw, KnownX, KnownY) rebuilds them through Build. Internal
/// calls go through the virtual operations, so a derived class that overrides one (for example
/// FGetPoint) changes every operation that uses it (Build reads the points through FGetPoint
/// and the flags through FGetKnuckle).
///
/// Index errors raise Exception with "List index out of bounds in <class name>.<accessor>. (i)."
/// where the class name is the instance's own (ClassName()).
class TBSpline : public TObject {
 public:
  /// An empty spline: no points, not interpolated, NumberOfLines 100, ShowPoints false.
  TBSpline();
  /// Frees the points and vertices.
  ~TBSpline() override;
  /// Copies the points, corner flags, vertices and settings.
  ///@{
  TBSpline(const TBSpline&) = default;
  TBSpline& operator=(const TBSpline&) = default;
  ///@}

  // --- The virtual operations, in this order. ---

  /// Resizes the point and flag storage to NewCapacity slots, keeping the stored points and
  /// flags that fit; new flag slots are false. A capacity below NumberOfPoints drops the
  /// points beyond it; a negative capacity counts as 0.
  virtual void FSetCapacity(std::int32_t NewCapacity);
  /// Point Index, 1 .. NumberOfPoints; raises the index error otherwise.
  virtual TVertex FGetPoint(std::int32_t Index) const;
  /// Replaces point Index, 1 .. NumberOfPoints, and invalidates the curve; raises the index
  /// error (and changes nothing) otherwise.
  virtual void FSetPoint(std::int32_t Index, TVertex Value);
  /// Vertex Index, 0 .. NumberOfVertices + 1 (0 and NumberOfVertices + 1 are the phantom end
  /// vertices); builds first when needed. With fewer than two points the answer is (0, 0):
  /// for every index while not built, for 0 and 1 once built.
  virtual TVertex FGetVertex(std::int32_t Index);
  /// Overwrites vertex Index, 0 .. NumberOfVertices + 1, until the next rebuild; does not
  /// recompute the phantom vertices. With fewer than two points there are no vertices and the
  /// store (at index 0 or 1) has no effect.
  virtual void FSetVertex(std::int32_t Index, TVertex Value);
  /// The corner flag of point Index. The first and the last point are never corners: Index 1
  /// and Index NumberOfPoints answer false before any range check.
  virtual bool FGetKnuckle(std::int32_t Index) const;
  /// Sets the corner flag of point Index, 1 .. NumberOfPoints, and invalidates the curve.
  virtual void FSetKnuckle(std::int32_t Index, bool Value);
  /// Solves the equations of Matrix for the vertices (3 <= NumberOfVertices <= 249) and
  /// replaces the vertex array. Meaningful only inside Build after FillMatrix; does nothing
  /// when the rows of Matrix are not there.
  virtual void SolveMatrix();
  /// Fills the rows of Matrix for the current vertices (3 <= NumberOfVertices <= 250).
  /// Meaningful only inside Build; does nothing when the rows of Matrix are not there.
  virtual void FillMatrix();
  /// Appends a control point (its corner flag false) and invalidates the curve.
  virtual void AddPoint(TVertex Value);
  /// Widens the box Min .. Max so that it holds every control point. Min and Max are not
  /// reset first; with no points they are left as they are.
  virtual void UpdateMinMax(TVertex& Min, TVertex& Max) const;
  /// Removes all points and storage and restores the defaults (not interpolated,
  /// NumberOfLines 100, ShowPoints false).
  virtual void Clear();
  /// The negated first derivative -dP/ds of the curve at parameter T (s = T * (n - 1) + 1),
  /// (0, 0) with fewer than two points. With respect to T it is -(n - 1) times this value.
  virtual TVertex FirstDerivative(long double T);
  /// The second derivative d2P/ds2 of the curve at T, (0, 0) with fewer than two points.
  virtual TVertex SecondDerivative(long double T);
  /// Fills Results with the crossings of the curve with the vertical line X = Value; true
  /// when at least one was found.
  virtual bool KnownX(float Value, TKnownResults& Results);
  /// The same for the horizontal line Y = Value.
  virtual bool KnownY(float Value, TKnownResults& Results);
  /// The point of the curve at T in [0, 1]: T = 0 is the first point, T = 1 the last.
  /// (0, 0) with fewer than two points. T outside [0, 1] never reads outside the vertices.
  virtual TVertex CurvePoint(long double T);
  /// Rebuilds the vertices from the points (tripling corner points, solving the
  /// interpolation when Interpolated) and marks the curve built.
  virtual void Build();

  // --- Properties. ---

  /// The number of control points, and the number of slots allocated for them.
  ///@{
  std::int32_t NumberOfPoints() const { return NumberOfPoints_; }
  std::int32_t Capacity() const { return Capacity_; }
  ///@}
  /// Builds first when needed.
  /// The number of vertices: the points, each corner point counted three times.
  std::int32_t NumberOfVertices();
  /// Whether the curve passes through the points (solved for 3 .. 249 vertices; otherwise the
  /// vertices equal the points and the curve only approaches them); default false.
  bool Interpolated() const { return Interpolated_; }
  /// Stores a different value and invalidates the curve; the same value changes nothing.
  void SetInterpolated(bool Value);
  /// The number of straight segments Draw uses; default 100.
  std::int32_t NumberOfLines() const { return NumberOfLines_; }
  /// Stores Value, or 600 when Value is above 600. Values below 1 are stored unchanged.
  void SetNumberOfLines(std::int32_t Value);
  /// Whether Draw marks every control point with a small red circle; default false.
  ///@{
  bool ShowPoints() const { return ShowPoints_; }
  void SetShowPoints(bool Value) { ShowPoints_ = Value; }
  ///@}
  /// Whether the vertices are built for the current points.
  bool Built() const { return Built_; }
  /// Extents of the control points as of the last Build; (0, 0) and (1, 1) while not built.
  ///@{
  TVertex MinPoint() const { return MinPoint_; }
  TVertex MaxPoint() const { return MaxPoint_; }
  ///@}

  /// Draws the curve with the canvas's current pen as NumberOfLines straight segments (none
  /// when NumberOfLines is 0 or negative) and, when ShowPoints is set, marks every control
  /// point with a small circle outlined in red (the pen stays red afterwards).
  void Draw(TCanvas& Canvas);

  /// Computes the phantom vertices 0 and NumberOfVertices + 1 from their neighbours
  /// (2 * V[1] - V[2] and 2 * V[n] - V[n - 1]), so that the curve starts at vertex 1 and ends at
  /// vertex n. Build calls it; after FSetVertex a caller may call it to follow the new ends.
  void SetPhantomVertices();

 protected:
  /// Discards the vertices: the next operation that needs them rebuilds.
  void Invalidate();

 private:
  [[noreturn]] void RaiseIndexError(const char* Accessor, std::int32_t Index) const;
  bool Search(float Value, TKnownResults& Results, float TVertex::*Axis, const char* Message);
  void StoreResult(long double E, float Value, TKnownResults& Results, float TVertex::*Axis,
                   const char* Message);
  template <class Weight>
  TVertex Evaluate(long double s, Weight weight) const;
  bool MatrixReady() const;

  std::int32_t NumberOfPoints_ = 0;
  std::int32_t Capacity_ = 0;
  std::vector<TVertex> Points_;
  std::vector<TVertex> Vertices_;
  std::vector<std::uint8_t> Knuckles_;
  bool Built_ = false;
  std::int32_t NumberOfVertices_ = 0;
  bool Interpolated_ = false;
  TVertex MinPoint_{0.0f, 0.0f};
  TVertex MaxPoint_{1.0f, 1.0f};
  std::int32_t NumberOfLines_ = 100;
  bool ShowPoints_ = false;
};
