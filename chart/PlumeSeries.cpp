// One data series: its values, caption and spline, and the ranges of its plotted values.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"

using plume::engine::kRangeSentinel;

bool IsPlottedValue(const TXYInfo& Value) {
  return std::isfinite(Value.X) && std::isfinite(Value.Y);
}

TPlumeSeries::TPlumeSeries(TPlumeChart* AChart, TSeriesKind AKind)
    : Chart_(AChart), Caption_("Series"), Spline_(std::make_unique<TBSpline>()), Kind_(AKind) {}

TPlumeSeries::~TPlumeSeries() {
  Spline_.reset();
  Clear();
}

std::int32_t TPlumeSeries::AddXY(double X, double Y, const std::string& Name) {
  TXYInfo value;
  value.X = X;
  value.Y = Y;
  value.Name = Name;
  Values_.push_back(std::move(value));
  const auto index = std::int32_t(Values_.size() - 1);
  Chart_->Changed();
  return index;
}

void TPlumeSeries::Clear() {
  Values_.clear();
}

void TPlumeSeries::SetCaption(const std::string& caption) {
  if (caption == Caption_) return;
  Caption_ = caption;
  Chart_->Changed();
}

namespace {

// The running minimum or maximum of one coordinate over the plotted values, starting from the
// range sentinel so that a series without plotted values loses every comparison.
template <class Pick, class Better>
double Extreme(const std::vector<TXYInfo>& values, double start, Pick pick, Better better) {
  double result = start;
  for (const TXYInfo& v : values) {
    if (IsPlottedValue(v) && better(pick(v), result)) result = pick(v);
  }
  return result;
}

}  // namespace

double TPlumeSeries::GetMinX() const {
  return Extreme(
      Values_, kRangeSentinel, [](const TXYInfo& v) { return v.X; }, std::less<double>());
}

double TPlumeSeries::GetMaxX() const {
  return Extreme(
      Values_, -kRangeSentinel, [](const TXYInfo& v) { return v.X; }, std::greater<double>());
}

double TPlumeSeries::GetMinY() const {
  return Extreme(
      Values_, kRangeSentinel, [](const TXYInfo& v) { return v.Y; }, std::less<double>());
}

double TPlumeSeries::GetMaxY() const {
  return Extreme(
      Values_, -kRangeSentinel, [](const TXYInfo& v) { return v.Y; }, std::greater<double>());
}
