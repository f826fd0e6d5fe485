#include "cli/Viewer.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "cli/ChartHost.h"
#include "cli/CliError.h"
#include "cli/Render.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/gtk/GtkBackend.h"

namespace {

// The chart of the window: the interactive chart, and `s` to save it as it is shown.
class TViewerChart : public TPlumeChart {
 public:
  TViewerChart(TComponent* AOwner, std::string savePath)
      : TPlumeChart(AOwner), SavePath_(std::move(savePath)) {}
  void KeyDown(std::uint16_t Key, TShiftState Shift) override {
    if (Key == 'S' && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
      // At the window's size, so that the file shows what the window shows.
      SaveToFile(SavePath_);
      std::cout << "plumechart: saved " << SavePath_ << ShownRanges() << std::endl;
      return;
    }
    TPlumeChart::KeyDown(Key, Shift);
  }

 private:
  // " (X from .. to, Y from .. to)": what the plot shows, for the user and for scripts.
  std::string ShownRanges() const {
    const TRect& plot = PlotRect();
    if (!(XFactor() > 0) || !(YFactor() > 0)) return std::string();
    char text[200];
    std::snprintf(text, sizeof text, " (X %.9g .. %.9g, Y %.9g .. %.9g)", XMin(),
                  XMin() + (plot.Right - plot.Left) / XFactor(), YMin(),
                  YMin() + (plot.Bottom - plot.Top) / YFactor());
    return text;
  }
  std::string SavePath_;
};

// What the form is made from; CreateForm makes forms from their owner alone.
struct TViewerSetup {
  TChartDescription* Chart = nullptr;
  std::string Caption;
  std::string SavePath;
  TCrosshairMode Crosshair = cmNearest;
};
TViewerSetup Setup;

class TViewerForm : public TForm {
 public:
  explicit TViewerForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(Setup.Caption);
    // The outer size around a client area of the chart's size (see TForm).
    SetBounds(0, 0, Setup.Chart->Width + 16, Setup.Chart->Height + 38);
    SetPosition(poScreenCenter);
    auto* chart = TComponent::Create<TViewerChart>(this, Setup.SavePath);
    chart->SetParent(this);
    chart->SetBounds(0, 0, ClientWidth(), ClientHeight());
    chart->SetAnchors({akLeft, akTop, akRight, akBottom});
    chart->SetInteractive(true);
    chart->SetCrosshair(Setup.Crosshair);
    FillChart(*chart, *Setup.Chart);
    chart->EndUpdate();
  }
};

// The file `s` writes: -o OUTPUT when given, otherwise the input's name as PNG in the current
// folder, "-view" added so that no data file of that name is replaced.
std::string SavePathFor(const TRenderOptions& O) {
  if (!O.Output.empty()) return O.Output;
  const std::string stem =
      O.Input == "-" ? std::string("chart") : std::filesystem::path(O.Input).stem().string();
  return stem + "-view.png";
}

// The option's word (checked by the parser) as the chart's mode.
TCrosshairMode CrosshairOf(const TRenderOptions& O) {
  if (O.Crosshair == "none") return cmNone;
  if (O.Crosshair == "every") return cmEverySeries;
  return cmNearest;
}

}  // namespace

int RunView(const TRenderOptions& O, int& argc, char**& argv) {
  CheckChartOptions(O);
  if (O.Input.empty()) throw UsageError("view needs an INPUT file");
  if (O.Output == "-") throw UsageError("view saves to a file: -o - is not possible");
  if (!O.Output.empty()) {
    TChartFormat format;
    if (!TPlumeChart::FormatFromFileName(O.Output, format)) {
      throw UsageError("cannot tell the format of \"" + O.Output +
                       "\" from its extension: use .png, .svg, .pdf or .emf");
    }
  }
  TChartDescription chart = ReadChartFile(O.Input, O.Format, DialectChoice(O));
  ApplyChartOptions(O, chart);
  std::string problem;
  std::unique_ptr<TGtkBackend> backend = TGtkBackend::Open(argc, argv, problem);
  if (backend == nullptr) {
    throw DataError("cannot open a display (" + problem +
                    "); run it on a desktop or under xvfb-run");
  }
  InstallWindowBackend(std::move(backend));
  Setup = TViewerSetup{&chart, "plumechart - " + O.Input, SavePathFor(O), CrosshairOf(O)};
  TViewerForm* form = nullptr;
  Application->Initialize();
  Application->CreateForm(form);
  Application->Run();
  return ecSuccess;
}
