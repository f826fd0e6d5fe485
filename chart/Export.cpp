// Export of the chart: an enhanced metafile of its own size, and the files SaveToFile writes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "chart/PlumeChart.h"
#include "platform/base/FileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/PictureSurface.h"
#include "platform/graphics/SvgText.h"

namespace {

constexpr std::int32_t ExportWidth = 800;
constexpr std::int32_t ExportHeight = 600;
// Room kept below the legend box when the legend is taller than the nominal export height.
constexpr std::int32_t LegendBottomMargin = 20;

std::int32_t SaturatedSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      a + b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// PDF readers refuse pages larger than 200 inches (14400 points) a side.
constexpr std::int32_t MaxPdfSide = 19200;
constexpr double MinScale = 0.25;
constexpr double MaxScale = 8.0;
constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 28;

const char* FormatName(TChartFormat format) {
  switch (format) {
    case cfPng:
      return "PNG";
    case cfSvg:
      return "SVG";
    case cfPdf:
      return "PDF";
    case cfEmf:
      return "EMF";
  }
  return "an unknown format";
}

// The size and scale of one save, checked before anything is drawn.
struct TSaveJob {
  TChartFormat Format = cfPng;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double Scale = 1.0;
  bool Smooth = false;
};

TSaveJob MakeJob(const TPlumeChart& chart, TChartFormat format, const TSaveOptions& options) {
  TSaveJob job;
  job.Format = format;
  job.Width = options.Width.value_or(chart.ClientWidth());
  job.Height = options.Height.value_or(chart.ClientHeight());
  job.Scale = options.Scale;
  job.Smooth = options.Smooth;
  return job;
}

// The problem with the options, or an empty text when there is none.
std::string Problem(const TSaveJob& job) {
  if (job.Format > cfEmf) return Format("Unknown file format %d", int(job.Format));
  const std::int32_t maxSide = job.Format == cfPdf ? MaxPdfSide : MaxSurfaceSide;
  if (job.Width < 1 || job.Height < 1 || job.Width > maxSide || job.Height > maxSide) {
    return Format("Size %d x %d is outside 1 .. %d pixels a side for %s", job.Width, job.Height,
                  maxSide, FormatName(job.Format));
  }
  if (!(job.Scale >= MinScale && job.Scale <= MaxScale)) {
    return Format("Scale %g is outside %g .. %g", job.Scale, MinScale, MaxScale);
  }
  if (job.Format == cfPng) {
    const std::int64_t w = TPictureSurface::ImageSide(job.Width, job.Scale);
    const std::int64_t h = TPictureSurface::ImageSide(job.Height, job.Scale);
    if (w > MaxSurfaceSide || h > MaxSurfaceSide || w * h > MaxImagePixels) {
      return Format("Image of %lld x %lld pixels is larger than %d pixels a side or %lld in all",
                    static_cast<long long>(w), static_cast<long long>(h), MaxSurfaceSide,
                    static_cast<long long>(MaxImagePixels));
    }
  }
  return {};
}

// Lays the chart out at the given size as its current layout, lets `draw` draw it, and lays it
// out for its window again, without repainting it, also when drawing fails (the error then
// passes on).
template <class Draw>
void DrawAtSize(TPlumeChart& chart, std::int32_t width, std::int32_t height, Draw&& draw) {
  try {
    chart.Calculate(width, height);
    draw();
    chart.Calculate(chart.ClientWidth(), chart.ClientHeight());
  } catch (...) {
    try {
      chart.Calculate(chart.ClientWidth(), chart.ClientHeight());
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
}

// A line of text for a document's metadata: line breaks and runs of blanks become one blank.
std::string OneLine(const std::string& text) {
  std::string out;
  for (const char c : ReaderText(text)) {
    const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const char* KindName(TSeriesKind kind) {
  switch (kind) {
    case skLine:
      return "line";
    case skSmooth:
      return "smooth curve";
    case skBar:
      return "bars";
    case skArea:
      return "area";
    case skScatter:
      return "scatter";
    case skPie:
      return "pie";
  }
  return "series";
}

// What a reader of the document (a screen reader, a file manager) learns about the chart: its
// title, and its series, their kinds and sizes and the axes in one sentence each.
TVectorDocument DocumentOf(const TPlumeChart& chart, const TSaveOptions& options) {
  TVectorDocument document;
  document.Title = chart.ShowTitle() ? OneLine(chart.Title()) : std::string();
  if (document.Title.empty()) document.Title = "Chart";
  const std::int32_t count = chart.SeriesCount();
  std::string d = count == 0   ? std::string("A chart without series.")
                  : count == 1 ? std::string("A chart of 1 series: ")
                               : Format("A chart of %d series: ", count);
  for (std::int32_t i = 0; i < count; ++i) {
    const TPlumeSeries& s = *chart.GetSeries(i);
    d += Format("%s%s (%s, %zu values)", i == 0 ? "" : "; ", OneLine(s.Caption()).c_str(),
                KindName(s.Kind()), s.Values().size());
  }
  if (count > 0) d += '.';
  d += Format(" X axis: %s. Y axis: %s.", OneLine(chart.AxisXTitle()).c_str(),
              OneLine(chart.AxisYTitle()).c_str());
  document.Description = d;
  document.SimplifyTolerance = options.Simplify ? DefaultSimplifyTolerance : 0;
  return document;
}

// Scale-1 PNGs are the window's pixel-exact raster unless smooth drawing is asked for; every
// other picture is drawn anti-aliased or as vectors. EMF is recorded at the chosen size. With
// a sink, SVG, PDF and smooth PNG bytes go there and none are returned.
std::vector<std::uint8_t> Save(const TPlumeChart& chart, TChartFormat Format,
                               const TSaveOptions& Options, const TByteSink& sink,
                               TChartLayout* drawn = nullptr) {
  const TSaveJob job = MakeJob(chart, Format, Options);
  const std::string problem = Problem(job);
  if (!problem.empty()) {
    throw EInvalidOperation(
        ::Format("Cannot save the chart as %s. %s", FormatName(Format), problem.c_str()));
  }
  // The save's own layout, measured on a canvas of its own: the control, its layout and its
  // window are only read, so that saves may run on several threads at once.
  TMeasuringCanvas measure;
  TChartLayout layout = chart.ComputeLayout(measure, job.Width, job.Height);
  const TPictureFormat picture = Format == cfEmf                   ? pfEmf
                                 : Format == cfSvg                 ? pfSvg
                                 : Format == cfPdf                 ? pfPdf
                                 : job.Scale == 1.0 && !job.Smooth ? pfPng
                                                                   : pfSmoothPng;
  TVectorDocument document = DocumentOf(chart, Options);
  document.Sink = sink;
  const std::unique_ptr<TPictureSurface> surface =
      TPictureSurface::Create(picture, job.Width, job.Height, job.Scale, std::move(document),
                              TMetafileOptions{.SharpLines = Options.SharpMetafile});
  chart.DrawLayout(surface->Canvas(), layout);
  std::vector<std::uint8_t> bytes = surface->Finish();
  if (drawn != nullptr) *drawn = std::move(layout);
  // Formats without a sink of their own (the raster PNG, EMF) hand their bytes over at the end.
  if (sink && !bytes.empty()) {
    if (!sink(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      throw EFCreateError("Cannot complete the drawing. The document could not be written");
    }
    bytes.clear();
  }
  return bytes;
}

}  // namespace

// The export size starts at 800 x 600. A legend reaching below 580 makes the picture taller,
// so the box keeps a 20-pixel margin; a plot area taller than wide makes it wider by the
// difference, so the plot comes close to square; neither side grows past MaxSurfaceSide. Both
// rules look at the 800 x 600 layout only;
// a second layout is made only when the size changed. Afterwards the layout is that of the
// window again, without repainting it; this holds too when drawing fails, and the error then
// passes to the caller.
std::unique_ptr<TMetafile> TPlumeChart::CreateMetafile() {
  auto metafile = std::make_unique<TMetafile>();
  DrawAtSize(*this, ExportWidth, ExportHeight, [&] {
    std::int32_t width = ExportWidth;
    std::int32_t height = ExportHeight;
    if (Layout_.LegendRect.Bottom > ExportHeight - LegendBottomMargin) {
      height = SaturatedSum(Layout_.LegendRect.Bottom, LegendBottomMargin);
    }
    const std::int64_t plotHeight = std::int64_t(Layout_.PlotRect.Bottom) - Layout_.PlotRect.Top;
    const std::int64_t plotWidth = std::int64_t(Layout_.PlotRect.Right) - Layout_.PlotRect.Left;
    if (plotHeight > plotWidth) width = SaturatedSum(ExportWidth, plotHeight - plotWidth);
    // Never larger than a surface: a legend of thousands of entries is cut at the bottom.
    width = std::min(width, MaxSurfaceSide);
    height = std::min(height, MaxSurfaceSide);
    if (width != ExportWidth || height != ExportHeight) Calculate(width, height);

    metafile->SetWidth(width);
    metafile->SetHeight(height);
    TMetafileCanvas canvas(*metafile);
    DrawChart(canvas);
  });  // freeing the canvas completes the recording
  return metafile;
}

bool TPlumeChart::FormatFromFileName(const std::string& FileName, TChartFormat& Format) {
  const std::size_t dot = FileName.find_last_of("./");
  if (dot == std::string::npos || FileName[dot] != '.') return false;
  std::string extension = FileName.substr(dot + 1);
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  static constexpr std::pair<const char*, TChartFormat> kExtensions[] = {
      {"png", cfPng}, {"svg", cfSvg}, {"pdf", cfPdf}, {"emf", cfEmf}};
  for (const auto& [name, format] : kExtensions) {
    if (extension == name) {
      Format = format;
      return true;
    }
  }
  return false;
}

void TPlumeChart::SaveToFile(const std::string& FileName, const TSaveOptions& Options) const {
  TChartFormat format = cfPng;
  if (!FormatFromFileName(FileName, format)) {
    const std::size_t dot = FileName.find_last_of("./");
    const std::string extension =
        dot != std::string::npos && FileName[dot] == '.' ? FileName.substr(dot) : std::string();
    throw EFCreateError(Format(
        "Cannot create file \"%s\". %s; use .png, .svg, .pdf or .emf", FileName.c_str(),
        extension.empty() ? "No file extension"
                          : Format("Unknown file extension \"%s\"", extension.c_str()).c_str()));
  }
  SaveToFile(FileName, format, Options);
}

void TPlumeChart::SaveToFile(const std::string& FileName, TChartFormat Format,
                             const TSaveOptions& Options) const {
  const std::string problem = Problem(MakeJob(*this, Format, Options));
  if (!problem.empty()) {
    throw EFCreateError(
        ::Format("Cannot create file \"%s\". %s", FileName.c_str(), problem.c_str()));
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = SaveToBytes(Format, Options);
  } catch (const EFCreateError& e) {
    // A picture that could not be made (out of memory): told about the file too.
    throw EFCreateError(::Format("Cannot create file \"%s\". %s", FileName.c_str(), e.what()));
  }
  SaveFileAtomically(FileName, bytes, TFileSaveOptions{.AllowInPlace = Options.AllowInPlace});
}

void TPlumeChart::SaveToStream(std::ostream& Stream, TChartFormat Format,
                               const TSaveOptions& Options) const {
  // SVG and PDF go to the stream as they are made, so that no whole document is held.
  bool failed = false;
  const TByteSink sink = [&](std::string_view bytes) {
    Stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    failed = failed || !Stream;
    return !failed;
  };
  std::vector<std::uint8_t> bytes;
  try {
    bytes = Save(*this, Format, Options, sink);
  } catch (const EFCreateError&) {
    if (!failed) throw;
  }
  Stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  if (failed || !Stream) throw EWriteError("Stream write error");
}

std::vector<std::uint8_t> TPlumeChart::SaveToBytes(TChartFormat Format,
                                                   const TSaveOptions& Options) const {
  return Save(*this, Format, Options, nullptr);
}

std::vector<std::uint8_t> TPlumeChart::SaveToBytes(TChartFormat Format, const TSaveOptions& Options,
                                                   TChartLayout& Drawn) const {
  return Save(*this, Format, Options, nullptr, &Drawn);
}
