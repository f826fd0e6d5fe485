// The demo chart's metafile, colour and monochrome, as independent readers show it: LibreOffice
// (soffice --convert-to png), Inkscape, and emf2svg with rsvg-convert. Each rendering is
// compared region by region with the chart drawn directly on the raster surface: the fill of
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

TRect Shrunk(const TRect& r, int by) {
  const TRect n = NormalizedRect(r);
  return TRect{n.Left + by, n.Top + by, n.Right - by, n.Bottom - by};
}

// One bar whose inside is big enough to judge.
struct TBar {
  std::int32_t Series;
  TRect Inside;
};

// What the screen shows, and the regions to compare, for the demo chart in one mode.
struct TDemo {
  bool Monochrome = false;
  fs::path Emf;
  std::unique_ptr<TPicture> Direct;
  std::vector<TBar> Bars;
  TRect Legend, Title;
  std::vector<TRect> Captions;  // the text part of each legend entry
};

TDemo MakeDemo(bool monochrome, const fs::path& dir) {
  TDemo demo;
  demo.Monochrome = monochrome;
  // The demo's chart: 754 x 510 with its border, a client area of 752 x 508.
  const std::unique_ptr<TPlumeChart> owned = TPlumeChart::CreateOffscreen(752, 508);
  TPlumeChart* chart = owned.get();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  chart->SetMonochrome(monochrome);
  const std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
  EXPECT_EQ(metafile->Width(), kWidth);
  EXPECT_EQ(metafile->Height(), kHeight);
  demo.Emf = dir / (monochrome ? "mono.emf" : "colour.emf");
  metafile->SaveToFile(demo.Emf.string());

  TRasterSurface surface(kWidth, kHeight);
  TCanvas canvas(&surface);
  chart->Calculate(kWidth, kHeight);
  chart->DrawChart(canvas);
  surface.SavePng((dir / (monochrome ? "mono-direct.png" : "colour-direct.png")).string());
  demo.Direct = std::make_unique<TPicture>(surface);
  for (std::int32_t s = 0; s < chart->SeriesCount(); ++s) {
    if (chart->GetSeries(s)->Kind() != skBar) continue;
    for (const TXYInfo& v : chart->GetSeries(s)->Values()) {
      const TRect inside = Shrunk(v.Bounds, 2);
      if (inside.Right - inside.Left >= 6 && inside.Bottom - inside.Top >= 6) {
        demo.Bars.push_back({s, inside});
      }
    }
  }
  demo.Legend = chart->LegendRect();
  demo.Title = chart->TitleRect();
  for (const auto& series : chart->SeriesList()) {
    const std::int32_t top = demo.Legend.Top + series->LegendOffset();
    demo.Captions.push_back(TRect{demo.Legend.Left + 32, top, demo.Legend.Right - 2, top + 20});
  }
  return demo;
}

struct TReader {
  std::string Name;
  std::map<bool, std::unique_ptr<TPicture>> Pictures;  // by Monochrome
  TPlacement Placement;
  std::string Problem;  // why it could not be compared; empty when it could
};

class ReadersFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir_ = fs::path(PLUME_TEST_OUTPUT_DIR) / "readers";
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    Demos_.push_back(MakeDemo(false, Dir_));
    Demos_.push_back(MakeDemo(true, Dir_));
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
        Quote(out) + " calibration.emf colour.emf mono.emf >" + Quote(Dir_ / "soffice.log") +
        " 2>&1";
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
    reader.Pictures[false] = std::make_unique<TPicture>(out / "colour.png");
    reader.Pictures[true] = std::make_unique<TPicture>(out / "mono.png");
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
    for (const char* name : {"colour", "mono"}) {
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
    reader.Pictures[false] = std::make_unique<TPicture>(out / "colour.png");
    reader.Pictures[true] = std::make_unique<TPicture>(out / "mono.png");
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
    for (const char* name : {"colour", "mono"}) {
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
    reader.Pictures[false] = std::make_unique<TPicture>(out / "colour.png");
    reader.Pictures[true] = std::make_unique<TPicture>(out / "mono.png");
    return reader;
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
        SCOPED_TRACE(demo.Monochrome ? "monochrome" : "colour");
        const TPicture& picture = *reader.Pictures.at(demo.Monochrome);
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
