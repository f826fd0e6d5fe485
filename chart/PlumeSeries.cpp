// One data series: its values, caption and spline, and the ranges of its plotted values.

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "chart/EngineMath.h"
#include "chart/LayoutSteps.h"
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
  if (Series_->CurrentLayout() != nullptr) {
    const TChartLayout& layout = Series_->Chart_->Layout();
    TPoint p;
    if (plume::chart::detail::PixelOf(layout, *Series_, Index, p)) {
      value.Px = p.X;
      value.Py = p.Y;
    }
    value.Bounds = plume::chart::detail::BoundsOf(layout, *Series_, Index);
  }
  const auto& names = Series_->Names_;
  const std::size_t key = Index + Series_->Dropped_;
  const auto name = std::lower_bound(names.begin(), names.end(), key,
                                     [](const std::pair<std::size_t, std::string>& entry,
                                        std::size_t i) { return entry.first < i; });
  if (name != names.end() && name->first == key) value.Name = name->second;
  return value;
}

TXYInfo TSeriesValues::at(std::size_t Index) const {
  if (Index >= size()) throw std::out_of_range("TSeriesValues::at: position past the end");
  return (*this)[Index];
}

TPoint TSeriesValues::Pixel(std::size_t Index) const {
  TPoint p;
  return plume::chart::detail::PixelOf(Series_->Chart_->Layout(), *Series_, Index, p) ? p
                                                                                      : TPoint{};
}

TRect TSeriesValues::Bounds(std::size_t Index) const {
  return plume::chart::detail::BoundsOf(Series_->Chart_->Layout(), *Series_, Index);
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
  ClearValues();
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

// Fresh value memory costs a page fault at the first write of each page; values about to be
// written at once have their pages made present by one call instead, which takes about a
// quarter less time. Only whole pages inside the block are asked for; a kernel without the
// call leaves them to the faults.
void PrefaultForWriting(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (end > begin) {
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

// A new chunk, out of the way of the path that adds to one with room: no register of the
// value being added then has to be saved around the allocation.
[[gnu::noinline]] void TPlumeSeries::AddChunk() {
  OwnedChunks_.push_back(std::make_unique_for_overwrite<TStoredValue[]>(ChunkSize));
  Chunks_.push_back(OwnedChunks_.back().get());
}

void TPlumeSeries::Append(double X, double Y) {
  if (Capacity_ != 0 && Count_ == Capacity_) [[unlikely]] {
    DropOldest();
  }
  if (((Head_ + Count_) >> ChunkBits) == Chunks_.size()) [[unlikely]] {
    AddChunk();
  }
  TStoredValue& slot = Stored(Count_);
  slot.X = X;
  slot.Y = Y;
  TValueNotes notes = Notes();
  notes.Add(Dropped_ + Count_, X, Y);
  SetNotes(notes);
  ++Count_;
}

void TPlumeSeries::SetVisible(bool value) {
  if (value == Visible_) return;
  Visible_ = value;
  Chart_->Changed();
}

std::int32_t TPlumeSeries::AddXY(double X, double Y, const std::string& Name) {
  Append(X, Y);
  if (!Name.empty()) Names_.emplace_back(Dropped_ + Count_ - 1, Name);
  const auto index = std::int32_t(Count_ - 1);
  // Changed does nothing while locked: skipping the call keeps it off the path of bulk adding.
  if (!Chart_->UpdateLocked()) Chart_->Changed();
  return index;
}

namespace {

void CheckSameLength(std::size_t x, std::size_t y) {
  if (x != y) {
    throw EListError("AddXY: " + std::to_string(x) + " X values but " + std::to_string(y) +
                     " Y values");
  }
}

}  // namespace

std::int32_t TPlumeSeries::AddXY(std::span<const double> X, std::span<const double> Y) {
  CheckSameLength(X.size(), Y.size());
  if (Capacity_ != 0) {
    // Each value past the capacity drops the oldest: the positions returned count after that.
    for (std::size_t i = 0; i < X.size(); ++i) Append(X[i], Y[i]);
    if (!X.empty()) ForgetPixels();
    Chart_->Changed();
    return std::int32_t(Count_ - std::min(Count_, X.size()));
  }
  const auto first = std::int32_t(Count_);
  Reserve(Count_ + X.size());
  CopyValues(X, Y);
  Chart_->Changed();
  return first;
}

// The notes are copied out for the loop and written back once: kept in the members, they would
// be read and written again at every value, as any store of a double might change them.
void TPlumeSeries::NoteValues(std::size_t Index, const double* X, const double* Y, std::size_t N) {
  TValueNotes notes = Notes();
  const std::size_t at = Dropped_ + Index;
  for (std::size_t k = 0; k < N; ++k) notes.Add(at + k, X[k], Y[k]);
  SetNotes(notes);
}

// The values after the last, into chunks that exist already (Reserve).
void TPlumeSeries::CopyValues(std::span<const double> X, std::span<const double> Y) {
  for (std::size_t i = 0; i < X.size();) {
    // One chunk at a time: a plain copy loop the compiler can vectorise.
    TStoredValue* chunk = &Stored(Count_);
    const std::size_t n = std::min(X.size() - i, ChunkSize - ((Head_ + Count_) & (ChunkSize - 1)));
    PrefaultForWriting(chunk, n * sizeof(TStoredValue));
    for (std::size_t k = 0; k < n; ++k) chunk[k] = TStoredValue{X[i + k], Y[i + k]};
    NoteValues(Count_, X.data() + i, Y.data() + i, n);
    Count_ += n;
    i += n;
  }
}

// Fresh memory costs a page fault at the first write of each page, several times what copying
// a value costs; the memory of the caller's vectors has been written already. Two chunks of
// values take exactly the room of their X values in X and of their Y values in Y, so each pair
// of chunks is rearranged in place, the first chunk into X's memory and the second into Y's,
// through a scratch block small enough to stay in the cache.
std::int32_t TPlumeSeries::AddXY(std::vector<double>&& X, std::vector<double>&& Y) {
  CheckSameLength(X.size(), Y.size());
  const std::size_t n = X.size();
  // The values that complete the last chunk are copied; so is what is left after the pairs.
  const std::size_t used = (Head_ + Count_) & (ChunkSize - 1);
  const std::size_t room = used == 0 ? 0 : ChunkSize - used;
  constexpr std::size_t kPair = 2 * ChunkSize;
  if (Capacity_ != 0 || n < room + kPair) {
    const std::int32_t first = AddXY(std::span<const double>(X), std::span<const double>(Y));
    std::vector<double>().swap(X);
    std::vector<double>().swap(Y);
    return first;
  }
  const std::size_t pairs = (n - room) / kPair;
  const std::size_t tail = n - room - pairs * kPair;
  const std::size_t tailChunks = (tail + ChunkSize - 1) >> ChunkBits;
  // Everything that may fail to allocate comes first: the vectors stay as they are until
  // nothing can fail any more.
  const auto scratch = std::make_unique_for_overwrite<TStoredValue[]>(kPair);
  const std::size_t chunksBefore = (Head_ + Count_ + ChunkSize - 1) >> ChunkBits;
  Chunks_.reserve(chunksBefore + 2 * pairs + tailChunks);
  OwnedChunks_.reserve(OwnedChunks_.size() + tailChunks);
  std::vector<std::unique_ptr<TStoredValue[]>> tailBlocks;
  for (std::size_t k = 0; k < tailChunks; ++k) {
    tailBlocks.push_back(std::make_unique_for_overwrite<TStoredValue[]>(ChunkSize));
  }
  AdoptedValues_.reserve(AdoptedValues_.size() + 2);

  const auto first = std::int32_t(Count_);
  CopyValues(std::span<const double>(X).first(room), std::span<const double>(Y).first(room));
  // Chunks made by Reserve beyond the values stay owned but unused.
  Chunks_.resize((Head_ + Count_) >> ChunkBits);
  AdoptedValues_.push_back(std::move(X));
  AdoptedValues_.push_back(std::move(Y));
  std::vector<double>& xs = AdoptedValues_[AdoptedValues_.size() - 2];
  std::vector<double>& ys = AdoptedValues_.back();
  for (std::size_t p = 0; p < pairs; ++p) {
    double* x = xs.data() + room + p * kPair;
    double* y = ys.data() + room + p * kPair;
    for (std::size_t k = 0; k < kPair; ++k) scratch[k] = TStoredValue{x[k], y[k]};
    NoteValues(Count_, x, y, kPair);
    // Copied as bytes, which makes the records the chunks hold.
    std::memcpy(x, scratch.get(), ChunkSize * sizeof(TStoredValue));
    std::memcpy(y, scratch.get() + ChunkSize, ChunkSize * sizeof(TStoredValue));
    Chunks_.push_back(std::launder(reinterpret_cast<TStoredValue*>(x)));
    Chunks_.push_back(std::launder(reinterpret_cast<TStoredValue*>(y)));
    Count_ += kPair;
  }
  for (auto& block : tailBlocks) {
    Chunks_.push_back(block.get());
    OwnedChunks_.push_back(std::move(block));
  }
  const std::size_t rest = room + pairs * kPair;
  CopyValues(std::span<const double>(xs).subspan(rest, tail),
             std::span<const double>(ys).subspan(rest, tail));
  Chart_->Changed();
  return first;
}

void TPlumeSeries::Reserve(std::size_t Count) {
  if (Capacity_ != 0) Count = std::min(Count, Capacity_);
  const std::size_t chunks = (Head_ + Count + ChunkSize - 1) >> ChunkBits;
  Chunks_.reserve(chunks);
  while (Chunks_.size() < chunks) AddChunk();
}

void TPlumeSeries::Clear() {
  // Clearing runs no Changed: a drawing still waiting shows the values as they were.
  Chart_->RunWaitingDraw();
  ClearValues();
}

void TPlumeSeries::ClearValues() {
  Chunks_.clear();
  OwnedChunks_.clear();
  AdoptedValues_.clear();
  Head_ = 0;
  Count_ = 0;
  Names_.clear();
  Dropped_ = 0;
  ForgetPixels();
  MinX_ = MinY_ = kRangeSentinel;
  MaxX_ = MaxY_ = -kRangeSentinel;
  RangesStale_ = false;
  LastDescent_ = 0;
  LastX_ = -HUGE_VAL;
}

// The order anew after a removal inside the values: the values kept may ascend now.
void TPlumeSeries::RescanOrder() {
  TValueNotes notes = Notes();
  notes.LastDescent = 0;
  notes.LastX = -HUGE_VAL;
  for (std::size_t i = 0; i < Count_; ++i) notes.AddOrder(Dropped_ + i, Stored(i).X);
  SetNotes(notes);
}

// The values the current layout placed have moved or gone: a value has no pixels until the
// next layout.
void TPlumeSeries::ForgetPixels() {
  if (Position_ < Chart_->Layout_.Series.size()) Chart_->Layout_.Series[Position_].Forget();
}

void TPlumeSeries::DropOldest() {
  ++Head_;
  --Count_;
  ++Dropped_;
  while (!Names_.empty() && Names_.front().first < Dropped_) Names_.pop_front();
  if (Head_ == ChunkSize) {
    // The first chunk is used up: it becomes the free chunk at the end.
    std::rotate(Chunks_.begin(), Chunks_.begin() + 1, Chunks_.end());
    Head_ = 0;
  }
  RangesStale_ = true;
  ForgetPixels();
}

void TPlumeSeries::Rescan() const {
  const std::lock_guard<std::mutex> lock(RangeLock_);
  if (!RangesStale_) return;  // another reader scanned first
  MinX_ = MinY_ = kRangeSentinel;
  MaxX_ = MaxY_ = -kRangeSentinel;
  for (std::size_t k = 0; k < ChunkCount(); ++k) {
    for (const TStoredValue& v : Chunk(k)) {
      if (!IsPlotted(v)) continue;
      MinX_ = std::min(MinX_, v.X);
      MaxX_ = std::max(MaxX_, v.X);
      MinY_ = std::min(MinY_, v.Y);
      MaxY_ = std::max(MaxY_, v.Y);
    }
  }
  RangesStale_ = false;
}

void TPlumeSeries::Delete(std::int32_t Index) {
  if (Index < 0 || std::size_t(Index) >= Count_) {
    throw EListError(Format("List index out of bounds (%d)", Index));
  }
  for (std::size_t i = std::size_t(Index); i + 1 < Count_; ++i) Stored(i) = Stored(i + 1);
  --Count_;
  const std::size_t key = Dropped_ + std::size_t(Index);
  const auto at = std::lower_bound(Names_.begin(), Names_.end(), key,
                                   [](const std::pair<std::size_t, std::string>& entry,
                                      std::size_t k) { return entry.first < k; });
  auto next = at != Names_.end() && at->first == key ? Names_.erase(at) : at;
  for (; next != Names_.end(); ++next) --next->first;
  RangesStale_ = true;
  RescanOrder();
  ForgetPixels();
  Chart_->Changed();
}

void TPlumeSeries::SetCapacity(std::size_t value) {
  if (value == Capacity_) return;
  Capacity_ = value;
  if (Capacity_ == 0 || Count_ <= Capacity_) return;
  while (Count_ > Capacity_) DropOldest();
  Chart_->Changed();
}

void TPlumeSeries::SetStyle(const TSeriesStyle& value) {
  if (value == Style_) return;
  Style_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetValueLabels(TValueLabelPosition value) {
  if (value == ValueLabels_) return;
  ValueLabels_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetDonutHole(double value) {
  value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 0.95);
  if (value == DonutHole_) return;
  DonutHole_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetShowMarkers(bool value) {
  if (value == ShowMarkers_) return;
  ShowMarkers_ = value;
  Chart_->Changed();
}

void TPlumeSeries::SetSmooth(bool value) {
  if (value == Smooth_) return;
  Smooth_ = value;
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
  if (RangesStale_) Rescan();
  return MinX_;
}

double TPlumeSeries::GetMaxX() const {
  if (RangesStale_) Rescan();
  return MaxX_;
}

double TPlumeSeries::GetMinY() const {
  if (RangesStale_) Rescan();
  return MinY_;
}

double TPlumeSeries::GetMaxY() const {
  if (RangesStale_) Rescan();
  return MaxY_;
}
