/*
 * Runs a window whose label and buttons come from a stored form description, while the chart is
 * made in code. The constructor registers the description, binds handlers and fields by name, and
 * only then reads it. The button and mouse handlers work on the chart that FormCreate makes, so it
 * has to run before them.
 */
#include "demo/Unit1.h"

#include <memory>

#include "demo/DemoData.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormLoader.h"

TForm1* Form1 = nullptr;

std::string ChartValueCaption(double X, double Y) {
  const double thousands = static_cast<double>(static_cast<long double>(Y) / 1000.0L);
  return FormatFloat("0.##", X) + ", " + FormatFloat("0.##", thousands);
}

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  RegisterForm1Resource();
  TFormBindings bindings;
  bindings.AddMethod("FormCreate", [this](TObject* Sender) { FormCreate(Sender); });
  bindings.AddMethod("FormDestroy", [this](TObject* Sender) { FormDestroy(Sender); });
  bindings.AddMethod("Button1Click", [this](TObject* Sender) { Button1Click(Sender); });
  bindings.AddMethod("Button2Click", [this](TObject* Sender) { Button2Click(Sender); });
  bindings.AddField("Label1", Label1_);
  bindings.AddField("Button1", Button1_);
  bindings.AddField("Button2", Button2_);
  ReadFormResource(*this, "TFORM1", bindings);
}

TForm1::~TForm1() {
  // Another instance may be the one in Form1, so the global is cleared only when it points here.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(TObject*) {
  Chart_ = TComponent::Create<TPlumeChart>(this);
  Chart_->SetParent(this);
  Chart_->SetLeft(8);
  Chart_->SetTop(40);
  // A 400 x 300 client area gives a 384 x 252 chart: 8 pixels stay free at the left, right and
  // bottom, and 40 at the top.
  Chart_->SetWidth(ClientWidth() - 16);
  Chart_->SetHeight(ClientHeight() - 48);
  Chart_->SetAnchors({akLeft, akTop, akRight, akBottom});
  ApplyDemoSettings(*Chart_);
  Chart_->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, std::int32_t X,
                                std::int32_t Y) { ChartMouseMove(Sender, Shift, X, Y); });

  // Comes after the settings, whose separate redraws then have no series to draw.
  AddDemoSeries(*Chart_);
}

void TForm1::FormDestroy(TObject*) {
  // Together with the reset below, this makes a second call do nothing.
  if (Chart_ == nullptr) return;
  FreeComponent(Chart_);
  Chart_ = nullptr;
}

void TForm1::Button1Click(TObject*) {
  Chart_->SetMonochrome(!Chart_->Monochrome());
  Button1_->SetCaption(Chart_->Monochrome() ? "Color" : "Monochrome");
}

void TForm1::Button2Click(TObject*) {
  std::unique_ptr<TMetafile> metafile = Chart_->CreateMetafile();
  // Thrown before SaveToFile, so no file is written without a metafile.
  if (metafile == nullptr) throw Exception("The chart could not be exported as a metafile");
  metafile->SetEnhanced(true);
  metafile->SaveToFile(ExportFileName);
  metafile.reset();
  ShowMessage(std::string("Chart saved to ") + ExportFileName);
}

void TForm1::ChartMouseMove(TObject*, TShiftState, std::int32_t X, std::int32_t Y) {
  double xValue = 0.0;
  double yValue = 0.0;
  if (Chart_->ClientToChart(X, Y, xValue, yValue)) {
    Label1_->SetCaption(ChartValueCaption(xValue, yValue));
  } else {
    Label1_->SetCaption("Out of Chart");
  }
}
