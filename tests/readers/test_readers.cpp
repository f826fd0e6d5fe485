// The demo chart's metafile, colour and monochrome, as CreateMetafile records it and as a save
// with sharp lines (TSaveOptions::SharpMetafile) records it, as independent readers show it:
// LibreOffice (soffice --convert-to png), Inkscape, and emf2svg with rsvg-convert. Each rendering
// is compared region by region with the chart drawn directly on the raster surface: the fill of
// every bar (its colour, or the density and the texture of its pattern), the legend box (white,
// with its captions) and the title. Readers that are not installed are skipped with a reason;
// `tools/test.sh readers` installs them.
//
// Text is laid out by every reader with its own engine (emf2svg even ignores the advances), so
// text regions are compared by the amount of ink only. LibreOffice puts the picture on an A4
// page and shrinks it to fit: a calibration file of the same size, filled black, tells where
// the picture lands, and regions are compared by their mean only there. Inkscape and emf2svg
// show the picture one to one, so their pattern fills must match the screen pixel by pixel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kWidth = 800;  // the demo chart's export size
constexpr std::int32_t kHeight = 600;

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

int RunCommand(const std::string& command) {
  return std::system(command.c_str());
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// A PNG file as 0x00RRGGBB pixels over white (transparent pixels count as white).
class TPicture {
 public:
  explicit TPicture(const fs::path& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return;
    }
    Width_ = cairo_image_surface_get_width(s);
    Height_ = cairo_image_surface_get_height(s);
    // Composite over white into a plain RGB image.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width_, Height_);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    const int stride = cairo_image_surface_get_stride(rgb);
    Pixels_.resize(std::size_t(Width_) * std::size_t(Height_));
    for (int y = 0; y < Height_; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
      for (int x = 0; x < Width_; ++x) Pixels_[std::size_t(y * Width_ + x)] = row[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(rgb);
    cairo_surface_destroy(s);
  }
  explicit TPicture(const TRasterSurface& s) : Width_(s.Width()), Height_(s.Height()) {
    Pixels_.resize(std::size_t(Width_) * std::size_t(Height_));
    for (int y = 0; y < Height_; ++y) {
      for (int x = 0; x < Width_; ++x) {
        const TColor c = s.Pixel(x, y);  // 0x00BBGGRR
        Pixels_[std::size_t(y * Width_ + x)] =
            std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
      }
    }
  }

  bool Loaded() const { return !Pixels_.empty(); }
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  std::uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return 0xFFFFFF;
    return Pixels_[std::size_t(y * Width_ + x)];
  }

 private:
  int Width_ = 0;
  int Height_ = 0;
  std::vector<std::uint32_t> Pixels_;
};

double Luminance(std::uint32_t p) {
  return (0.299 * double((p >> 16) & 0xFF) + 0.587 * double((p >> 8) & 0xFF) +
          0.114 * double(p & 0xFF)) /
         255.0;
}

// Where a reader put the picture's pixels: x' = X0 + x * Scale, likewise for y.
struct TPlacement {
  double X0 = 0, Y0 = 0, ScaleX = 1, ScaleY = 1;
  bool OneToOne() const { return X0 == 0 && Y0 == 0 && ScaleX == 1 && ScaleY == 1; }
};

// Figures of a region of the picture, in the reader's placement.
struct TRegionFigures {
  double MeanR = 0, MeanG = 0, MeanB = 0;
  double MeanLuminance = 0;
  double LuminanceDeviation = 0;  // high for a pattern, low for a plain fill
  int Dark = 0;                   // pixels with a luminance below one half (ink)
  int White = 0;                  // pixels at least 0.94 bright
  int Count = 0;
};

TRegionFigures Measure(const TPicture& p, const TPlacement& at, const TRect& r) {
  TRegionFigures f;
  const int l = int(std::ceil(at.X0 + r.Left * at.ScaleX));
  const int t = int(std::ceil(at.Y0 + r.Top * at.ScaleY));
  const int rr = int(std::floor(at.X0 + r.Right * at.ScaleX));
  const int b = int(std::floor(at.Y0 + r.Bottom * at.ScaleY));
  double sum2 = 0;
  for (int y = t; y < b; ++y) {
    for (int x = l; x < rr; ++x) {
      const std::uint32_t c = p.Pixel(x, y);
      const double lum = Luminance(c);
      f.MeanR += double((c >> 16) & 0xFF);
      f.MeanG += double((c >> 8) & 0xFF);
      f.MeanB += double(c & 0xFF);
      f.MeanLuminance += lum;
      sum2 += lum * lum;
      f.Dark += lum < 0.5 ? 1 : 0;
      f.White += lum >= 0.94 ? 1 : 0;
      ++f.Count;
    }
  }
  if (f.Count == 0) return f;
  f.MeanR /= f.Count;
  f.MeanG /= f.Count;
  f.MeanB /= f.Count;
  f.MeanLuminance /= f.Count;
  f.LuminanceDeviation =
      std::sqrt(std::max(0.0, sum2 / f.Count - f.MeanLuminance * f.MeanLuminance));
  return f;
}

// The share of the region's pixels on the same side of half brightness in both pictures.
double AgreeingShare(const TPicture& a, const TPicture& b, const TRect& r) {
  int same = 0, all = 0;
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      same += (Luminance(a.Pixel(x, y)) < 0.5) == (Luminance(b.Pixel(x, y)) < 0.5) ? 1 : 0;
      ++all;
    }
  }
  return all == 0 ? 1.0 : double(same) / all;
}

// A one-pixel line of the chart (a box one pixel high or wide) as a reader shows it. The
// reader's pixels along the line are sampled on the line's own row (column) and on the two
// beside it; `Along` holds the brightness of the darkest of the three, step by step.
struct TLineFigures {
  double MidGreyShare = 0;  // of all sampled pixels, those between a quarter and three quarters
  double InkPerStep = 0;    // darkness summed across the three, per step: 1 for a black hairline
  std::vector<double> Along;
};

TLineFigures MeasureLine(const TPicture& p, const TPlacement& at, const TRect& line) {
  const bool horizontal = line.Bottom - line.Top == 1;
  // Picture coordinates of the line's centre across it, and of its extent along it.
  const double across =
      horizontal ? at.Y0 + (line.Top + 0.5) * at.ScaleY : at.X0 + (line.Left + 0.5) * at.ScaleX;
  const double scaleAlong = horizontal ? at.ScaleX : at.ScaleY;
  const double originAlong = horizontal ? at.X0 : at.Y0;
  const int first = int(std::ceil(originAlong + (horizontal ? line.Left : line.Top) * scaleAlong));
  const int last =
      int(std::floor(originAlong + (horizontal ? line.Right : line.Bottom) * scaleAlong)) - 1;
  const int centre = int(std::floor(across));
  auto pixel = [&](int u, int v) { return horizontal ? p.Pixel(u, v) : p.Pixel(v, u); };
  int darkest = centre;
  double darkestSum = 1e300;
  for (int v = centre - 1; v <= centre + 1; ++v) {
    double sum = 0;
    for (int u = first; u <= last; ++u) sum += Luminance(pixel(u, v));
    if (sum < darkestSum) darkestSum = sum, darkest = v;
  }
  TLineFigures f;
  int grey = 0, all = 0;
  double ink = 0;
  for (int u = first; u <= last; ++u) {
    for (int v = centre - 1; v <= centre + 1; ++v) {
      const double lum = Luminance(pixel(u, v));
      grey += lum > 0.25 && lum < 0.75 ? 1 : 0;
      ink += 1 - lum;
      ++all;
    }
    f.Along.push_back(Luminance(pixel(u, darkest)));
  }
  if (all == 0) return f;
  f.MidGreyShare = double(grey) / all;
  f.InkPerStep = ink / double(last - first + 1);
  return f;
}

// The share of neighbouring steps along a line that differ clearly in brightness: near 0 for a
// solid line or a uniform band, 2/3 and more for dots.
double AlternatingShare(const std::vector<double>& along) {
  if (along.size() < 2) return 0;
  int changes = 0;
  for (std::size_t i = 1; i < along.size(); ++i) {
    changes += std::abs(along[i] - along[i - 1]) > 0.15 ? 1 : 0;
  }
  return double(changes) / double(along.size() - 1);
}

// Of the region's pixels that the screen shows, with their neighbours, in `colours` only, the
// share that the picture shows in the screen's colour, within a tolerance per channel.
double SameColourShare(const TPicture& a, const TPicture& screen, const TRect& r,
                       std::initializer_list<std::uint32_t> colours) {
  int same = 0, all = 0;
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      bool plain = true;
      for (int v = y - 1; v <= y + 1; ++v) {
        for (int u = x - 1; u <= x + 1; ++u) {
          plain = plain &&
                  std::find(colours.begin(), colours.end(), screen.Pixel(u, v)) != colours.end();
        }
      }
      if (!plain) continue;
      const std::uint32_t p = a.Pixel(x, y), q = screen.Pixel(x, y);
      bool close = true;
      for (int shift : {0, 8, 16}) {
        close = close && std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) <= 40;
      }
      same += close ? 1 : 0;
      ++all;
    }
  }
  return all == 0 ? 1.0 : double(same) / all;
}

TRect Shrunk(const TRect& r, int by) {
  const TRect n = NormalizedRect(r);
  return TRect{n.Left + by, n.Top + by, n.Right - by, n.Bottom - by};
}

// One bar whose inside is big enough to judge.
struct TBar {
  std::int32_t Series;
  TRect Inside;
  TRect Bounds;
};

// What the screen shows, and the regions to compare, for the demo chart in one mode.
struct TDemo {
  bool Monochrome = false;
  bool Sharp = false;  // recorded with sharp lines (TMetafileOptions)
  std::string Name;    // file names: Name.emf, Name-direct.png, and each reader's Name.png
  fs::path Emf;
  std::unique_ptr<TPicture> Direct;
  std::vector<TBar> Bars;
  TRect Legend, Title, Plot;
  std::vector<TRect> Captions;    // the text part of each legend entry
  std::vector<TRect> DottedGrid;  // the dotted lines of the value grid, one pixel high
  std::vector<TRect> Hairlines;   // solid black one-pixel lines on white, one pixel across
};

TDemo MakeDemo(bool monochrome, bool sharp, const fs::path& dir) {
  TDemo demo;
  demo.Monochrome = monochrome;
  demo.Sharp = sharp;
  demo.Name = std::string(monochrome ? "mono" : "colour") + (sharp ? "-sharp" : "");
  // The demo's chart: 754 x 510 with its border, a client area of 752 x 508.
  const std::unique_ptr<TPlumeChart> owned = TPlumeChart::CreateOffscreen(752, 508);
  TPlumeChart* chart = owned.get();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  chart->SetMonochrome(monochrome);
  demo.Emf = dir / (demo.Name + ".emf");
  if (sharp) {
    TSaveOptions options;
    options.Width = kWidth;
    options.Height = kHeight;
    options.SharpMetafile = true;
    chart->SaveToFile(demo.Emf.string(), options);
  } else {
    const std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
    EXPECT_EQ(metafile->Width(), kWidth);
    EXPECT_EQ(metafile->Height(), kHeight);
    metafile->SaveToFile(demo.Emf.string());
  }

  TRasterSurface surface(kWidth, kHeight);
  TCanvas canvas(&surface);
  chart->Calculate(kWidth, kHeight);
  chart->DrawChart(canvas);
  surface.SavePng((dir / (demo.Name + "-direct.png")).string());
  demo.Direct = std::make_unique<TPicture>(surface);
  for (std::int32_t s = 0; s < chart->SeriesCount(); ++s) {
    if (chart->GetSeries(s)->Kind() != skBar) continue;
    for (const TXYInfo& v : chart->GetSeries(s)->Values()) {
      const TRect inside = Shrunk(v.Bounds, 2);
      if (inside.Right - inside.Left >= 6 && inside.Bottom - inside.Top >= 6) {
        demo.Bars.push_back({s, inside, NormalizedRect(v.Bounds)});
      }
    }
  }
  demo.Legend = chart->LegendRect();
  demo.Title = chart->TitleRect();
  demo.Plot = chart->PlotRect();
  const auto& ticks = chart->YAxis();
  for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
    if (ticks[i].Value == 0.0) continue;  // the solid zero line
    demo.DottedGrid.push_back(TRect{ticks[i].Px, ticks[i].Py, demo.Plot.Right, ticks[i].Py + 1});
  }
  // The frame's top and right edges and the legend box's top and left edges, without their
  // corners.
  const TRect& p = demo.Plot;
  const TRect& l = demo.Legend;
  demo.Hairlines = {TRect{p.Left + 5, p.Top, p.Right - 5, p.Top + 1},
                    TRect{p.Right, p.Top + 5, p.Right + 1, p.Bottom - 5},
                    TRect{l.Left + 5, l.Top, l.Right - 5, l.Top + 1},
                    TRect{l.Left, l.Top + 5, l.Left + 1, l.Bottom - 5}};
  for (const auto& series : chart->SeriesList()) {
    const std::int32_t top = demo.Legend.Top + series->LegendOffset();
    demo.Captions.push_back(TRect{demo.Legend.Left + 32, top, demo.Legend.Right - 2, top + 20});
  }
  return demo;
}

struct TReader {
  std::string Name;
  std::map<std::string, std::unique_ptr<TPicture>> Pictures;  // by TDemo::Name
  TPlacement Placement;
  std::string Problem;  // why it could not be compared; empty when it could
};

class ReadersFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir_ = fs::path(PLUME_TEST_OUTPUT_DIR) / "readers";
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    for (const bool sharp : {false, true}) {
      Demos_.push_back(MakeDemo(false, sharp, Dir_));
      Demos_.push_back(MakeDemo(true, sharp, Dir_));
    }
    WriteCalibration();
    Readers_.push_back(RenderWithLibreOffice());
    Readers_.push_back(RenderWithInkscape());
    Readers_.push_back(RenderWithEmf2Svg());
  }
  static void TearDownTestSuite() {
    Demos_.clear();
    Readers_.clear();
  }

  // A picture of the demo's size, filled black: where a reader shows it is where it shows
  // the demo.
  static void WriteCalibration() {
    TMetafile metafile;
    metafile.SetWidth(kWidth);
    metafile.SetHeight(kHeight);
    {
      TMetafileCanvas canvas(metafile);
      canvas.Brush().SetColor(clBlack);
      canvas.FillRect(TRect{0, 0, kWidth, kHeight});
    }
    metafile.SaveToFile((Dir_ / "calibration.emf").string());
  }

  static TPlacement PlacementFrom(const TPicture& calibration) {
    int l = calibration.Width(), t = calibration.Height(), r = -1, b = -1;
    for (int y = 0; y < calibration.Height(); ++y) {
      for (int x = 0; x < calibration.Width(); ++x) {
        if (Luminance(calibration.Pixel(x, y)) >= 0.5) continue;
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
    }
    if (r < l) return TPlacement{};
    return TPlacement{double(l), double(t), double(r - l + 1) / kWidth,
                      double(b - t + 1) / kHeight};
  }

  static TReader RenderWithLibreOffice() {
    TReader reader{"LibreOffice", {}, {}, {}};
    if (!Installed("soffice")) {
      reader.Problem = "soffice is not installed (tools/test.sh readers installs it)";
      return reader;
    }
    const fs::path out = Dir_ / "libreoffice";
    // A profile of its own, so that a running office or an earlier run is never involved.
    const std::string command =
        "cd " + Quote(Dir_) + " && timeout 240 soffice -env:UserInstallation=file://" +
        (Dir_ / "lo-profile").string() + " --headless --norestore --convert-to png --outdir " +
        Quote(out) + " calibration.emf" + EmfNames() + " >" + Quote(Dir_ / "soffice.log") + " 2>&1";
    if (RunCommand(command) != 0) {
      reader.Problem = "soffice failed: " + command;
      return reader;
    }
    const TPicture calibration(out / "calibration.png");
    if (!calibration.Loaded()) {
      reader.Problem = "soffice wrote no picture";
      return reader;
    }
    reader.Placement = PlacementFrom(calibration);
    LoadPictures(reader, out);
    return reader;
  }

  static TReader RenderWithInkscape() {
    TReader reader{"Inkscape", {}, {}, {}};
    if (!Installed("inkscape")) {
      reader.Problem = "inkscape is not installed (tools/test.sh readers installs it)";
      return reader;
    }
    const fs::path out = Dir_ / "inkscape";
    fs::create_directories(out);
    for (const TDemo& demo : Demos_) {
      const std::string& name = demo.Name;
      const std::string command =
          "cd " + Quote(Dir_) + " && timeout 120 inkscape --export-type=png " +
          "--export-background=white --export-background-opacity=1 --export-filename=" +
          Quote(out / (std::string(name) + ".png")) + " " + name + ".emf >>" +
          Quote(Dir_ / "inkscape.log") + " 2>&1";
      if (RunCommand(command) != 0) {
        reader.Problem = "inkscape failed: " + command;
        return reader;
      }
    }
    LoadPictures(reader, out);
    return reader;
  }

  static TReader RenderWithEmf2Svg() {
    TReader reader{"emf2svg", {}, {}, {}};
    if (!Installed("emf2svg-conv") || !Installed("rsvg-convert")) {
      reader.Problem = "emf2svg-conv or rsvg-convert is not installed";
      return reader;
    }
    const fs::path out = Dir_ / "emf2svg";
    fs::create_directories(out);
    for (const TDemo& demo : Demos_) {
      const std::string& name = demo.Name;
      const fs::path svg = out / (std::string(name) + ".svg");
      const fs::path png = out / (std::string(name) + ".png");
      const std::string command = "emf2svg-conv -i " + Quote(Dir_ / (std::string(name) + ".emf")) +
                                  " -o " + Quote(svg) + " && rsvg-convert -b white -o " +
                                  Quote(png) + " " + Quote(svg);
      if (RunCommand(command) != 0) {
        reader.Problem = "emf2svg failed: " + command;
        return reader;
      }
    }
    LoadPictures(reader, out);
    return reader;
  }

  static std::string EmfNames() {
    std::string names;
    for (const TDemo& demo : Demos_) names += " " + demo.Name + ".emf";
    return names;
  }

  static void LoadPictures(TReader& reader, const fs::path& dir) {
    for (const TDemo& demo : Demos_) {
      reader.Pictures[demo.Name] = std::make_unique<TPicture>(dir / (demo.Name + ".png"));
    }
  }

  // Runs `check` for every reader that rendered both demo pictures; skips the test when none
  // could.
  void ForEachReader(
      const std::function<void(const TReader&, const TDemo&, const TPicture&)>& check) {
    int compared = 0;
    std::string skipped;
    for (const TReader& reader : Readers_) {
      SCOPED_TRACE(reader.Name);
      if (!reader.Problem.empty()) {
        skipped += reader.Name + ": " + reader.Problem + "\n";
        continue;
      }
      for (const TDemo& demo : Demos_) {
        SCOPED_TRACE(demo.Name);
        const TPicture& picture = *reader.Pictures.at(demo.Name);
        ASSERT_TRUE(picture.Loaded()) << "no picture";
        check(reader, demo, picture);
      }
      ++compared;
    }
    if (!skipped.empty()) std::printf("Not compared:\n%s", skipped.c_str());
    if (compared == 0) GTEST_SKIP() << skipped;
  }

  static fs::path Dir_;
  static std::vector<TDemo> Demos_;
  static std::vector<TReader> Readers_;
};

fs::path ReadersFixture::Dir_;
std::vector<TDemo> ReadersFixture::Demos_;
std::vector<TReader> ReadersFixture::Readers_;

}  // namespace

TEST_F(ReadersFixture, EveryReaderShowsThePictureAtItsSize) {
  ForEachReader([](const TReader& reader, const TDemo&, const TPicture& picture) {
    if (reader.Name == "emf2svg") {
      // emf2svg sizes its SVG from the ink bounds' right - left, one pixel short.
      EXPECT_GE(picture.Width(), kWidth - 1);
      EXPECT_GE(picture.Height(), kHeight - 1);
    } else if (reader.Name == "Inkscape") {
      EXPECT_EQ(picture.Width(), kWidth);
      EXPECT_EQ(picture.Height(), kHeight);
    } else {
      // On the office's page, whole, shrunk at most to fit the page's width.
      EXPECT_GT(reader.Placement.ScaleX, 0.8);
      EXPECT_LE(reader.Placement.ScaleX, 1.0);
      EXPECT_NEAR(reader.Placement.ScaleX, reader.Placement.ScaleY, 0.01);
    }
  });
}

TEST_F(ReadersFixture, EveryBarHasTheFillOfTheScreen) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    ASSERT_GE(demo.Bars.size(), 20u);
    for (const TBar& bar : demo.Bars) {
      SCOPED_TRACE("bar of series " + std::to_string(bar.Series) + " at x " +
                   std::to_string(bar.Inside.Left));
      const TRegionFigures want = Measure(*demo.Direct, TPlacement{}, bar.Inside);
      const TRegionFigures got = Measure(picture, reader.Placement, bar.Inside);
      ASSERT_GT(got.Count, 0);
      if (!demo.Monochrome) {
        EXPECT_NEAR(got.MeanR, want.MeanR, 24);
        EXPECT_NEAR(got.MeanG, want.MeanG, 24);
        EXPECT_NEAR(got.MeanB, want.MeanB, 24);
        continue;
      }
      // The pattern's density, within less than half the difference between the two bar
      // series' patterns (24 and 34 black pixels of 64), so that they stay apart...
      EXPECT_NEAR(got.MeanLuminance, want.MeanLuminance, 0.07);
      // ...and a pattern, not a grey: the pixels keep apart in brightness.
      EXPECT_GT(got.LuminanceDeviation, 0.25);
      if (reader.Placement.OneToOne()) {
        // At one to one, the pattern's pixels are the screen's, at the screen's scale.
        EXPECT_GE(AgreeingShare(picture, *demo.Direct, bar.Inside), 0.9);
      }
    }
  });
}

TEST_F(ReadersFixture, TheTwoBarSeriesStayApartInMonochrome) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    if (!demo.Monochrome) return;
    double sum[2] = {0, 0};
    int n[2] = {0, 0};
    for (const TBar& bar : demo.Bars) {
      const TRegionFigures got = Measure(picture, reader.Placement, bar.Inside);
      sum[bar.Series] += got.MeanLuminance;
      ++n[bar.Series];
    }
    ASSERT_GT(n[0], 0);
    ASSERT_GT(n[1], 0);
    // Pattern 1 has 24 of 64 pixels black, pattern 2 has 34: about 0.16 apart in brightness.
    EXPECT_GT(sum[0] / n[0] - sum[1] / n[1], 0.08);
  });
}

TEST_F(ReadersFixture, TheLegendBoxIsWhiteWithItsCaptions) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    const TRegionFigures box = Measure(picture, reader.Placement, Shrunk(demo.Legend, 2));
    ASSERT_GT(box.Count, 0);
    EXPECT_GT(double(box.White) / box.Count, 0.7) << "a white box";
    for (std::size_t i = 0; i < demo.Captions.size(); ++i) {
      SCOPED_TRACE("caption " + std::to_string(i));
      const TRegionFigures want = Measure(*demo.Direct, TPlacement{}, demo.Captions[i]);
      const TRegionFigures got = Measure(picture, reader.Placement, demo.Captions[i]);
      ASSERT_GT(want.Dark, 0);
      // Other fonts and layouts ink more or less: the caption is there, and not a block.
      EXPECT_GT(got.Dark, want.Dark / 3);
      EXPECT_GT(double(got.White) / got.Count, 0.5);
    }
  });
}

TEST_F(ReadersFixture, TheTitleShows) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    const TRegionFigures want = Measure(*demo.Direct, TPlacement{}, demo.Title);
    const TRegionFigures got = Measure(picture, reader.Placement, demo.Title);
    ASSERT_GT(want.Dark, 0);
    // emf2svg lays the text out itself, without the recorded advances: a loose bound.
    EXPECT_GT(got.Dark, want.Dark / 3);
    EXPECT_LT(got.Dark, want.Dark * 3);
    EXPECT_GT(double(got.White) / got.Count, 0.5);
  });
}

TEST_F(ReadersFixture, TheMonochromeFileStaysSmall) {
  const auto colour = fs::file_size(Demos_.at(0).Emf);
  const auto mono = fs::file_size(Demos_.at(1).Emf);
  std::printf("colour %ju bytes, monochrome %ju bytes\n", std::uintmax_t(colour),
              std::uintmax_t(mono));
  EXPECT_LE(mono, 4 * colour);
}

// With sharp lines, one-pixel lines lie on one row of pixels in the readers that show the
// picture one to one, as on the screen; every reader inks them about one pixel wide. The
// default recording is only reported: its lines lie on pixel edges, two half-grey pixels wide.
TEST_F(ReadersFixture, SharpHairlinesLieOnOnePixelRow) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    for (std::size_t i = 0; i < demo.Hairlines.size(); ++i) {
      SCOPED_TRACE("hairline " + std::to_string(i));
      const TLineFigures got = MeasureLine(picture, reader.Placement, demo.Hairlines[i]);
      std::printf("%s %s hairline %zu: mid-grey %.3f, ink %.2f\n", reader.Name.c_str(),
                  demo.Name.c_str(), i, got.MidGreyShare, got.InkPerStep);
      if (!demo.Sharp) continue;
      if (reader.Placement.OneToOne()) {
        EXPECT_LT(got.MidGreyShare, 0.05);
        EXPECT_NEAR(got.InkPerStep, 1.0, 0.2);
      } else {
        // Shrunk to the page, the line spreads over two rows, with the same ink.
        EXPECT_NEAR(got.InkPerStep, 1.0, 0.4);
      }
    }
  });
}

// Bars outlined in their own colour keep to their pixels: no half-tinted column at their edges
// (the pink fringes of red bars drawn on pixel edges). Where the series line or a marker
// crosses an edge, the screen's other colours are left out.
TEST_F(ReadersFixture, SharpBarEdgesHaveNoFringes) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    if (!demo.Sharp || demo.Monochrome || !reader.Placement.OneToOne()) return;
    for (const TBar& bar : demo.Bars) {
      SCOPED_TRACE("bar at x " + std::to_string(bar.Bounds.Left));
      const TRect& b = bar.Bounds;
      const std::uint32_t colour = demo.Direct->Pixel(bar.Inside.Left, bar.Inside.Top);
      for (const TRect& edge : {TRect{b.Left - 1, b.Top + 3, b.Left + 2, b.Bottom - 3},
                                TRect{b.Right - 2, b.Top + 3, b.Right + 1, b.Bottom - 3}}) {
        EXPECT_GE(SameColourShare(picture, *demo.Direct, edge, {colour, 0xFFFFFF}), 0.95);
      }
    }
  });
}

// The value grid's dotted lines are dotted in every reader with sharp lines. emf2svg dots them
// one on, one off from the line's start, as the screen does; Inkscape and LibreOffice use dot
// lengths of their own.
TEST_F(ReadersFixture, SharpGridIsDotted) {
  ForEachReader([](const TReader& reader, const TDemo& demo, const TPicture& picture) {
    ASSERT_FALSE(demo.DottedGrid.empty());
    for (const TRect& line : demo.DottedGrid) {
      SCOPED_TRACE("grid line at y " + std::to_string(line.Top));
      const TLineFigures got = MeasureLine(picture, reader.Placement, line);
      const double alternating = AlternatingShare(got.Along);
      std::printf("%s %s grid at y %d: alternating %.2f\n", reader.Name.c_str(), demo.Name.c_str(),
                  line.Top, alternating);
      if (!demo.Sharp) continue;
      EXPECT_GT(alternating, 0.3);
      if (reader.Name == "emf2svg") {
        EXPECT_GE(AgreeingShare(picture, *demo.Direct, line), 0.9) << "the screen's dots";
      }
    }
  });
}
