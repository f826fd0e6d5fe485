#pragma once
// The business-chart control: title, legend, axes with ticks, labels and grid, line, smooth and
// bar series, monochrome patterns, hit testing and metafile export.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chart/SaveOptions.h"
#include "platform/base/Classes.h"
#include "platform/base/Types.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Metafile.h"
#include "platform/ui/Controls.h"
#include "spline/BSplines.h"

enum TSeriesKind : std::uint8_t { skLine = 0, skSmooth = 1, skBar = 2 };

// One value of a series. The chart stores any X and Y unchanged, but a value takes part in
// ranges, ticks and geometry only when both are finite (see IsPlottedValue).
struct TXYInfo {
  double X = 0.0;
  double Y = 0.0;
  std::int32_t Px = 0;  // pixel column, computed by the layout
  std::int32_t Py = 0;  // pixel row, computed by the layout
  TRect Bounds;         // marker box or bar rectangle, computed by the layout
  std::string Name;     // the host's text for the value; never drawn
};

// True when both X and Y of the value are finite numbers. Only such values are laid out and
// drawn: the layout gives a value with a NaN or infinite coordinate Px = Py = 0 and an empty
// Bounds.
bool IsPlottedValue(const TXYInfo& Value);

// One axis tick.
struct TAxisInfo {
  double Value = 0.0;
  std::int32_t Px = 0;
  std::int32_t Py = 0;
  std::string Caption;
};

// Draws one point marker centred at (X, Y) with half extent Size, outlined with the canvas pen
// and filled with its brush; changes no canvas setting.
using TMarkerProc = void (*)(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);

void DrawSquareMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawCircleMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawTriangleUpMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawTriangleDownMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawDiamondMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);

// Series colours by position mod 14, marker shapes by position mod 5.
extern const std::array<TColor, 14> SeriesColors;
extern const std::array<TMarkerProc, 5> SeriesMarkers;

// The power of ten of x's decimal exponent, x rounded to 15 significant digits (x >= 0).
double PowerOfTen(double x);
// The tick step and start for TickCount ticks over [Minimum, Maximum]. Step is a whole multiple
// of half the power of ten of the least step that could do, Start a multiple of Step at or below
// Minimum. When no finite tick series exists (a bound is not finite, or the ticks would leave
// the range of a double) Step is 0 and Start is 0.
void CalculateAxisStep(std::int32_t TickCount, double& Step, double& Start, double Minimum,
                       double Maximum);
// Sorts Values[Low..High] (inclusive) ascending; an empty range (High < Low) is left alone.
// NaN values are moved behind all others. Raises EListError "List index out of bounds (%d)"
// when a non-empty range reaches outside Values.
void SortValues(std::vector<double>& Values, std::int32_t Low, std::int32_t High);
// Draws Text in the canvas font turned by Angle degrees counter-clockwise about (X, Y), the
// top-left corner of the unturned text.
void DrawRotatedText(TCanvas& Canvas, std::int32_t X, std::int32_t Y, const std::string& Text,
                     std::int32_t Angle);

class TPlumeChart;
class TPlumeSeries;

// The values of a series as TXYInfo records, read-only, in the order they were added. The
// series keeps only X, Y, Px and Py of each value in its array: a record's Bounds is computed
// on access from Px and Py with the marker size or bar geometry of the layout that placed the
// value, and its Name comes from a side table that holds only names that are not empty. So a
// record is a value, not a reference into the series; it stays valid when the series changes.
class TSeriesValues {
 public:
  class TIterator {
   public:
    using value_type = TXYInfo;
    using difference_type = std::ptrdiff_t;
    TIterator() = default;
    TIterator(const TPlumeSeries* series, std::size_t index) : Series_(series), Index_(index) {}
    TXYInfo operator*() const { return TSeriesValues(*Series_)[Index_]; }
    TIterator& operator++() {
      ++Index_;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++Index_;
      return before;
    }
    friend bool operator==(const TIterator& a, const TIterator& b) { return a.Index_ == b.Index_; }

   private:
    const TPlumeSeries* Series_ = nullptr;
    std::size_t Index_ = 0;
  };

  explicit TSeriesValues(const TPlumeSeries& series) : Series_(&series) {}
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  TXYInfo operator[](std::size_t Index) const;
  // Raises std::out_of_range past the end.
  TXYInfo at(std::size_t Index) const;
  TXYInfo front() const { return (*this)[0]; }
  TXYInfo back() const { return (*this)[size() - 1]; }
  TIterator begin() const { return TIterator(Series_, 0); }
  TIterator end() const { return TIterator(Series_, size()); }
  // IsPlottedValue, {Px, Py} and Bounds of the value at Index, without putting its record
  // together.
  bool IsPlotted(std::size_t Index) const;
  TPoint Pixel(std::size_t Index) const;
  TRect Bounds(std::size_t Index) const;

 private:
  const TPlumeSeries* Series_;
};

class TPlumeSeries : public TObject {
 public:
  TPlumeSeries(TPlumeChart* AChart, TSeriesKind AKind);
  ~TPlumeSeries() override;

  // Appends a value and runs the chart's Changed; returns its 0-based position.
  std::int32_t AddXY(double X, double Y, const std::string& Name = std::string());
  // Appends the values (X[i], Y[i]) without names and runs the chart's Changed once; returns
  // the position of the first. Raises EListError when the spans differ in length.
  std::int32_t AddXY(std::span<const double> X, std::span<const double> Y);
  // Makes room for Count values in all, so that adding up to that many allocates nothing.
  void Reserve(std::size_t Count);
  // Removes every value; does not run Changed.
  void Clear();
  // Whether markers are drawn on the values and in the legend entry (default true). Dense
  // data is often clearer, and draws faster, as a bare line.
  bool ShowMarkers() const { return ShowMarkers_; }
  void SetShowMarkers(bool value);
  const std::string& Caption() const { return Caption_; }
  void SetCaption(const std::string& caption);

  // Smallest and largest X and Y over the plotted values; 1.7E308 (minimum) and -1.7E308
  // (maximum) when there is none.
  double GetMinX() const;
  double GetMaxX() const;
  double GetMinY() const;
  double GetMaxY() const;

  std::int32_t LegendOffset() const { return LegendOffset_; }
  TSeriesValues Values() const { return TSeriesValues(*this); }
  TPlumeChart* Chart() const { return Chart_; }
  TBSpline& Spline() { return *Spline_; }
  const TBSpline& Spline() const { return *Spline_; }
  TSeriesKind Kind() const { return Kind_; }

 private:
  friend class TPlumeChart;
  friend class TSeriesValues;
  // One value as the series keeps it, in chunks of kChunkSize so that a growing series never
  // copies what it holds and never holds much more room than it uses.
  struct TStoredValue {
    double X, Y;
    std::int32_t Px, Py;
  };
  static constexpr std::size_t kChunkBits = 12;
  static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
  TStoredValue& Stored(std::size_t Index) {
    return Chunks_[Index >> kChunkBits][Index & (kChunkSize - 1)];
  }
  const TStoredValue& Stored(std::size_t Index) const {
    return Chunks_[Index >> kChunkBits][Index & (kChunkSize - 1)];
  }
  // The values in chunk K (0 <= K < ChunkCount()): a plain array for the loops over all values.
  std::size_t ChunkCount() const { return (Count_ + kChunkSize - 1) >> kChunkBits; }
  std::span<TStoredValue> Chunk(std::size_t K) {
    return {Chunks_[K].get(), std::min(kChunkSize, Count_ - (K << kChunkBits))};
  }
  std::span<const TStoredValue> Chunk(std::size_t K) const {
    return {Chunks_[K].get(), std::min(kChunkSize, Count_ - (K << kChunkBits))};
  }
  static bool IsPlotted(const TStoredValue& Value) {
    return std::isfinite(Value.X) && std::isfinite(Value.Y);
  }
  TRect BoundsOf(std::size_t Index) const;
  void Append(double X, double Y);

  std::int32_t LegendOffset_ = 0;
  std::vector<std::unique_ptr<TStoredValue[]>> Chunks_;
  std::size_t Count_ = 0;
  std::vector<std::pair<std::size_t, std::string>> Names_;  // ascending positions
  // What the last layout gave Bounds from: values below LaidOut_ were placed by it, with
  // marker half size BoundsA_ (lines and curves) or bar offset BoundsA_, width BoundsB_ and
  // zero line BoundsZero_ (bars).
  std::size_t LaidOut_ = 0;
  // GetMinX .. GetMaxY, kept up to date as values are added (in order, as a scan would meet
  // them), so that laying out reads no value twice.
  double MinX_ = 1.7E308, MaxX_ = -1.7E308, MinY_ = 1.7E308, MaxY_ = -1.7E308;
  void Extend(double X, double Y) {
    if (!std::isfinite(X) || !std::isfinite(Y)) return;
    if (X < MinX_) MinX_ = X;
    if (X > MaxX_) MaxX_ = X;
    if (Y < MinY_) MinY_ = Y;
    if (Y > MaxY_) MaxY_ = Y;
  }
  std::int32_t BoundsA_ = 0;
  std::int32_t BoundsB_ = 0;
  std::int32_t BoundsZero_ = 0;
  bool ShowMarkers_ = true;
  TPlumeChart* Chart_ = nullptr;
  std::string Caption_ = "Series";
  std::unique_ptr<TBSpline> Spline_;
  TSeriesKind Kind_ = skLine;
};

inline bool TSeriesValues::IsPlotted(std::size_t Index) const {
  return TPlumeSeries::IsPlotted(Series_->Stored(Index));
}

inline TPoint TSeriesValues::Pixel(std::size_t Index) const {
  const TPlumeSeries::TStoredValue& stored = Series_->Stored(Index);
  return TPoint{stored.Px, stored.Py};
}

class TPlumeChart : public TCustomPanel {
 public:
  explicit TPlumeChart(TComponent* AOwner);
  ~TPlumeChart() override;

  // Configuration. Setters compare first and do nothing when the value is unchanged;
  // otherwise they store it and run Changed (ShowXGrid and ShowYGrid: Redraw only).
  bool ShowLegend() const { return ShowLegend_; }
  void SetShowLegend(bool value);
  bool ShowTitle() const { return ShowTitle_; }
  void SetShowTitle(bool value);
  bool ShowXGrid() const { return ShowXGrid_; }
  void SetShowXGrid(bool value);
  bool ShowYGrid() const { return ShowYGrid_; }
  void SetShowYGrid(bool value);
  const std::string& Title() const { return Title_; }
  void SetTitle(const std::string& value);
  // The chart keeps its own font object; any change of its attributes runs Changed.
  TFont& TitleFont() { return *TitleFont_; }
  const TFont& TitleFont() const { return *TitleFont_; }
  void SetTitleFont(const TFont& value);
  const std::string& AxisXTitle() const { return AxisXTitle_; }
  void SetAxisXTitle(const std::string& value);
  const std::string& AxisYTitle() const { return AxisYTitle_; }
  void SetAxisYTitle(const std::string& value);
  // One evenly spaced X tick per distinct X value instead of a scaled X axis. Every layout of a
  // chart with a bar series switches it on again, without a change notification.
  bool AxisXOnePerValue() const { return AxisXOnePerValue_; }
  void SetAxisXOnePerValue(bool value);
  // 0 is stored as 1.0.
  float AxisXScale() const { return AxisXScale_; }
  void SetAxisXScale(float value);
  float AxisYScale() const { return AxisYScale_; }
  void SetAxisYScale(float value);
  bool Monochrome() const { return Monochrome_; }
  void SetMonochrome(bool value);

  // Update cycle.
  void BeginUpdate();
  void EndUpdate();
  void Changed();
  void Redraw();
  void TitleFontChanged(TObject* Sender);

  // Series.
  TPlumeSeries* AddSeries(TSeriesKind Kind);
  // Raises EListError "List index out of bounds (%d)" outside 0 .. count - 1.
  TPlumeSeries* GetSeries(std::int32_t Index) const;
  std::int32_t SeriesCount() const { return std::int32_t(SeriesList_.size()); }
  const std::vector<std::unique_ptr<TPlumeSeries>>& SeriesList() const { return SeriesList_; }
  void ClearSeries();

  // Layout for a drawing surface of Width x Height pixels, measured on the control's canvas.
  // Sizes above MaxSurfaceSide (DeviceContext.h) count as that, so an axis has at most
  // MaxSurfaceSide / 50 + 1 ticks.
  void Calculate(std::int32_t Width, std::int32_t Height);
  // The values at a pixel of the plot; false (nothing written) outside it, and while no layout
  // with data has given the axes a scale.
  bool ClientToChart(std::int32_t X, std::int32_t Y, double& XValue, double& YValue) const;
  // The chart drawn into a new enhanced metafile of the export size (at most MaxSurfaceSide a
  // side); owned by the caller.
  std::unique_ptr<TMetafile> CreateMetafile();

  // Saving the chart. It is laid out at the requested size and drawn by DrawChart, then laid
  // out for its window again without repainting it; no window on screen is needed. Raises
  // EFCreateError "Cannot create file "NAME". PROBLEM" for an unknown extension, a size or
  // scale out of range (see TSaveOptions) or a file that cannot be written; the file is
  // written through SaveFileAtomically, so nothing is left behind on failure and an earlier
  // file of that name stays as it was.
  void SaveToFile(const std::string& FileName, const TSaveOptions& Options = TSaveOptions());
  void SaveToFile(const std::string& FileName, TChartFormat Format,
                  const TSaveOptions& Options = TSaveOptions());
  // The file's bytes without touching the disk. Raises EInvalidOperation "Cannot save the
  // chart as FORMAT. PROBLEM" for a size or scale out of range, EFCreateError when the picture
  // cannot be made (out of memory); SaveToStream raises EWriteError "Stream write error" when
  // the stream fails.
  std::vector<std::uint8_t> SaveToBytes(TChartFormat Format,
                                        const TSaveOptions& Options = TSaveOptions());
  void SaveToStream(std::ostream& Stream, TChartFormat Format,
                    const TSaveOptions& Options = TSaveOptions());
  // The format named by the file's extension; false for any other extension.
  static bool FormatFromFileName(const std::string& FileName, TChartFormat& Format);

  // Axes.
  void ClearAxes();
  std::string FormatAxisValue(double Value) const;
  void CalculateYAxis();
  void PlaceYAxis();
  void CalculateXAxis();

  // Value geometry. In one-per-value mode Column is the column of the X tick of exactly X and
  // is left unchanged when there is none.
  void ChartToClient(double X, double Y, std::int32_t& Column, std::int32_t& Row) const;
  void CalculateSeries();

  // Painting.
  void ApplySeriesStyle(TCanvas& Canvas, std::int32_t Index, bool Filled);
  void DrawChart(TCanvas& Canvas);
  void DrawLegend(TCanvas& Canvas);
  void DrawTitle(TCanvas& Canvas);
  void DrawXAxis(TCanvas& Canvas);
  void DrawYAxis(TCanvas& Canvas);
  void DrawAllSeries(TCanvas& Canvas);
  void DrawSeries(TCanvas& Canvas, std::int32_t Index);

  // Computed state of the last layout.
  const TBitmap* BrushBitmaps(std::int32_t Index) const {
    return BrushBitmaps_.at(std::size_t(Index)).get();
  }
  std::int32_t MarkerSize() const { return MarkerSize_; }
  TMarkerProc MarkerProc() const { return MarkerProc_; }
  std::int32_t BarCount() const { return BarCount_; }
  std::int32_t BarSlotWidth() const { return BarSlotWidth_; }
  std::int32_t ChartWidth() const { return ChartWidth_; }
  std::int32_t ChartHeight() const { return ChartHeight_; }
  std::int32_t ZeroPos() const { return ZeroPos_; }
  const std::vector<TAxisInfo>& XAxis() const { return XAxis_; }
  const std::vector<TAxisInfo>& YAxis() const { return YAxis_; }
  const TFont& AxisFont() const { return *AxisFont_; }
  bool UpdateLocked() const { return UpdateLocked_; }
  const TRect& PlotRect() const { return PlotRect_; }
  const TRect& LegendRect() const { return LegendRect_; }
  const TRect& TitleRect() const { return TitleRect_; }
  double XMin() const { return XMin_; }
  double XFactor() const { return XFactor_; }
  std::int32_t XOffset() const { return XOffset_; }
  double YMin() const { return YMin_; }
  double YFactor() const { return YFactor_; }
  std::int32_t YBase() const { return YBase_; }

  // How many times Calculate and Redraw have run: lets hosts and tests observe the update
  // cycle without timing it.
  std::int64_t CalculateRuns() const { return CalculateRuns_; }
  std::int64_t RedrawRuns() const { return RedrawRuns_; }

 protected:
  void Paint() override;
  void WMSize(TWMSize& Message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

 private:
  // Calculate's steps before the X axis, for a title of the given height (-1: measured).
  void LayOutAreas(std::int32_t Width, std::int32_t Height, bool titleShown,
                   std::int32_t titleHeight);

  std::array<std::unique_ptr<TBitmap>, 16> BrushBitmaps_;
  std::unique_ptr<TStringList> CaptionLines_;
  std::int32_t MarkerSize_ = 0;
  TMarkerProc MarkerProc_ = nullptr;
  std::int32_t BarCount_ = 0;
  std::int32_t BarSlotWidth_ = 0;
  std::int32_t ChartWidth_ = 0;
  std::int32_t ChartHeight_ = 0;
  std::int32_t ZeroPos_ = 0;
  std::vector<std::unique_ptr<TPlumeSeries>> SeriesList_;
  std::vector<TAxisInfo> XAxis_;
  std::vector<TAxisInfo> YAxis_;
  bool ShowLegend_ = false;
  bool ShowTitle_ = false;
  std::string Title_;
  std::unique_ptr<TFont> TitleFont_;
  std::unique_ptr<TFont> AxisFont_;
  bool UpdateLocked_ = false;
  TRect PlotRect_;
  TRect LegendRect_;
  TRect TitleRect_;
  double XMin_ = 0.0;
  double XFactor_ = 0.0;
  std::int32_t XOffset_ = 0;
  double YMin_ = 0.0;
  double YFactor_ = 0.0;
  std::int32_t YBase_ = 0;
  bool AxisXOnePerValue_ = false;
  std::string AxisYTitle_;
  std::string AxisXTitle_;
  bool ShowYGrid_ = false;
  bool ShowXGrid_ = false;
  float AxisYScale_ = 0.0f;
  float AxisXScale_ = 0.0f;
  bool Monochrome_ = false;
  std::int64_t CalculateRuns_ = 0;
  std::int64_t RedrawRuns_ = 0;
};
