// The chart control: construction, properties, the update cycle, window messages and the
// series list.

#include "chart/PlumeChart.h"

#include <memory>
#include <string>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"

TPlumeChart::TPlumeChart(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetParentColor(false);
  SetParentBackground(false);
  SetParentFont(false);
  SetWidth(300);
  SetHeight(200);
  SetColor(clWhite);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBorderStyle(bsSingle);
  SetThemedBorder(true);
  ShowLegend_ = true;
  ShowTitle_ = true;
  ShowXGrid_ = true;
  ShowYGrid_ = true;
  Monochrome_ = false;
  Title_ = "Chart Title";
  TitleFont_ = std::make_unique<TFont>();
  TitleFont_->SetName("Arial");
  TitleFont_->SetSize(14);
  TitleFont_->SetStyle({});
  TitleFont_->SetOnChange([this](TObject* Sender) { TitleFontChanged(Sender); });
  AxisFont_ = std::make_unique<TFont>();
  AxisFont_->SetName("Arial");
  AxisXTitle_ = "X Axis";
  AxisYTitle_ = "Y Axis";
  AxisXScale_ = 1.0f;
  AxisYScale_ = 1.0f;
  UpdateLocked_ = false;
}

TPlumeChart::~TPlumeChart() {
  // A draw still waiting for the window's pixels must not run while the chart goes.
  if (DrawWaits_ && HandleAllocated()) Window().DrawWhenUsed({});
  DrawWaits_ = false;
  WaitingLayout_.reset();
  for (auto& bitmap : BrushBitmaps_) bitmap.reset();
  ClearSeries();
  TitleFont_.reset();
  AxisFont_.reset();
  // The hidden form of an offscreen chart goes last; it lets go of the chart as it goes.
  OffscreenHost_.reset();
}

std::unique_ptr<TPlumeChart> TPlumeChart::CreateOffscreen(std::int32_t Width, std::int32_t Height) {
  if (Width < 1 || Height < 1 || Width > MaxSurfaceSide || Height > MaxSurfaceSide) {
    throw EInvalidOperation(
        Format("Cannot create an offscreen chart of %d x %d pixels: each "
               "side must lie in 1 .. %d",
               Width, Height, MaxSurfaceSide));
  }
  auto host = std::make_unique<TForm>(nullptr);
  host->SetBounds(0, 0, Width, Height);
  auto chart = std::make_unique<TPlumeChart>(nullptr);
  chart->SetParent(host.get());
  chart->SetBorderStyle(bsNone);  // no frame: the client area is the whole control
  chart->SetBounds(0, 0, Width, Height);
  chart->OffscreenHost_ = std::move(host);
  return chart;
}

// --- Properties ----------------------------------------------------------------------------

namespace {

// The setter rule of the chart's properties: store and notify only when the value differs.
template <class T>
bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void TPlumeChart::SetShowLegend(bool value) {
  if (Store(ShowLegend_, value)) Changed();
}

void TPlumeChart::SetShowTitle(bool value) {
  if (Store(ShowTitle_, value)) Changed();
}

// The grid switches change no layout: they only redraw, even while updates are suspended.
void TPlumeChart::SetShowXGrid(bool value) {
  if (Store(ShowXGrid_, value)) RedrawWhenUsed();
}

void TPlumeChart::SetShowYGrid(bool value) {
  if (Store(ShowYGrid_, value)) RedrawWhenUsed();
}

void TPlumeChart::SetTitle(const std::string& value) {
  if (Store(Title_, value)) Changed();
}

// The chart keeps its own font object; the font's change notification runs Changed when an
// attribute really differs.
void TPlumeChart::SetTitleFont(const TFont& value) {
  TitleFont_->Assign(value);
}

void TPlumeChart::SetAxisXTitle(const std::string& value) {
  if (Store(AxisXTitle_, value)) Changed();
}

void TPlumeChart::SetAxisYTitle(const std::string& value) {
  if (Store(AxisYTitle_, value)) Changed();
}

void TPlumeChart::SetAxisXOnePerValue(bool value) {
  if (Store(AxisXOnePerValue_, value)) Changed();
}

namespace {

// A scale divides tick labels and so must not be 0: 0 is stored as 1.
bool StoreScale(float& field, float value) {
  if (value == field) return false;
  field = value == 0.0f ? 1.0f : value;
  return true;
}

}  // namespace

void TPlumeChart::SetAxisXScale(float value) {
  if (StoreScale(AxisXScale_, value)) Changed();
}

void TPlumeChart::SetAxisYScale(float value) {
  if (StoreScale(AxisYScale_, value)) Changed();
}

void TPlumeChart::SetMonochrome(bool value) {
  if (Store(Monochrome_, value)) Changed();
}

// --- Axes for real data --------------------------------------------------------------------

void TPlumeChart::SetAxisXMin(std::optional<double> value) {
  if (Store(AxisXMin_, value)) Changed();
}

void TPlumeChart::SetAxisXMax(std::optional<double> value) {
  if (Store(AxisXMax_, value)) Changed();
}

void TPlumeChart::SetAxisYMin(std::optional<double> value) {
  if (Store(AxisYMin_, value)) Changed();
}

void TPlumeChart::SetAxisYMax(std::optional<double> value) {
  if (Store(AxisYMax_, value)) Changed();
}

void TPlumeChart::SetAxisYIncludesZero(bool value) {
  if (Store(AxisYIncludesZero_, value)) Changed();
}

void TPlumeChart::SetAxisRoundSteps(bool value) {
  if (Store(AxisRoundSteps_, value)) Changed();
}

void TPlumeChart::SetAxisXKind(plume::TAxisKind value) {
  if (Store(AxisXKind_, value)) Changed();
}

void TPlumeChart::SetAxisXTimeZone(const plume::TTimeZone& value) {
  if (AxisXTimeZone_.Name() == value.Name()) return;
  AxisXTimeZone_ = value;
  Changed();
}

void TPlumeChart::SetAxisYLog(bool value) {
  if (Store(AxisYLog_, value)) Changed();
}

void TPlumeChart::SetAxisY2Min(std::optional<double> value) {
  if (Store(AxisY2Min_, value)) Changed();
}

void TPlumeChart::SetAxisY2Max(std::optional<double> value) {
  if (Store(AxisY2Max_, value)) Changed();
}

void TPlumeChart::SetAxisY2RoundSteps(bool value) {
  if (Store(AxisY2RoundSteps_, value)) Changed();
}

void TPlumeChart::SetAxisY2Title(const std::string& value) {
  if (Store(AxisY2Title_, value)) Changed();
}

void TPlumeChart::SetShowY2Grid(bool value) {
  if (Store(ShowY2Grid_, value)) RedrawWhenUsed();
}

void TPlumeChart::SetNumberFormat(const plume::TNumberFormat& value) {
  NumberFormat_ = value;
  Changed();
}

// --- Update cycle --------------------------------------------------------------------------

void TPlumeChart::BeginUpdate() {
  // The changes to come are not drawn until EndUpdate: a drawing still waiting shows the chart
  // as it was before them, as a drawing made at once would.
  if (!UpdateLocked_) RunWaitingDraw();
  UpdateLocked_ = true;
}

void TPlumeChart::EndUpdate() {
  UpdateLocked_ = false;
  Calculate(ClientWidth(), ClientHeight());
  RedrawWhenUsed();
}

void TPlumeChart::Changed() {
  if (UpdateLocked_) return;
  Calculate(ClientWidth(), ClientHeight());
  RedrawWhenUsed();
}

// Draws straight onto the window's surface and asks the window system to show it again, so a
// change made outside a repaint request reaches the screen at once.
void TPlumeChart::Redraw() {
  ++RedrawRuns_;
  if (HandleAllocated()) Window().DrawWhenUsed({});  // this drawing replaces a waiting one
  DrawWaits_ = false;
  WaitingLayout_.reset();
  DrawChart(Canvas());
  Window().Invalidate();
}

// The redraw of a change. A window that has its pixels is drawn at once; one that has none yet
// (an offscreen chart that is only saved, or one sized larger than it is ever drawn) is drawn
// when its pixels are first used (shown, read or drawn on), and a later redraw replaces the
// waiting one: the window shows what it would have shown, and drawings nobody sees cost
// nothing. The drawing has a canvas of its own, as it may run while Canvas() is acquiring the
// surface for a drawing of the caller's, whose pen, brush and font it must leave alone.
void TPlumeChart::RedrawWhenUsed() {
  ++RedrawRuns_;
  WaitingLayout_.reset();
  DrawWaits_ = true;
  Window().DrawWhenUsed([this] {
    DrawWaits_ = false;
    const std::unique_ptr<TChartLayout> kept = std::move(WaitingLayout_);
    TCanvas canvas(&Window().Surface());
    DrawLayout(canvas, kept != nullptr ? *kept : Layout_);
    Window().Invalidate();
  });
  // A window that has its pixels ran the drawing at once.
}

// Before a change that draws nothing of its own while updates run (BeginUpdate, clearing the
// values): the waiting drawing shows the chart as it is now, so it is made now.
void TPlumeChart::RunWaitingDraw() {
  if (DrawWaits_ && !UpdateLocked_ && HandleAllocated()) (void)Window().Surface();
}

// Before the current layout is replaced by one of another size: the waiting drawing keeps the
// layout it was asked for.
void TPlumeChart::KeepWaitingLayout() {
  if (DrawWaits_ && WaitingLayout_ == nullptr) {
    WaitingLayout_ = std::make_unique<TChartLayout>(Layout_);
  }
}

void TPlumeChart::TitleFontChanged(TObject* /*Sender*/) {
  Changed();
}

void TPlumeChart::Paint() {
  if (HandleAllocated()) Redraw();
}

void TPlumeChart::WMSize(TWMSize& Message) {
  TCustomPanel::WMSize(Message);
  if (UpdateLocked_) return;
  Calculate(ClientWidth(), ClientHeight());
  RedrawWhenUsed();
}

// DrawChart fills the whole background itself; erasing first would only make it flicker.
void TPlumeChart::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  Message.Result = 1;
}

// --- Series --------------------------------------------------------------------------------

TPlumeSeries* TPlumeChart::AddSeries(TSeriesKind Kind) {
  // The series takes the position it gets here (its Position) from SeriesCount.
  SeriesList_.push_back(std::make_unique<TPlumeSeries>(this, Kind));
  return SeriesList_.back().get();
}

TPlumeSeries* TPlumeChart::GetSeries(std::int32_t Index) const {
  if (Index < 0 || Index >= SeriesCount()) {
    throw EListError(Format("List index out of bounds (%d)", Index));
  }
  return SeriesList_[std::size_t(Index)].get();
}

void TPlumeChart::ClearSeries() {
  RunWaitingDraw();
  for (auto& series : SeriesList_) series.reset();
  ClearAxes();
  Layout_.Series.clear();
  ++LayoutGeneration_;
  SeriesList_.clear();
}

// --- Business charts ------------------------------------------------------------------------

void TPlumeChart::SetStacking(TStacking value) {
  if (value == Stacking_) return;
  Stacking_ = value;
  Changed();
}

void TPlumeChart::DeleteSeries(std::int32_t Index) {
  GetSeries(Index);  // raises outside the list
  const auto at = std::size_t(Index);
  SeriesList_.erase(SeriesList_.begin() + std::ptrdiff_t(at));
  if (at < Layout_.Series.size()) Layout_.Series.erase(Layout_.Series.begin() + std::ptrdiff_t(at));
  for (std::size_t i = at; i < SeriesList_.size(); ++i) SeriesList_[i]->Position_ = i;
  Changed();
}

void TPlumeChart::AddReferenceLine(const TReferenceLine& Line) {
  ReferenceLines_.push_back(Line);
  Changed();
}

void TPlumeChart::ClearReferenceLines() {
  if (ReferenceLines_.empty()) return;
  ReferenceLines_.clear();
  Changed();
}

void TPlumeChart::AddNote(const TChartNote& Note) {
  Notes_.push_back(Note);
  Changed();
}

void TPlumeChart::ClearNotes() {
  if (Notes_.empty()) return;
  Notes_.clear();
  Changed();
}

const TPlumeSeries* TPlumeChart::PieSeries() const {
  for (const auto& series : SeriesList_) {
    if (series->Kind() == skPie) return series.get();
  }
  return nullptr;
}
