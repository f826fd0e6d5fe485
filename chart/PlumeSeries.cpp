// One data series: its values, caption and spline, and the ranges of its plotted values.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"

using plume::engine::kRangeSentinel;
using plume::engine::SatAdd;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

bool IsPlottedValue(const TXYInfo& Value) {
  return std::isfinite(Value.X) && std::isfinite(Value.Y);
}

// --- The values as records --------------------------------------------------------------

std::size_t TSeriesValues::size() const {
  return Series_->Count_;
}

TXYInfo TSeriesValues::operator[](std::size_t Index) const {
  const TPlumeSeries::TStoredValue& stored = Series_->Stored(Index);
  TXYInfo value;
  value.X = stored.X;
  value.Y = stored.Y;
  value.Px = stored.Px;
  value.Py = stored.Py;
  value.Bounds = Series_->BoundsOf(Index);
  const auto& names = Series_->Names_;
  const auto name = std::lower_bound(names.begin(), names.end(), Index,
                                     [](const std::pair<std::size_t, std::string>& entry,
                                        std::size_t i) { return entry.first < i; });
  if (name != names.end() && name->first == Index) value.Name = name->second;
  return value;
}

TXYInfo TSeriesValues::at(std::size_t Index) const {
  if (Index >= size()) throw std::out_of_range("TSeriesValues::at: position past the end");
  return (*this)[Index];
}

bool TSeriesValues::IsPlotted(std::size_t Index) const {
  return TPlumeSeries::IsPlotted(Series_->Stored(Index));
}

TPoint TSeriesValues::Pixel(std::size_t Index) const {
  const TPlumeSeries::TStoredValue& stored = Series_->Stored(Index);
  return TPoint{stored.Px, stored.Py};
}

TRect TSeriesValues::Bounds(std::size_t Index) const {
  return Series_->BoundsOf(Index);
}

// --- The series -------------------------------------------------------------------------

TPlumeSeries::TPlumeSeries(TPlumeChart* AChart, TSeriesKind AKind)
    : Chart_(AChart), Caption_("Series"), Spline_(std::make_unique<TBSpline>()), Kind_(AKind) {}

TPlumeSeries::~TPlumeSeries() {
  Spline_.reset();
  Clear();
}

// The rectangle the layout gave the value: the marker box of a line or curve value, the bar of
// a bar value, and none for a value it did not place (added after it, or not plotted).
TRect TPlumeSeries::BoundsOf(std::size_t Index) const {
  const TStoredValue& v = Stored(Index);
  if (Index >= LaidOut_ || !IsPlotted(v)) return TRect{};
  if (Kind_ != skBar) {
    return TRect{SatAdd(v.Px, -std::int64_t(BoundsA_)), SatAdd(v.Py, -std::int64_t(BoundsA_)),
                 SatAdd(v.Px, BoundsA_), SatAdd(v.Py, BoundsA_)};
  }
  const std::int32_t left = SatAdd(v.Px, BoundsA_);
  const std::int32_t right = SatAdd(left, BoundsB_);
  return v.Y >= 0 ? TRect{left, v.Py, right, BoundsZero_} : TRect{left, BoundsZero_, right, v.Py};
}

void TPlumeSeries::Append(double X, double Y) {
  if ((Count_ >> kChunkBits) == Chunks_.size()) {
    Chunks_.push_back(std::make_unique_for_overwrite<TStoredValue[]>(kChunkSize));
  }
  Stored(Count_) = TStoredValue{X, Y, 0, 0};
  ++Count_;
}

std::int32_t TPlumeSeries::AddXY(double X, double Y, const std::string& Name) {
  Append(X, Y);
  if (!Name.empty()) Names_.emplace_back(Count_ - 1, Name);
  const auto index = std::int32_t(Count_ - 1);
  if (!Chart_->UpdateLocked()) Chart_->Changed();  // Changed does nothing while locked
  return index;
}

std::int32_t TPlumeSeries::AddXY(std::span<const double> X, std::span<const double> Y) {
  if (X.size() != Y.size()) {
    throw EListError("AddXY: " + std::to_string(X.size()) + " X values but " +
                     std::to_string(Y.size()) + " Y values");
  }
  const auto first = std::int32_t(Count_);
  Reserve(Count_ + X.size());
  for (std::size_t i = 0; i < X.size();) {
    // One chunk at a time: a plain copy loop the compiler can vectorise.
    TStoredValue* chunk = &Stored(Count_);
    const std::size_t n = std::min(X.size() - i, kChunkSize - (Count_ & (kChunkSize - 1)));
    for (std::size_t k = 0; k < n; ++k) chunk[k] = TStoredValue{X[i + k], Y[i + k], 0, 0};
    Count_ += n;
    i += n;
  }
  Chart_->Changed();
  return first;
}

void TPlumeSeries::Reserve(std::size_t Count) {
  const std::size_t chunks = (Count + kChunkSize - 1) >> kChunkBits;
  Chunks_.reserve(chunks);
  while (Chunks_.size() < chunks) {
    Chunks_.push_back(std::make_unique_for_overwrite<TStoredValue[]>(kChunkSize));
  }
}

void TPlumeSeries::Clear() {
  Chunks_.clear();
  Count_ = 0;
  Names_.clear();
  LaidOut_ = 0;
}

void TPlumeSeries::SetShowMarkers(bool value) {
  if (value == ShowMarkers_) return;
  ShowMarkers_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetCaption(const std::string& caption) {
  if (caption == Caption_) return;
  Caption_ = caption;
  Chart_->Changed();
}

namespace {

// The smallest (Sign 1) or largest (Sign -1) X (Y false) or Y (Y true) over the plotted
// values, starting from the range sentinel, so that a series without plotted values loses
// every comparison.
template <bool UseY, int Sign, class Chunks>
double Extreme(std::size_t chunkCount, Chunks chunk) {
  double result = Sign * kRangeSentinel;
  for (std::size_t k = 0; k < chunkCount; ++k) {
    for (const auto& v : chunk(k)) {
      // A value that is not plotted counts as NaN, which loses every comparison.
      const double c = std::isfinite(v.X) && std::isfinite(v.Y) ? (UseY ? v.Y : v.X) : kNaN;
      if (Sign > 0 ? c < result : c > result) result = c;
    }
  }
  return result;
}

}  // namespace

double TPlumeSeries::GetMinX() const {
  return Extreme<false, 1>(ChunkCount(), [this](std::size_t k) { return Chunk(k); });
}

double TPlumeSeries::GetMaxX() const {
  return Extreme<false, -1>(ChunkCount(), [this](std::size_t k) { return Chunk(k); });
}

double TPlumeSeries::GetMinY() const {
  return Extreme<true, 1>(ChunkCount(), [this](std::size_t k) { return Chunk(k); });
}

double TPlumeSeries::GetMaxY() const {
  return Extreme<true, -1>(ChunkCount(), [this](std::size_t k) { return Chunk(k); });
}
