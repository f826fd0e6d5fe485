// One data series: its values, caption and spline, and the ranges of its plotted values.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"

using plume::engine::kRangeSentinel;
using plume::engine::SatAdd;

// The header starts the running ranges of a series from the same sentinel.
static_assert(kRangeSentinel == 1.7E308);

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

namespace {

// A new chunk, out of the way of the path that adds to one with room: no register of the
// value being added then has to be saved around the allocation.
template <class TValue>
[[gnu::noinline]] void AddChunk(std::vector<std::unique_ptr<TValue[]>>& chunks, std::size_t size) {
  chunks.push_back(std::make_unique_for_overwrite<TValue[]>(size));
}

}  // namespace

void TPlumeSeries::Append(double X, double Y) {
  if ((Count_ >> kChunkBits) == Chunks_.size()) [[unlikely]] {
    AddChunk(Chunks_, kChunkSize);
  }
  TStoredValue& slot = Stored(Count_);
  slot.X = X;
  slot.Y = Y;
  slot.Px = 0;
  slot.Py = 0;
  ++Count_;
  Extend(X, Y);
}

std::int32_t TPlumeSeries::AddXY(double X, double Y, const std::string& Name) {
  Append(X, Y);
  if (!Name.empty()) Names_.emplace_back(Count_ - 1, Name);
  const auto index = std::int32_t(Count_ - 1);
  // Changed does nothing while locked: skipping the call keeps it off the path of bulk adding.
  if (!Chart_->UpdateLocked()) Chart_->Changed();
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
    for (std::size_t k = 0; k < n; ++k) {
      chunk[k] = TStoredValue{X[i + k], Y[i + k], 0, 0};
      Extend(X[i + k], Y[i + k]);
    }
    Count_ += n;
    i += n;
  }
  Chart_->Changed();
  return first;
}

void TPlumeSeries::Reserve(std::size_t Count) {
  const std::size_t chunks = (Count + kChunkSize - 1) >> kChunkBits;
  Chunks_.reserve(chunks);
  while (Chunks_.size() < chunks) AddChunk(Chunks_, kChunkSize);
}

void TPlumeSeries::Clear() {
  Chunks_.clear();
  Count_ = 0;
  Names_.clear();
  LaidOut_ = 0;
  MinX_ = MinY_ = kRangeSentinel;
  MaxX_ = MaxY_ = -kRangeSentinel;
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

double TPlumeSeries::GetMinX() const {
  return MinX_;
}

double TPlumeSeries::GetMaxX() const {
  return MaxX_;
}

double TPlumeSeries::GetMinY() const {
  return MinY_;
}

double TPlumeSeries::GetMaxY() const {
  return MaxY_;
}
