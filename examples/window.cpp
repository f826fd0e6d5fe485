// The chart in a window on the desktop (GTK 3): a form with a label on top and the chart
// filling the rest; the label shows the values under the mouse pointer. Run it on a desktop,
// or on a machine without one under xvfb-run.
#include <cstdio>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/gtk/GtkBackend.h"

class TChartForm : public TForm {
 public:
  explicit TChartForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("PlumeChart in a window");
    SetBounds(100, 100, 656, 518);  // client area 640 x 480
    Label_ = TComponent::Create<TLabel>(this);
    Label_->SetParent(this);
    Label_->SetBounds(8, 8, 400, 16);
    Label_->SetCaption("Move the mouse over the plot");

    Chart_ = TComponent::Create<TPlumeChart>(this);
    Chart_->SetParent(this);  // before anything else: laying out needs the window
    Chart_->SetBounds(8, 32, ClientWidth() - 16, ClientHeight() - 40);
    Chart_->SetAnchors({akLeft, akTop, akRight, akBottom});  // resizes with the form
    Chart_->SetOnMouseMove([this](TObject*, TShiftState, std::int32_t X, std::int32_t Y) {
      double x = 0;
      double y = 0;
      if (Chart_->ClientToChart(X, Y, x, y))
        Label_->SetCaption("X " + FormatFloat("0.##", x) + ", Y " + FormatFloat("0.##", y));
      else
        Label_->SetCaption("Outside the plot");
    });

    Chart_->BeginUpdate();
    Chart_->SetTitle("Monthly sales");
    Chart_->SetAxisXTitle("Month");
    Chart_->SetAxisYTitle("Units");
    TPlumeSeries* sales = Chart_->AddSeries(skBar);
    sales->SetCaption("2026");
    for (int month = 1; month <= 12; ++month) sales->AddXY(month, 100 + 10 * month);
    Chart_->EndUpdate();
  }

 private:
  TLabel* Label_ = nullptr;
  TPlumeChart* Chart_ = nullptr;
};

int main(int argc, char** argv) {
  std::string problem;
  std::unique_ptr<TGtkBackend> backend = TGtkBackend::Open(argc, argv, problem);
  if (backend == nullptr) {
    std::fprintf(stderr, "cannot open a display: %s\n", problem.c_str());
    return 1;
  }
  InstallWindowBackend(std::move(backend));  // windows created from now on are GTK windows
  TChartForm* form = nullptr;
  Application->Initialize();
  Application->CreateForm(form);  // the first form is the main form
  Application->Run();             // until the main form is closed
  return 0;
}
