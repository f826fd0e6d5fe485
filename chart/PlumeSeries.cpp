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
  if (const TSeriesLayout* layout = Series_->CurrentLayout(); layout != nullptr) {
    if (layout->Placed(Index)) {
      value.Px = layout->Pixels[Index].X;
      value.Py = layout->Pixels[Index].Y;
    }
    value.Bounds = ValueBounds(*layout, Series_->Kind(), stored, Index);
  }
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

TPoint TSeriesValues::Pixel(std::size_t Index) const {
  const TSeriesLayout* layout = Series_->CurrentLayout();
  return layout != nullptr && layout->Placed(Index) ? layout->Pixels[Index] : TPoint{};
}

TRect TSeriesValues::Bounds(std::size_t Index) const {
  const TSeriesLayout* layout = Series_->CurrentLayout();
  return layout != nullptr ? ValueBounds(*layout, Series_->Kind(), Series_->Stored(Index), Index)
                           : TRect{};
}

// --- The series -------------------------------------------------------------------------

TPlumeSeries::TPlumeSeries(TPlumeChart* AChart, TSeriesKind AKind)
    : Chart_(AChart),
      Position_(std::size_t(AChart->SeriesCount())),
      Caption_("Series"),
      NoSpline_(std::make_unique<TBSpline>()),
      Kind_(AKind) {}

TPlumeSeries::~TPlumeSeries() {
  NoSpline_.reset();
  Clear();
}

const TSeriesLayout* TPlumeSeries::CurrentLayout() const {
  const std::vector<TSeriesLayout>& placed = Chart_->Layout().Series;
  return Position_ < placed.size() ? &placed[Position_] : nullptr;
}

std::int32_t TPlumeSeries::LegendOffset() const {
  const TSeriesLayout* layout = CurrentLayout();
  return layout != nullptr ? layout->LegendOffset : 0;
}

// The layout's curve is reached through the chart's own copy of it, the current layout.
TBSpline& TPlumeSeries::Spline() {
  std::vector<TSeriesLayout>& placed = Chart_->Layout_.Series;
  return Position_ < placed.size() ? placed[Position_].Spline : *NoSpline_;
}

const TBSpline& TPlumeSeries::Spline() const {
  const TSeriesLayout* layout = CurrentLayout();
  return layout != nullptr ? layout->Spline : *NoSpline_;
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
  if ((Count_ >> ChunkBits) == Chunks_.size()) [[unlikely]] {
    AddChunk(Chunks_, ChunkSize);
  }
  TStoredValue& slot = Stored(Count_);
  slot.X = X;
  slot.Y = Y;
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
    const std::size_t n = std::min(X.size() - i, ChunkSize - (Count_ & (ChunkSize - 1)));
    for (std::size_t k = 0; k < n; ++k) {
      chunk[k] = TStoredValue{X[i + k], Y[i + k]};
      Extend(X[i + k], Y[i + k]);
    }
    Count_ += n;
    i += n;
  }
  Chart_->Changed();
  return first;
}

void TPlumeSeries::Reserve(std::size_t Count) {
  const std::size_t chunks = (Count + ChunkSize - 1) >> ChunkBits;
  Chunks_.reserve(chunks);
  while (Chunks_.size() < chunks) AddChunk(Chunks_, ChunkSize);
}

void TPlumeSeries::Clear() {
  Chunks_.clear();
  Count_ = 0;
  Names_.clear();
  // The values the current layout placed are gone: a value added now has no pixels yet.
  if (Position_ < Chart_->Layout_.Series.size()) Chart_->Layout_.Series[Position_].Pixels.clear();
  MinX_ = MinY_ = kRangeSentinel;
  MaxX_ = MaxY_ = -kRangeSentinel;
}

void TPlumeSeries::SetShowMarkers(bool value) {
  if (value == ShowMarkers_) return;
  ShowMarkers_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetAxis(plume::TSeriesAxis value) {
  if (value == Axis_) return;
  Axis_ = value;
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
