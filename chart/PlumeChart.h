#pragma once
/// @file
/// The business-chart control: title, legend, axes with ticks, labels and grid, line, smooth and
/// bar series, monochrome patterns, hit testing and metafile export.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chart/Annotations.h"
#include "chart/AxisScale.h"
#include "chart/ChartLayout.h"
#include "chart/LabelPlacement.h"
#include "chart/NumberFormat.h"
#include "chart/SaveOptions.h"
#include "chart/SeriesLook.h"
#include "chart/Stacking.h"
#include "chart/TimeZone.h"
#include "platform/base/Classes.h"
#include "platform/base/Types.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Metafile.h"
#include "platform/ui/Controls.h"
#include "spline/BSplines.h"

/// How a series draws its values: `skLine` straight lines with a marker on each value,
/// `skSmooth` an interpolating B-spline curve with markers, `skBar` one bar per value from the
/// zero line. Fixed when the series is created (TPlumeChart::AddSeries).
/// Business charts add `skArea` (a line filled down to the zero line, or stacked on the series
/// below), `skScatter` (markers without lines) and `skPie` (the values as slices of a pie, drawn
/// instead of the axes).
enum TSeriesKind : std::uint8_t {
  skLine = 0,
  skSmooth = 1,
  skBar = 2,
  skArea = 3,
  skScatter = 4,
  skPie = 5,
};

/// One value of a series. The chart stores any X and Y unchanged, but a value takes part in
/// ranges, ticks and geometry only when both are finite (see IsPlottedValue).
struct TXYInfo {
  double X = 0.0;       ///< position on the X axis, in data units
  double Y = 0.0;       ///< position on the Y axis, in data units
  std::int32_t Px = 0;  ///< pixel column, computed by the layout
  std::int32_t Py = 0;  ///< pixel row, computed by the layout
  TRect Bounds;         ///< marker box or bar rectangle, computed by the layout
  std::string Name;     ///< the host's text for the value; never drawn
};

/// True when both X and Y of the value are finite numbers. Only such values are laid out and
/// drawn: the layout gives a value with a NaN or infinite coordinate Px = Py = 0 and an empty
/// Bounds.
bool IsPlottedValue(const TXYInfo& Value);

/// Draws one point marker centred at (X, Y) with half extent Size, outlined with the canvas pen
/// and filled with its brush; changes no canvas setting.
using TMarkerProc = void (*)(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);

/// The five marker shapes, each a TMarkerProc: a square (Rectangle of X - Size, Y - Size,
/// X + Size, Y + Size), a circle in the same box, a triangle with its apex up, one with its apex
/// down, and a diamond through (X, Y - Size), (X + Size, Y), (X, Y + Size), (X - Size, Y).
///@{
void DrawSquareMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawCircleMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawTriangleUpMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawTriangleDownMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
void DrawDiamondMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);
///@}

/// Series colours by position mod 14, marker shapes by position mod 5.
/// SeriesColors: red, blue, green, fuchsia, navy, maroon, black, olive, purple, teal, grey,
/// lime, yellow, aqua; SeriesMarkers: square, circle, triangle up, triangle down, diamond.
///@{
extern const std::array<TColor, 14> SeriesColors;
extern const std::array<TMarkerProc, 5> SeriesMarkers;
///@}

/// The power of ten of x's decimal exponent, x rounded to 15 significant digits (x >= 0).
double PowerOfTen(double x);
/// The tick step and start for TickCount ticks over [Minimum, Maximum]. Step is a whole multiple
/// of half the power of ten of the least step that could do, Start a multiple of Step at or below
/// Minimum. When no finite tick series exists (a bound is not finite, or the ticks would leave
/// the range of a double) Step is 0 and Start is 0.
void CalculateAxisStep(std::int32_t TickCount, double& Step, double& Start, double Minimum,
                       double Maximum);
/// Sorts Values[Low..High] (inclusive) ascending; an empty range (High < Low) is left alone.
/// NaN values are moved behind all others. Raises EListError "List index out of bounds (%d)"
/// when a non-empty range reaches outside Values.
void SortValues(std::vector<double>& Values, std::int32_t Low, std::int32_t High);
/// Draws Text in the canvas font turned by Angle degrees counter-clockwise about (X, Y), the
/// top-left corner of the unturned text.
void DrawRotatedText(TCanvas& Canvas, std::int32_t X, std::int32_t Y, const std::string& Text,
                     std::int32_t Angle);

class TPlumeChart;
class TPlumeSeries;
namespace plume::engine {
class TValueIndex;
}

/// The values of a series as TXYInfo records, read-only, in the order they were added. The
/// series keeps only X and Y of each value in its array and the names in a side table that
/// holds only names that are not empty; Px, Py and Bounds come from the chart's current layout
/// (TPlumeChart::Layout), and are 0 and empty for a value that layout did not place. So a record
/// is a value, not a reference into the series; it stays valid when the series changes.
class TSeriesValues {
 public:
  /// Walks the values from the first to the last; dereferencing gives a TXYInfo by value.
  class TIterator {
   public:
    /// The iterator's value and distance types, for the standard algorithms.
    ///@{
    using value_type = TXYInfo;
    using difference_type = std::ptrdiff_t;
    ///@}
    /// The iterator at position index of series (none: an end that compares equal only to itself).
    ///@{
    TIterator() = default;
    TIterator(const TPlumeSeries* series, std::size_t index) : Series_(series), Index_(index) {}
    ///@}
    /// The record of the value at the iterator's position.
    TXYInfo operator*() const { return TSeriesValues(*Series_)[Index_]; }
    /// Moves to the next value.
    ///@{
    TIterator& operator++() {
      ++Index_;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++Index_;
      return before;
    }
    ///@}
    friend bool operator==(const TIterator& a, const TIterator& b) { return a.Index_ == b.Index_; }

   private:
    const TPlumeSeries* Series_ = nullptr;
    std::size_t Index_ = 0;
  };

  /// The values of series; the view stays bound to the series, not to its values of now.
  explicit TSeriesValues(const TPlumeSeries& series) : Series_(&series) {}
  /// The number of values, and whether there is none.
  ///@{
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  ///@}
  /// The record of value Index (0-based); Index must be below size().
  TXYInfo operator[](std::size_t Index) const;
  /// Raises std::out_of_range past the end.
  TXYInfo at(std::size_t Index) const;
  /// The first and the last value; the series must not be empty.
  ///@{
  TXYInfo front() const { return (*this)[0]; }
  TXYInfo back() const { return (*this)[size() - 1]; }
  ///@}
  /// Iteration over every value in order.
  ///@{
  TIterator begin() const { return TIterator(Series_, 0); }
  TIterator end() const { return TIterator(Series_, size()); }
  ///@}
  /// IsPlottedValue, {Px, Py} and Bounds of the value at Index, without putting its record
  /// together.
  ///@{
  bool IsPlotted(std::size_t Index) const;
  TPoint Pixel(std::size_t Index) const;
  TRect Bounds(std::size_t Index) const;
  ///@}

 private:
  const TPlumeSeries* Series_;
};

/// One data series of a chart: its kind, its caption in the legend and its values in the order
/// they were added. Created by TPlumeChart::AddSeries and owned by the chart, which frees it
/// with itself. What a layout computes for the series (pixel positions, the legend entry, the
/// curve of a smooth series) belongs to the layout (TSeriesLayout); the accessors below read
/// the chart's current one.
class TPlumeSeries : public TObject {
 public:
  /// A series of AChart of the given kind, caption "Series", no values. Only
  /// TPlumeChart::AddSeries creates series.
  TPlumeSeries(TPlumeChart* AChart, TSeriesKind AKind);
  /// Frees the values and the spline.
  ~TPlumeSeries() override;

  /// Appends a value and runs the chart's Changed; returns its 0-based position.
  /// Any X and Y are stored unchanged, also duplicates, unsorted X and non-finite values (see
  /// IsPlottedValue). Name is stored with the value and never drawn. Lays the chart out and
  /// redraws it unless updates are suspended (TPlumeChart::BeginUpdate), and so needs the chart's
  /// parent window like every layout.
  std::int32_t AddXY(double X, double Y, const std::string& Name = std::string());
  /// Appends the values (X[i], Y[i]) without names and runs the chart's Changed once; returns
  /// the position of the first. Raises EListError when the spans differ in length.
  std::int32_t AddXY(std::span<const double> X, std::span<const double> Y);
  /// Appends the values (X[i], Y[i]) as the span overload does, taking over the vectors'
  /// memory: the values are rearranged in place into the series' own layout, so that a large
  /// data set is neither copied into fresh memory nor held twice. The vectors are left empty;
  /// after an error (spans of different lengths, no memory) they are unchanged.
  std::int32_t AddXY(std::vector<double>&& X, std::vector<double>&& Y);
  /// Makes room for Count values in all, so that adding up to that many allocates nothing.
  void Reserve(std::size_t Count);
  /// Removes every value; does not run Changed.
  void Clear();
  /// Whether markers are drawn on the values and in the legend entry (default true). Dense
  /// data is often clearer, and draws faster, as a bare line.
  ///@{
  bool ShowMarkers() const { return ShowMarkers_; }
  void SetShowMarkers(bool value);
  ///@}
  /// Whether the series' values are drawn (default true). A hidden series keeps its legend
  /// entry, its symbol drawn grey, and its part in the axis ranges, so that showing and
  /// hiding series leaves the axes as they are; NearestValue passes it over. Writing a
  /// different value runs the chart's Changed. In the interactive mode a click on the
  /// legend entry switches it.
  ///@{
  bool Visible() const { return Visible_; }
  void SetVisible(bool value);
  ///@}
  /// The Y axis the series is drawn against: plume::saLeft (the default) or plume::saRight,
  /// the chart's second Y axis, which has a range of its own.
  ///@{
  plume::TSeriesAxis Axis() const { return Axis_; }
  void SetAxis(plume::TSeriesAxis value);
  ///@}
  /// The legend text; "Series" for a new series. It may hold several lines, separated by CR, LF
  /// or CR LF; leading and trailing blanks are not drawn. Writing a different text runs the
  /// chart's Changed.
  ///@{
  const std::string& Caption() const { return Caption_; }
  void SetCaption(const std::string& caption);
  ///@}

  /// Smallest and largest X and Y over the plotted values; 1.7E308 (minimum) and -1.7E308
  /// (maximum) when there is none.
  ///@{
  double GetMinX() const;
  double GetMaxX() const;
  double GetMinY() const;
  double GetMaxY() const;
  ///@}

  /// Distance in pixels from the top of the chart's LegendRect to this series' legend entry, as
  /// computed by the last layout; 0 before one.
  std::int32_t LegendOffset() const;
  /// The values in the order they were added, with the pixel positions of the last layout.
  TSeriesValues Values() const { return TSeriesValues(*this); }
  /// The chart that created the series.
  TPlumeChart* Chart() const { return Chart_; }
  /// The series' position in the chart's SeriesList.
  std::size_t Position() const { return Position_; }
  /// The curve of a smooth series in the chart's current layout: the pixel positions of the
  /// plotted values, interpolated; empty for other kinds and before the first layout.
  ///@{
  TBSpline& Spline();
  const TBSpline& Spline() const;
  ///@}
  /// The kind given to AddSeries.
  TSeriesKind Kind() const { return Kind_; }

  // The order of the X values.
  /// Whether every X value is a number (not NaN) and none is smaller than the one before it;
  /// true without values. Kept as values are added and removed, so a layout can find the
  /// values of an X range by binary search.
  bool XAscending() const { return Count_ == 0 || LastDescent_ <= Dropped_; }

  // Business-chart series settings, removal and capacity.
  /// The series' own colour, line width, dash pattern, marker shape and size; unset fields
  /// keep the palette of its position (the default: nothing set). Writing a different style
  /// runs the chart's Changed.
  ///@{
  const TSeriesStyle& Style() const { return Style_; }
  void SetStyle(const TSeriesStyle& value);
  ///@}
  /// Whether and where each value is written at its bar or point (a pie writes percentages);
  /// default vlNone. Labels that would overlap one drawn before them are left out.
  ///@{
  TValueLabelPosition ValueLabels() const { return ValueLabels_; }
  void SetValueLabels(TValueLabelPosition value);
  ///@}
  /// The hole of a pie series as a fraction of its radius, 0 (a full pie, the default) to 0.95;
  /// values outside are clamped, NaN counts as 0.
  ///@{
  double DonutHole() const { return DonutHole_; }
  void SetDonutHole(double value);
  ///@}
  /// Removes the value at Index (the values after it move up by one) and runs the chart's
  /// Changed. Raises EListError "List index out of bounds (%d)" outside 0 .. count - 1.
  void Delete(std::int32_t Index);
  /// The most values the series keeps: adding one more drops the oldest, in constant time, so
  /// that a live chart adds a value per tick and never clears. 0 (the default) keeps every
  /// value. Writing a smaller capacity drops the oldest values beyond it at once and runs the
  /// chart's Changed.
  ///@{
  std::size_t Capacity() const { return Capacity_; }
  void SetCapacity(std::size_t value);
  ///@}

  // Smooth areas.
  /// Whether an area's top edge is a smooth curve through its values (the interpolating
  /// B-spline of skSmooth series) instead of straight lines; the fill follows the same curve,
  /// and a stacked area's base follows the curve of the stack below. Default false; only
  /// areas read it. Writing a different value runs the chart's Changed.
  ///@{
  bool Smooth() const { return Smooth_; }
  void SetSmooth(bool value);
  ///@}

  /// One value as the series keeps it: X and Y, nothing computed.
  struct TStoredValue {
    double X;  ///< position on the X axis, in data units
    double Y;  ///< position on the Y axis, in data units
  };
  /// The values in chunks of ChunkSize, so that a growing series never copies what it holds
  /// and never holds much more room than it uses. Chunk(K), 0 <= K < ChunkCount(), is a plain
  /// array for loops over all values; Stored(Index) is the value at Index (below the count).
  ///@{
  static constexpr std::size_t ChunkBits = 12;
  static constexpr std::size_t ChunkSize = std::size_t(1) << ChunkBits;
  std::size_t ChunkCount() const { return (Head_ + Count_ + ChunkSize - 1) >> ChunkBits; }
  std::span<const TStoredValue> Chunk(std::size_t K) const {
    const std::size_t begin = K == 0 ? Head_ : 0;
    return {Chunks_[K] + begin, std::min(ChunkSize, Head_ + Count_ - (K << ChunkBits)) - begin};
  }
  const TStoredValue& Stored(std::size_t Index) const {
    const std::size_t at = Head_ + Index;
    return Chunks_[at >> ChunkBits][at & (ChunkSize - 1)];
  }
  /// The values from Index up to the end of Index's chunk or to End, whichever comes first;
  /// Index < End <= the count. Loops over a part of the values walk these spans.
  std::span<const TStoredValue> ChunkFrom(std::size_t Index, std::size_t End) const {
    const std::size_t at = Head_ + Index;
    const std::size_t room = ChunkSize - (at & (ChunkSize - 1));
    return {Chunks_[at >> ChunkBits] + (at & (ChunkSize - 1)), std::min(room, End - Index)};
  }
  ///@}
  /// Whether both coordinates of the stored value are finite (IsPlottedValue).
  static bool IsPlotted(const TStoredValue& Value) {
    return std::isfinite(Value.X) && std::isfinite(Value.Y);
  }

 private:
  friend class TSeriesValues;  // reads the names
  friend class TPlumeChart;    // renumbers the series' position when one before it is deleted
  TStoredValue& Stored(std::size_t Index) {
    const std::size_t at = Head_ + Index;
    return Chunks_[at >> ChunkBits][at & (ChunkSize - 1)];
  }
  void Append(double X, double Y);
  void ClearValues();
  void DropOldest();
  void Rescan() const;
  void ForgetPixels();
  /// The series' entry in the chart's current layout, nullptr before a layout that saw it.
  const TSeriesLayout* CurrentLayout() const;

  /// The chunks in the order of the values; each lies in a block of OwnedChunks_ or in the
  /// memory of vectors the series adopted (AdoptedValues_), which it keeps until Clear.
  std::vector<TStoredValue*> Chunks_;
  std::vector<std::unique_ptr<TStoredValue[]>> OwnedChunks_;
  std::vector<std::vector<double>> AdoptedValues_;
  void AddChunk();
  void CopyValues(std::span<const double> X, std::span<const double> Y);
  /// The first value's slot in the first chunk: a series at its capacity drops its oldest
  /// value by moving on one slot.
  std::size_t Head_ = 0;
  std::size_t Count_ = 0;
  /// Names by the value's position counted from the first value ever added (its position plus
  /// Dropped_), ascending, so that dropping the oldest value renumbers none.
  std::deque<std::pair<std::size_t, std::string>> Names_;
  std::size_t Dropped_ = 0;
  /// GetMinX .. GetMaxX, kept up to date as values are added (in order, as a scan would meet
  /// them), so that laying out reads no value twice; after a removal they are scanned anew
  /// when next asked for.
  mutable double MinX_ = 1.7E308, MaxX_ = -1.7E308, MinY_ = 1.7E308, MaxY_ = -1.7E308;
  /// Set by a removal; the first reader scans, under the lock, as several saves may read the
  /// ranges at once.
  mutable std::atomic<bool> RangesStale_ = false;
  mutable std::mutex RangeLock_;
  TSeriesStyle Style_;
  TValueLabelPosition ValueLabels_ = vlNone;
  double DonutHole_ = 0.0;
  std::size_t Capacity_ = 0;
  /// The ranges and the X order as they stand after one more value: on the members, or on a
  /// caller's copies of them kept in registers over many values (NoteValues).
  struct TValueNotes {
    double MinX, MaxX, MinY, MaxY, LastX;
    std::size_t LastDescent;
    /// The value stored at position At, counted as LastDescent_ is.
    void Add(std::size_t At, double X, double Y) {
      if (std::isfinite(X) && std::isfinite(Y)) {
        if (X < MinX) MinX = X;
        if (X > MaxX) MaxX = X;
        if (Y < MinY) MinY = Y;
        if (Y > MaxY) MaxY = Y;
      }
      AddOrder(At, X);
    }
    /// The order alone.
    void AddOrder(std::size_t At, double X) {
      if (std::isnan(X)) {
        LastDescent = At + 1;
      } else if (X < LastX) {
        LastDescent = At;
      }
      LastX = X;
    }
  };
  TValueNotes Notes() const { return {MinX_, MaxX_, MinY_, MaxY_, LastX_, LastDescent_}; }
  void SetNotes(const TValueNotes& n) {
    MinX_ = n.MinX;
    MaxX_ = n.MaxX;
    MinY_ = n.MinY;
    MaxY_ = n.MaxY;
    LastX_ = n.LastX;
    LastDescent_ = n.LastDescent;
  }
  /// Where the X values last failed to ascend, in positions counted like the names' (Dropped_
  /// plus the index): the position of the last value below the one before it, or the position
  /// after the last NaN; 0 when there is none. The X values ascend when it lies at or before
  /// the first value kept.
  std::size_t LastDescent_ = 0;
  double LastX_ = -HUGE_VAL;
  /// The ranges and the X order after the N values stored from Index on, in order.
  void NoteValues(std::size_t Index, const double* X, const double* Y, std::size_t N);
  void RescanOrder();
  bool ShowMarkers_ = true;
  bool Visible_ = true;
  bool Smooth_ = false;
  plume::TSeriesAxis Axis_ = plume::saLeft;
  TPlumeChart* Chart_ = nullptr;
  std::size_t Position_ = 0;
  std::string Caption_ = "Series";
  /// What Spline gives before a layout has made the series' curve.
  std::unique_ptr<TBSpline> NoSpline_;
  TSeriesKind Kind_ = skLine;
};

inline bool TSeriesValues::IsPlotted(std::size_t Index) const {
  return TPlumeSeries::IsPlotted(Series_->Stored(Index));
}

/// The box of the value Value at Index of a series of the given kind in its layout: the marker
/// box of a line or curve value, the bar of a bar value, and none for a value the layout did
/// not place or that is not plotted.
TRect ValueBounds(const TSeriesLayout& Layout, TSeriesKind Kind,
                  const TPlumeSeries::TStoredValue& Value, std::size_t Index);

/// What the pointer shows over the plot (TPlumeChart::Crosshair): nothing, a crosshair with the
/// nearest value, or a crosshair with every series' value at the pointer's X.
enum TCrosshairMode : std::uint8_t { cmNone = 0, cmNearest = 1, cmEverySeries = 2 };

/// The chart control: a panel that lays out and draws a complete chart of its series in its
/// client area: a word-wrapped title, a legend, an X and a Y axis with ticks, labels, titles and
/// grid lines, and the series, in colour or monochrome. It maps pixels back to values
/// (ClientToChart) and draws itself into a metafile of an export size (CreateMetafile).
///
/// Every change of the model (a property written with a new value, TPlumeSeries::AddXY, a
/// caption, the title font, a resize) lays the chart out (Calculate) and redraws it at once,
/// unless updates are suspended between BeginUpdate and EndUpdate. Laying out and drawing need
/// the control's window, so the chart needs its parent before the first such change; without
/// one they raise EInvalidOperation "Control 'NAME' has no parent window".
///
/// A chart and everything it owns are changed from one thread at a time. While no thread
/// changes it, any number of threads may save it at once (SaveToFile, SaveToBytes,
/// SaveToStream): each save lays the chart out on its own and leaves the control as it was.
class TPlumeChart : public TCustomPanel {
 public:
  /// A chart owned by AOwner (which frees it with itself; may be nullptr), 300 x 200 pixels,
  /// white, with a single border, the title "Chart Title" in Arial 14 points, the axis titles
  /// "X Axis" and "Y Axis", legend, title and both grids shown, scales 1, colour drawing and no
  /// series. Neither lays out nor draws.
  explicit TPlumeChart(TComponent* AOwner);
  /// Frees the series with their values, the fonts and the loaded patterns.
  ~TPlumeChart() override;

  /// A chart for programs without a screen: it owns a hidden window of its own, so that it
  /// needs no form, and its client area, the size it draws and saves at, is exactly Width x
  /// Height pixels (each at least 1 and at most MaxSurfaceSide). It has no border and
  /// otherwise the defaults of the constructor; it lays out and draws like any chart.
  static std::unique_ptr<TPlumeChart> CreateOffscreen(std::int32_t Width, std::int32_t Height);

  // Configuration. Setters compare first and do nothing when the value is unchanged;
  // otherwise they store it and run Changed (ShowXGrid and ShowYGrid: Redraw only).
  /// Whether the legend box is laid out and drawn (a chart without series has none); default
  /// true.
  ///@{
  bool ShowLegend() const { return ShowLegend_; }
  void SetShowLegend(bool value);
  ///@}
  /// Whether the title is laid out and drawn; default true.
  ///@{
  bool ShowTitle() const { return ShowTitle_; }
  void SetShowTitle(bool value);
  ///@}
  /// Whether dotted grid lines are drawn at the X ticks but the first and the last; default true.
  /// Writing it redraws without a new layout.
  ///@{
  bool ShowXGrid() const { return ShowXGrid_; }
  void SetShowXGrid(bool value);
  ///@}
  /// Whether grid lines are drawn at the Y ticks but the first and the last (the one at the value
  /// 0 solid black, the others dotted grey); default true. Writing it redraws without a new
  /// layout.
  ///@{
  bool ShowYGrid() const { return ShowYGrid_; }
  void SetShowYGrid(bool value);
  ///@}
  /// The title text (UTF-8), default "Chart Title"; line breaks (CR, LF, CR LF) start new lines,
  /// longer lines are broken between words to the width above the plot. An empty title takes no
  /// room.
  ///@{
  const std::string& Title() const { return Title_; }
  void SetTitle(const std::string& value);
  ///@}
  /// The chart keeps its own font object; any change of its attributes runs Changed.
  /// The title font, Arial 14 points, regular, clWindowText by default.
  ///@{
  TFont& TitleFont() { return *TitleFont_; }
  const TFont& TitleFont() const { return *TitleFont_; }
  ///@}
  /// Copies every attribute of value into the chart's own TitleFont; runs Changed when one
  /// differs.
  void SetTitleFont(const TFont& value);
  /// The caption centred under the X labels, drawn bold in the axis font; default "X Axis".
  ///@{
  const std::string& AxisXTitle() const { return AxisXTitle_; }
  void SetAxisXTitle(const std::string& value);
  ///@}
  /// The caption beside the Y labels, turned by 90 degrees to read upwards, drawn bold in the
  /// axis font; default "Y Axis".
  ///@{
  const std::string& AxisYTitle() const { return AxisYTitle_; }
  void SetAxisYTitle(const std::string& value);
  ///@}
  /// One evenly spaced X tick per distinct X value instead of a scaled X axis. Every layout of a
  /// chart with a bar series switches it on again, without a change notification.
  /// Default false.
  ///@{
  bool AxisXOnePerValue() const { return AxisXOnePerValue_; }
  void SetAxisXOnePerValue(bool value);
  ///@}
  /// 0 is stored as 1.0.
  /// The divisor of the numbers shown in the X labels (data and ClientToChart are not divided):
  /// 1000 shows 45000 as 45. Default 1; negative values are stored as they are.
  ///@{
  float AxisXScale() const { return AxisXScale_; }
  void SetAxisXScale(float value);
  ///@}
  /// The divisor of the numbers shown in the Y labels, as AxisXScale; 0 is stored as 1.0.
  /// Default 1.
  ///@{
  float AxisYScale() const { return AxisYScale_; }
  void SetAxisYScale(float value);
  ///@}
  /// Whether the series are drawn in black, bars filled with 16 black-and-white patterns (by
  /// series position mod 16) instead of colours; default false.
  ///@{
  bool Monochrome() const { return Monochrome_; }
  void SetMonochrome(bool value);
  ///@}

  // Axes for real data: fixed ranges, zero in range, round steps, the kind of the X axis, a
  // logarithmic Y axis and the number format of the labels. The defaults lay the chart out as
  // the scaled and one-per-value axes above do.
  /// Fixed ends of the X axis of numbers or time; unset (the default): from the data. Values
  /// beyond a fixed end are clipped at the plot's edge. Not used in one-per-value mode.
  ///@{
  std::optional<double> AxisXMin() const { return AxisXMin_; }
  void SetAxisXMin(std::optional<double> value);
  std::optional<double> AxisXMax() const { return AxisXMax_; }
  void SetAxisXMax(std::optional<double> value);
  ///@}
  /// Fixed ends of the Y axis; unset (the default): from the data. Values beyond a fixed end
  /// are clipped at the plot's edge.
  ///@{
  std::optional<double> AxisYMin() const { return AxisYMin_; }
  void SetAxisYMin(std::optional<double> value);
  std::optional<double> AxisYMax() const { return AxisYMax_; }
  void SetAxisYMax(std::optional<double> value);
  ///@}
  /// Whether the automatic Y range is widened to include 0, so that bars grow from the zero
  /// line; default false.
  ///@{
  bool AxisYIncludesZero() const { return AxisYIncludesZero_; }
  void SetAxisYIncludesZero(bool value);
  ///@}
  /// Whether the numeric axes step by 1, 2, 2.5 or 5 x 10^n, ticks on multiples of the step
  /// (plume::RoundStepTicks); default false: the step search of CalculateAxisStep.
  ///@{
  bool AxisRoundSteps() const { return AxisRoundSteps_; }
  void SetAxisRoundSteps(bool value);
  ///@}
  /// What the X values are: plume::akNumber (the default), plume::akTime (seconds since
  /// 1970-01-01 UTC, ticks on calendar units, see plume::TimeTicks) or plume::akCategory (one
  /// slot per distinct value Name, in first-seen order, labelled with it). Time and category
  /// axes take the place of the one-per-value mode.
  ///@{
  plume::TAxisKind AxisXKind() const { return AxisXKind_; }
  void SetAxisXKind(plume::TAxisKind value);
  ///@}
  /// The time zone of the labels of a time axis; default UTC. Compared by name.
  ///@{
  const plume::TTimeZone& AxisXTimeZone() const { return AxisXTimeZone_; }
  void SetAxisXTimeZone(const plume::TTimeZone& value);
  ///@}
  /// Whether the Y axis is logarithmic (decades, minor ticks 2 .. 9 where there is room);
  /// default false. Values <= 0 have no place on it and are not drawn (LogOmittedCount).
  ///@{
  bool AxisYLog() const { return AxisYLog_; }
  void SetAxisYLog(bool value);
  ///@}
  /// The number format of the tick labels; the default writes them as "0.##" with the locale's
  /// decimal separator. Setting it always lays the chart out again (a callback cannot be
  /// compared).
  ///@{
  const plume::TNumberFormat& NumberFormat() const { return NumberFormat_; }
  void SetNumberFormat(const plume::TNumberFormat& value);
  ///@}
  /// A value as the chart's labels write it, for value labels and the value under the mouse:
  /// Y values (XAxis false) divided by AxisYScale in the number format, X values by their axis's
  /// kind (time: the date and time to the second, category: the slot's name).
  std::string FormatValue(double Value, bool XAxis = false) const;
  /// The second Y axis, on the right of the plot, which the series with Axis saRight are drawn
  /// against; the legend moves right of it. It is laid out only while such a series exists,
  /// from their values alone, linear, and as the Y axis from zero in range (AxisYIncludesZero)
  /// and the display scale (AxisYScale). Its own fixed ends (unset by default), step rule
  /// (round steps, default false), title (default "Y2 Axis") and grid (default false: the left
  /// axis's grid is the plot's).
  ///@{
  std::optional<double> AxisY2Min() const { return AxisY2Min_; }
  void SetAxisY2Min(std::optional<double> value);
  std::optional<double> AxisY2Max() const { return AxisY2Max_; }
  void SetAxisY2Max(std::optional<double> value);
  bool AxisY2RoundSteps() const { return AxisY2RoundSteps_; }
  void SetAxisY2RoundSteps(bool value);
  const std::string& AxisY2Title() const { return AxisY2Title_; }
  void SetAxisY2Title(const std::string& value);
  bool ShowY2Grid() const { return ShowY2Grid_; }
  void SetShowY2Grid(bool value);
  ///@}
  /// ClientToChart with the value of the second Y axis at the row as well (Y2Value is written
  /// only when that axis is laid out).
  bool ClientToChart(std::int32_t X, std::int32_t Y, double& XValue, double& YValue,
                     double& Y2Value) const;
  /// How many values the last layout left out because the logarithmic Y axis has no place for
  /// them (Y <= 0).
  std::int32_t LogOmittedCount() const { return Layout_.LogOmitted; }

  // Update cycle.
  /// Suspends the layout and drawing of Changed until EndUpdate (no nesting count: one EndUpdate
  /// ends any number of BeginUpdate calls).
  void BeginUpdate();
  /// Ends the suspension, then lays the chart out for its client size and redraws it, every time.
  void EndUpdate();
  /// Lays the chart out for its client size (Calculate) and redraws it; does nothing while updates
  /// are suspended. The redraws of changes (here, EndUpdate, the grid switches, a resize) draw
  /// at once where the window has its pixels; a window that has none yet (an offscreen chart
  /// never read) is drawn when its pixels are first used, and shows then what it would have
  /// shown.
  void Changed();
  /// Draws the chart on its own canvas at once from the last layout, also while updates are
  /// suspended.
  void Redraw();
  /// The title font's change notification: runs Changed.
  void TitleFontChanged(TObject* Sender);

  // Series.
  /// A new, empty series of the given kind, appended to the chart and owned by it. Does not lay
  /// out or redraw; the next change does.
  TPlumeSeries* AddSeries(TSeriesKind Kind);
  /// Raises EListError "List index out of bounds (%d)" outside 0 .. count - 1.
  /// The series at Index, 0-based, in the order they were added.
  TPlumeSeries* GetSeries(std::int32_t Index) const;
  /// The number of series.
  std::int32_t SeriesCount() const { return std::int32_t(SeriesList_.size()); }
  /// Every series, in the order they were added.
  const std::vector<std::unique_ptr<TPlumeSeries>>& SeriesList() const { return SeriesList_; }
  /// Frees every series and empties both tick lists, without a new layout. The destructor runs
  /// it.
  void ClearSeries();

  // Business charts.
  /// How bar and area series share the height at one X: stNone (the default) side by side
  /// from the zero line, stStacked on one another, stPercent as shares of 100. Bars stack with
  /// the bars of the series before them at exactly the same X, areas with the areas before
  /// them at the union of their X values (StackAreas), each with the series on the same Y
  /// axis; negative values stack downwards from zero.
  ///@{
  TStacking Stacking() const { return Stacking_; }
  void SetStacking(TStacking value);
  ///@}
  /// Frees the series at Index; the series after it move up by one. Runs Changed. Raises
  /// EListError "List index out of bounds (%d)" outside 0 .. count - 1.
  void DeleteSeries(std::int32_t Index);
  /// Lines and bands across the plot with their captions, drawn over the series, in the order
  /// added; adding runs Changed, as does clearing a list that is not empty.
  ///@{
  const std::vector<TReferenceLine>& ReferenceLines() const { return ReferenceLines_; }
  void AddReferenceLine(const TReferenceLine& Line);
  void ClearReferenceLines();
  ///@}
  /// Texts at data points, drawn over everything else, in the order added.
  ///@{
  const std::vector<TChartNote>& Notes() const { return Notes_; }
  void AddNote(const TChartNote& Note);
  void ClearNotes();
  ///@}
  /// Whether the current layout has bars narrower than a pixel: they are drawn one pixel wide,
  /// overlapping their neighbours, instead of not at all.
  bool BarsTooNarrow() const { return Layout_.BarsTooNarrow; }
  /// The pie series a pie chart draws: the first series of kind skPie, nullptr when there is
  /// none (the chart then draws axes).
  const TPlumeSeries* PieSeries() const;

  /// Layout for a drawing surface of Width x Height pixels, measured on the control's canvas,
  /// kept as the control's current layout (Layout): ComputeLayout for the control's canvas,
  /// counted in CalculateRuns. While no legend is shown the series keep the LegendOffset of
  /// the layout before. Switches AxisXOnePerValue on while a bar series exists, without a
  /// change notification. Changed and EndUpdate run it for the client size. Raises
  /// EInvalidOperation without a parent window.
  void Calculate(std::int32_t Width, std::int32_t Height);
  /// The layout of the chart's data for a drawing surface of Width x Height pixels, its texts
  /// measured on Measure (whose font this changes; nothing is drawn on it). Sizes above
  /// MaxSurfaceSide (DeviceContext.h) count as that, so an axis has at most
  /// MaxSurfaceSide / 50 + 1 ticks. Places title, legend and plot, makes the ticks and gives
  /// every value its pixel position and box; changes nothing of the chart, so that several
  /// threads may lay one chart out at once.
  TChartLayout ComputeLayout(TCanvas& Measure, std::int32_t Width, std::int32_t Height) const;
  /// The current layout: the one the last Calculate made, which the window shows and every
  /// getter of the computed state below reads.
  const TChartLayout& Layout() const { return Layout_; }
  /// The values at a pixel of the plot; false (nothing written) outside it, and while no layout
  /// with data has given the axes a scale.
  /// X and Y are client coordinates; the values are in data units (not divided by the scales). In
  /// one-per-value mode XValue is the X of the nearest tick (of two equally near, the left one);
  /// otherwise both values are continuous.
  bool ClientToChart(std::int32_t X, std::int32_t Y, double& XValue, double& YValue) const;
  /// The chart drawn into a new enhanced metafile of the export size (at most MaxSurfaceSide a
  /// side); owned by the caller.
  /// The export size is 800 x 600 pixels, taller when the legend needs it and wider when the plot
  /// would be taller than wide. The chart is laid out for it, drawn, and laid out again for its
  /// window (without a redraw). Raises what the layout raises.
  std::unique_ptr<TMetafile> CreateMetafile();

  /// Saving the chart. It is laid out at the requested size (ComputeLayout, on a canvas of its
  /// own) and that layout is painted on a surface of the save's own; the control's layout,
  /// window and counters stay as they are, and no window on screen is needed. Raises
  /// EFCreateError "Cannot create file "NAME". PROBLEM" for an unknown extension, a size or
  /// scale out of range (see TSaveOptions) or a file that cannot be written; the file is
  /// written through SaveFileAtomically, so nothing is left behind on failure and an earlier
  /// file of that name stays as it was.
  ///@{
  void SaveToFile(const std::string& FileName, const TSaveOptions& Options = TSaveOptions()) const;
  void SaveToFile(const std::string& FileName, TChartFormat Format,
                  const TSaveOptions& Options = TSaveOptions()) const;
  ///@}
  /// The file's bytes without touching the disk. Raises EInvalidOperation "Cannot save the
  /// chart as FORMAT. PROBLEM" for a size or scale out of range, EFCreateError when the picture
  /// cannot be made (out of memory); SaveToStream raises EWriteError "Stream write error" when
  /// the stream fails.
  ///@{
  std::vector<std::uint8_t> SaveToBytes(TChartFormat Format,
                                        const TSaveOptions& Options = TSaveOptions()) const;
  /// SaveToBytes that also hands over the layout the picture was drawn from, so that a caller
  /// can report on it (BarsTooNarrow) without laying the chart out a second time. A raster
  /// PNG's layout is made with TChartLayout::VisibleValuesOnly, as the window's.
  std::vector<std::uint8_t> SaveToBytes(TChartFormat Format, const TSaveOptions& Options,
                                        TChartLayout& Drawn) const;
  void SaveToStream(std::ostream& Stream, TChartFormat Format,
                    const TSaveOptions& Options = TSaveOptions()) const;
  ///@}
  /// The format named by the file's extension; false for any other extension.
  static bool FormatFromFileName(const std::string& FileName, TChartFormat& Format);

  // Axes.
  /// The steps of the layout, public so that a host can run or inspect one; Calculate runs them
  /// in this order: ClearAxes empties both tick lists.
  void ClearAxes();
  /// A tick label: Value with at most two decimals, trailing zeros dropped, no thousands
  /// separator; "~" for the empty-range mark 1.7E308.
  std::string FormatAxisValue(double Value) const;
  /// Makes the Y ticks (plot height / 50 + 1 of them) and sets YMin and YFactor.
  void CalculateYAxis();
  /// Places the Y ticks on the plot's left edge and sets ZeroPos and YBase.
  void PlaceYAxis();
  /// Makes the X ticks, scaled or one per distinct X value, and sets BarCount and BarSlotWidth or
  /// XMin, XFactor and XOffset; switches AxisXOnePerValue on while a bar series exists.
  void CalculateXAxis();

  // Value geometry.
  /// In one-per-value mode Column is the column of the X tick of exactly X and
  /// is left unchanged when there is none.
  /// Column and Row are client coordinates of the value (X, Y), from the last layout.
  void ChartToClient(double X, double Y, std::int32_t& Column, std::int32_t& Row) const;
  /// Gives every plotted value its Px, Py and Bounds and fills the spline of every smooth series.
  void CalculateSeries();

  // Painting.
  /// Puts the style of the series at position Index on Canvas: its colour (black when
  /// Monochrome), a white brush for lines or the colour or pattern for bars (Filled), and its
  /// marker in MarkerProc. The painting itself styles its canvas the same way without
  /// recording the marker.
  void ApplySeriesStyle(TCanvas& Canvas, std::int32_t Index, bool Filled);
  /// Draws the whole chart on Canvas from the current layout: background, legend, title, axes,
  /// plot frame, bars, then lines and curves. Redraw and CreateMetafile use it. Painting only
  /// reads the chart and its layout; it writes to the canvas alone.
  void DrawChart(TCanvas& Canvas) const;
  /// The steps of DrawChart: the legend box with its captions, the title, the X axis with its
  /// labels, ticks, title and grid, the same for Y, the plot frame and every series, and one
  /// series with its legend symbol.
  ///@{
  void DrawLegend(TCanvas& Canvas) const;
  void DrawTitle(TCanvas& Canvas) const;
  void DrawXAxis(TCanvas& Canvas) const;
  void DrawYAxis(TCanvas& Canvas) const;
  void DrawAllSeries(TCanvas& Canvas) const;
  void DrawSeries(TCanvas& Canvas, std::int32_t Index) const;
  ///@}
  /// DrawChart for any layout of this chart's data (ComputeLayout): what the exports paint.
  void DrawLayout(TCanvas& Canvas, const TChartLayout& Layout) const;

  // Viewing: zooming and panning the axes with the mouse and the keys.
  /// A view of a part of the data: SetViewX and SetViewY fix the ends of an axis (AxisXMin and
  /// AxisXMax, AxisYMin and AxisYMax) to [Minimum, Maximum] with one layout, keeping the ends
  /// the program had set for ResetView; HasViewX and HasViewY tell whether they did since the
  /// last ResetView. Every layout reads the ends, so an export of a zoomed chart shows what the
  /// window shows. They raise EInvalidOperation unless both bounds are finite and the minimum
  /// lies below the maximum.
  ///@{
  bool HasViewX() const { return HasViewX_; }
  bool HasViewY() const { return HasViewY_; }
  void SetViewX(double Minimum, double Maximum);
  void SetViewY(double Minimum, double Maximum);
  ///@}
  /// Back to the ends the program had set (from the data where it set none); runs Changed
  /// when a view was set.
  void ResetView();
  /// Zooming from the current layout: ZoomView scales the shown ranges by Factor (below 1
  /// zooms in) about the client pixel (X, Y), which keeps its values, on the axes asked for;
  /// PanView moves the shown ranges so that the data moves by (Dx, Dy) pixels; ZoomViewTo
  /// shows the data inside the client rectangle Area. A logarithmic Y axis zooms and pans in
  /// its decades: zooming scales the ratio of its ends, panning multiplies both by the same
  /// power of 10, and a range that would reach 0 or infinity is not set. They do nothing
  /// before a layout has given the axes a scale, and leave X alone in one-per-value mode,
  /// whose slots have no range to set.
  ///@{
  void ZoomView(double Factor, std::int32_t X, std::int32_t Y, bool ZoomX = true,
                bool ZoomY = true);
  void PanView(std::int32_t Dx, std::int32_t Dy);
  void ZoomViewTo(const TRect& Area);
  ///@}
  /// Whether the mouse and the keyboard zoom and pan the chart; default false, so that a
  /// chart reacts to no input of its own. While on: the wheel zooms about the pointer (over
  /// an axis, that axis only), a left drag pans, a shift+left drag draws a box and zooms to
  /// it, a double click or Home shows all data again, + and - zoom about the plot's centre,
  /// the arrow keys pan by a tenth of the plot and Ctrl+C runs CopyToClipboard.
  ///@{
  bool Interactive() const { return Interactive_; }
  /// Puts the chart as shown, at its client size, on the clipboard as PNG (image/png) and as
  /// SVG (image/svg+xml); raises what SaveToBytes raises.
  void CopyToClipboard() const;
  void SetInteractive(bool value);
  ///@}
  /// The input of the interactive mode; each also runs the control's own handling first.
  ///@{
  void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
  void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) override;
  void MouseWheel(TShiftState Shift, std::int32_t WheelDelta, std::int32_t X,
                  std::int32_t Y) override;
  void DblClick() override;
  void KeyDown(std::uint16_t Key, TShiftState Shift) override;
  ///@}

  // Values under the pointer.
  /// The drawn value nearest to the client pixel (X, Y), by the distance between pixels, over
  /// every series of the current layout: the values the layout placed inside the plot
  /// (PlotRect, edges included). A value farther than MaxDistance pixels does not count. Of
  /// equally near values the one of the lower series position wins, then the lower index.
  /// Writes the series' position, the value's index and its record and returns true; false
  /// (nothing written) when no value lies within reach. The first query after a layout indexes
  /// each series' pixels once (linear in its values); every query after that costs about
  /// log(values) per pixel column within reach of the pointer, however dense the data.
  bool NearestValue(std::int32_t X, std::int32_t Y, std::int32_t MaxDistance,
                    std::int32_t& SeriesIndex, std::int32_t& ValueIndex, TXYInfo& Value) const;
  /// The drawn value of the series at SeriesIndex in the pixel column nearest to X, at most
  /// MaxColumns away, that holds any; of that column's values the one nearest to row Y, then
  /// the lowest index. False (nothing written) when there is none or no such series.
  bool NearestValueInColumns(std::int32_t SeriesIndex, std::int32_t X, std::int32_t Y,
                             std::int32_t MaxColumns, std::int32_t& ValueIndex,
                             TXYInfo& Value) const;
  /// What the crosshair shows for the pointer at (X, Y): cmNearest the nearest value within
  /// 20 pixels ("Caption: X, Y"), cmEverySeries one line per series with its value in the
  /// column nearest to the pointer; numbers in the format of the axis labels (divided by the
  /// axis scales). Empty outside the plot and where nothing is near.
  std::string CrosshairText(std::int32_t X, std::int32_t Y) const;
  /// Whether the pointer draws a crosshair over the plot and a tooltip with CrosshairText;
  /// default cmNone. Drawn on the window only, never in exports.
  ///@{
  TCrosshairMode Crosshair() const { return Crosshair_; }
  void SetCrosshair(TCrosshairMode value);
  ///@}

  // Computed state of the last layout.
  /// BrushBitmaps(Index) is the monochrome pattern Index (0 .. 15) once a drawing has loaded it,
  /// nullptr before; raises std::out_of_range outside 0 .. 15.
  const TBitmap* BrushBitmaps(std::int32_t Index) const;
  /// Pattern Index (0 .. 15), loaded on first need and kept for the chart's life; threads
  /// that paint at once share it. Raises the loader's error and keeps the slot empty when the
  /// pattern cannot be loaded.
  const TBitmap& PatternBitmap(std::int32_t Index) const;
  /// Half the size of the value markers in pixels: 0.004 x the layout width, rounded, at least 1.
  std::int32_t MarkerSize() const { return Layout_.MarkerSize; }
  /// The marker routine chosen by the latest ApplySeriesStyle.
  TMarkerProc MarkerProc() const { return MarkerProc_; }
  /// The number of bar series.
  std::int32_t BarCount() const { return Layout_.BarCount; }
  /// The width in pixels of one X slot, with bar series.
  std::int32_t BarSlotWidth() const { return Layout_.BarSlotWidth; }
  /// The size the last layout was made for, in pixels.
  ///@{
  std::int32_t ChartWidth() const { return Layout_.ChartWidth; }
  std::int32_t ChartHeight() const { return Layout_.ChartHeight; }
  ///@}
  /// The pixel row of the Y value 0 (the base line of bars), or the plot's bottom edge when 0 is
  /// no tick.
  std::int32_t ZeroPos() const { return Layout_.ZeroPos; }
  /// The X ticks, left to right, and the Y ticks, bottom to top.
  ///@{
  const std::vector<TAxisInfo>& XAxis() const { return Layout_.XAxis; }
  const std::vector<TAxisInfo>& YAxis() const { return Layout_.YAxis; }
  ///@}
  /// The font of labels, axis titles and legend captions: Arial 8 points, regular.
  const TFont& AxisFont() const { return *AxisFont_; }
  /// True between BeginUpdate and EndUpdate.
  bool UpdateLocked() const { return UpdateLocked_; }
  /// The plot area (bounded by the axes), the legend box (empty without a legend) and the title's
  /// area (empty without a title), in client pixels.
  ///@{
  const TRect& PlotRect() const { return Layout_.PlotRect; }
  const TRect& LegendRect() const { return Layout_.LegendRect; }
  const TRect& TitleRect() const { return Layout_.TitleRect; }
  ///@}
  /// The scaled X mapping: column = (X - XMin) x XFactor, rounded, + XOffset. Not written in
  /// one-per-value mode.
  ///@{
  double XMin() const { return Layout_.XMin; }
  double XFactor() const { return Layout_.XFactor; }
  std::int32_t XOffset() const { return Layout_.XOffset; }
  ///@}
  /// The Y mapping: row = YBase - (Y - YMin) x YFactor, rounded.
  ///@{
  double YMin() const { return Layout_.YMin; }
  double YFactor() const { return Layout_.YFactor; }
  std::int32_t YBase() const { return Layout_.YBase; }
  ///@}

  /// How many times Calculate and Redraw have run: lets hosts and tests observe the update
  /// cycle without timing it.
  ///@{
  std::int64_t CalculateRuns() const { return CalculateRuns_; }
  std::int64_t RedrawRuns() const { return RedrawRuns_; }
  ///@}

 protected:
  /// The window's repaint request: redraws from the last layout.
  void Paint() override;
  /// A resize: runs Changed for the new client size.
  void WMSize(TWMSize& Message) override;
  /// Suppresses the window's own erase: the drawing fills the background itself.
  void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

 private:
  friend class TPlumeSeries;  // a series' Clear and Spline reach its part of the current layout

  mutable std::mutex PatternLock_;  ///< guards the loading of BrushBitmaps_
  mutable std::array<std::unique_ptr<TBitmap>, 16> BrushBitmaps_;
  TMarkerProc MarkerProc_ = nullptr;
  TChartLayout Layout_;
  std::vector<std::unique_ptr<TPlumeSeries>> SeriesList_;
  bool ShowLegend_ = false;
  bool ShowTitle_ = false;
  std::string Title_;
  std::unique_ptr<TFont> TitleFont_;
  std::unique_ptr<TFont> AxisFont_;
  bool UpdateLocked_ = false;
  bool AxisXOnePerValue_ = false;
  std::string AxisYTitle_;
  std::string AxisXTitle_;
  bool ShowYGrid_ = false;
  bool ShowXGrid_ = false;
  float AxisYScale_ = 0.0f;
  float AxisXScale_ = 0.0f;
  bool Monochrome_ = false;
  // Business-chart settings.
  TStacking Stacking_ = stNone;
  std::vector<TReferenceLine> ReferenceLines_;
  std::vector<TChartNote> Notes_;
  // Axes for real data.
  std::optional<double> AxisXMin_;
  std::optional<double> AxisXMax_;
  std::optional<double> AxisYMin_;
  std::optional<double> AxisYMax_;
  bool AxisYIncludesZero_ = false;
  bool AxisRoundSteps_ = false;
  plume::TAxisKind AxisXKind_ = plume::akNumber;
  plume::TTimeZone AxisXTimeZone_;
  bool AxisYLog_ = false;
  plume::TNumberFormat NumberFormat_;
  std::optional<double> AxisY2Min_;
  std::optional<double> AxisY2Max_;
  bool AxisY2RoundSteps_ = false;
  std::string AxisY2Title_ = "Y2 Axis";
  bool ShowY2Grid_ = false;
  std::int64_t CalculateRuns_ = 0;
  std::int64_t RedrawRuns_ = 0;
  /// The hidden form of a chart made by CreateOffscreen, its parent; nullptr otherwise.
  std::unique_ptr<TWinControl> OffscreenHost_;
  /// The view and the interactive mode's drag in progress.
  ///@{
  bool HasViewX_ = false;
  bool HasViewY_ = false;
  std::optional<double> ProgramXMin_, ProgramXMax_, ProgramYMin_, ProgramYMax_;
  bool Interactive_ = false;
  TCrosshairMode Crosshair_ = cmNone;
  bool CrosshairShown_ = false;  ///< the window shows a crosshair that a redraw takes away
  /// The index of series Series for the current layout, built on first use.
  std::shared_ptr<const plume::engine::TValueIndex> ValueIndexOf(std::size_t Series) const;
  /// Draws the crosshair and its tooltip for the pointer at (X, Y) over the window's picture.
  void DrawCrosshair(std::int32_t X, std::int32_t Y);
  enum class TDrag : std::uint8_t { Idle, Pan, Box } Drag_ = TDrag::Idle;  // Idle: X11 defines None
  TPoint DragFrom_, DragAt_;
  ///@}
  /// Counts the layouts (and the removals of series), so that what is computed from one
  /// layout knows when it is out of date.
  std::uint64_t LayoutGeneration_ = 1;
  /// Redraws after a change: at once where the window has its pixels, else when they are first
  /// used. DrawWaits_ is set while such a drawing waits; RunWaitingDraw runs it, and
  /// KeepWaitingLayout keeps its layout in WaitingLayout_ before Calculate replaces it.
  ///@{
  void RedrawWhenUsed();
  void RunWaitingDraw();
  void KeepWaitingLayout();
  bool DrawWaits_ = false;
  std::unique_ptr<TChartLayout> WaitingLayout_;
  ///@}
  /// NearestValue's pixel index of every series, built on demand for layout NearestIndexOf_.
  ///@{
  mutable std::mutex NearestLock_;
  // Shared pointers free an index where its type is known, so that this header need not know it.
  mutable std::vector<std::shared_ptr<const plume::engine::TValueIndex>> NearestIndex_;
  mutable std::uint64_t NearestIndexOf_ = 0;
  ///@}
};
