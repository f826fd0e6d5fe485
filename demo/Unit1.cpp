#include "demo/Unit1.h"

#include <array>
#include <memory>

#include "platform/Application.h"
#include "platform/FormLoader.h"
#include "platform/SysUtils.h"

TForm1* Form1 = nullptr;

namespace {

struct TDemoRow {
  double X;
  double Revenue;
  double CashFlow;
  double CumCashFlow;
};

// The demo's data set, top to bottom.
constexpr std::array<TDemoRow, 16> kDataSet = {{
    {0, 0, -9435276, -9435276},
    {2000, 4904620, -12884809.79, -22320085.79},
    {2001, 15086420, 11849628.6, -10470457.19},
    {2002, 14696560, 8676685.24, -1793771.95},
    {2003, 14263160, 3856984.44, 2063212.49},
    {2004, 13711080, 3811447.44, 5874659.93},
    {2005, 13018880, 686684.1, 6561344.03},
    {2006, 11901080, 377060.42, 6938404.46},
    {2007, 10592340, 831488.06, 7769892.52},
    {2008, 9750620, 1517731.99, 9287624.51},
    {2009, 9007960, 1431460.27, 10719084.78},
    {2010, 7980940, 1158463.54, 11877548.32},
    {2011, 6164060, 737914.59, 12615462.91},
    {2012, 4182760, 386103.52, 13001566.43},
    {2013, 3026420, 249675.86, 13251242.29},
    {2014, 1907200, 119973, 13371215.29},
}};

}  // namespace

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
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(TObject*) {
  Chart_ = TComponent::Create<TPlumeChart>(this);
  Chart_->SetParent(this);
  Chart_->SetLeft(8);
  Chart_->SetTop(40);
  Chart_->SetWidth(ClientWidth() - 16);
  Chart_->SetHeight(ClientHeight() - 48);
  Chart_->SetAnchors({akLeft, akTop, akRight, akBottom});
  Chart_->SetTitle("Look at me!\rI'm a PlumeChart!");
  Chart_->SetAxisXOnePerValue(true);
  Chart_->SetShowXGrid(false);
  Chart_->SetAxisYScale(1000.0f);
  Chart_->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, std::int32_t X,
                                std::int32_t Y) { ChartMouseMove(Sender, Shift, X, Y); });

  Chart_->BeginUpdate();
  TPlumeSeries* revenue = Chart_->AddSeries(skBar);
  revenue->SetCaption("Revenue");
  for (const TDemoRow& row : kDataSet) revenue->AddXY(row.X, row.Revenue, "");
  TPlumeSeries* cashFlow = Chart_->AddSeries(skBar);
  cashFlow->SetCaption("Cash Flow");
  for (const TDemoRow& row : kDataSet) cashFlow->AddXY(row.X, row.CashFlow, "");
  TPlumeSeries* cumulated = Chart_->AddSeries(skSmooth);
  cumulated->SetCaption("Cum. Cash Flow");
  for (const TDemoRow& row : kDataSet) cumulated->AddXY(row.X, row.CumCashFlow, "");
  Chart_->EndUpdate();
}

void TForm1::FormDestroy(TObject*) {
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
