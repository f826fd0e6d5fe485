// Separate charts on separate threads at the same time: each thread builds the demo chart on
// its own form, draws it, exports it as a metafile and as files, and frees it, while other
// threads create, select and delete graphics objects and surfaces of their own. Every picture
// and file must equal the one a single thread makes. Bounded: a fixed number of rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace fs = std::filesystem;

namespace {

constexpr int ChartThreads = 4;
constexpr int ObjectThreads = 2;
constexpr int Rounds = 8;

// What one chart gives: the pixels drawn on a raster (as PNG bytes), the metafile, and the
// files the two saves wrote.
struct TOutput {
  std::vector<std::uint8_t> Png;
  std::vector<std::uint8_t> Emf;
  std::vector<std::uint8_t> PngFile;
  std::vector<std::uint8_t> EmfFile;
};

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "threads";
  fs::create_directories(dir);
  return dir;
}

TOutput BuildDrawExportFree(const std::string& name) {
  TOutput out;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 640, 480);
  TPlumeChart* chart = TComponent::Create<TPlumeChart>(form.get());
  chart->SetParent(form.get());
  chart->SetBounds(0, 0, 640, 480);
  // The form places an aligned button beside the chart whenever its size changes.
  auto* button = TComponent::Create<TButton>(form.get());
  button->SetParent(form.get());
  button->SetAlign(alBottom);
  button->SetHeight(20);
  form->SetBounds(0, 0, 660, 520);
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  TRasterSurface surface(640, 480);
  {
    TCanvas canvas(&surface);
    chart->Calculate(640, 480);
    chart->DrawChart(canvas);
  }
  out.Png = surface.EncodePng();
  std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
  out.Emf = metafile->Data();
  const fs::path png = OutputDir() / (name + ".png");
  const fs::path emf = OutputDir() / (name + ".emf");
  surface.SavePng(png.string());
  metafile->SaveToFile(emf.string());
  out.PngFile = ReadBytes(png);
  out.EmfFile = ReadBytes(emf);
  fs::remove(png);
  fs::remove(emf);
  return out;
}

// Churn on objects and surfaces of the thread's own: new surfaces come and go, pens, brushes
// and fonts are created, selected, drawn with and deleted.
void ChurnObjects(const std::atomic<bool>& stop, std::atomic<std::int64_t>& failures) {
  TRasterSurface own(32, 32);
  std::int32_t i = 0;
  while (!stop.load(std::memory_order_relaxed)) {
    auto passing = std::make_unique<TRasterSurface>(8, 8);
    HPEN pen = CreatePen(psSolid, 1 + i % 3, TColor(i & 0xFFFFFF));
    HBRUSH brush = CreateBrushIndirect(TLogBrush{bsSolid, TColor(i * 7 & 0xFFFFFF), nullptr});
    HFONT font = CreateFont(-9 - i % 5, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
    SelectObject(&own, pen);
    SelectObject(&own, brush);
    SelectObject(passing.get(), font);
    own.Rectangle(TRect{1, 1, 20, 20});
    SelectObject(&own, GetStockObject(TStockObject::BlackPen));
    SelectObject(&own, GetStockObject(TStockObject::WhiteBrush));
    passing.reset();  // the font is no longer selected anywhere
    if (!DeleteObject(pen) || !DeleteObject(brush) || !DeleteObject(font)) ++failures;
    ++i;
  }
}

TEST(Threads, SeparateChartsOnSeparateThreadsDrawAsOnOne) {
  const TOutput reference = BuildDrawExportFree("reference");
  ASSERT_FALSE(reference.Png.empty());
  ASSERT_FALSE(reference.Emf.empty());
  EXPECT_EQ(reference.PngFile, reference.Png);
  EXPECT_EQ(reference.EmfFile, reference.Emf);

  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> objectFailures{0};
  std::vector<std::thread> churn;
  for (int t = 0; t < ObjectThreads; ++t) {
    churn.emplace_back(ChurnObjects, std::cref(stop), std::ref(objectFailures));
  }
  std::vector<std::vector<TOutput>> results(ChartThreads);
  std::vector<std::thread> charts;
  for (int t = 0; t < ChartThreads; ++t) {
    charts.emplace_back([t, &results] {
      for (int round = 0; round < Rounds; ++round) {
        results[std::size_t(t)].push_back(
            BuildDrawExportFree("chart" + std::to_string(t) + "_" + std::to_string(round)));
      }
    });
  }
  for (std::thread& thread : charts) thread.join();
  stop = true;
  for (std::thread& thread : churn) thread.join();

  EXPECT_EQ(objectFailures.load(), 0) << "an unselected object could not be deleted";
  for (int t = 0; t < ChartThreads; ++t) {
    for (int round = 0; round < Rounds; ++round) {
      SCOPED_TRACE("thread " + std::to_string(t) + ", round " + std::to_string(round));
      const TOutput& got = results[std::size_t(t)][std::size_t(round)];
      EXPECT_TRUE(got.Png == reference.Png) << "raster picture differs";
      EXPECT_TRUE(got.Emf == reference.Emf) << "metafile differs";
      EXPECT_TRUE(got.PngFile == reference.Png) << "saved PNG differs";
      EXPECT_TRUE(got.EmfFile == reference.Emf) << "saved metafile differs";
    }
  }
}

// A pen shared by contexts on several threads: selections on each count separately, and the
// pen can be deleted once every thread has put it down.
TEST(Threads, AnObjectSharedByContextsOnSeveralThreadsIsCountedExactly) {
  HPEN pen = CreatePen(psSolid, 2, clRed);
  std::vector<std::thread> threads;
  std::atomic<int> drawn{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([pen, &drawn] {
      for (int i = 0; i < 200; ++i) {
        TRasterSurface dc(8, 8);
        SelectObject(&dc, pen);
        dc.MoveTo(0, 1);
        dc.LineTo(8, 1);
        if (dc.Pixel(3, 1) == clRed) ++drawn;
        if (i % 2 == 0) SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(drawn.load(), 800);
  EXPECT_TRUE(DeleteObject(pen));
}

// The headless backend collects the messages of every thread, none lost.
TEST(Threads, TheHeadlessBackendCollectsMessagesFromEveryThread) {
  auto* headless = dynamic_cast<THeadlessBackend*>(&WindowBackend());
  ASSERT_NE(headless, nullptr);
  headless->ClearMessages();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([headless, t] {
      for (int i = 0; i < 250; ++i) headless->ShowMessage(std::to_string(t * 1000 + i));
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> messages = headless->Messages();
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages.size(), 1000u);
  EXPECT_EQ(std::unique(messages.begin(), messages.end()), messages.end());
  headless->ClearMessages();
}

}  // namespace
