#pragma once
// The demo's main form: two buttons and a label across the top and a chart filling the rest,
// with three financial series over sixteen X positions (0 and the years 2000 to 2014).

#include <cstdint>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/ui/Forms.h"

class TForm1 : public TForm {
 public:
  // Builds the form from its stored description "TFORM1".
  explicit TForm1(TComponent* Owner);
  ~TForm1() override;

  // Created by the form loader from the description.
  TLabel* Label1() const { return Label1_; }
  TButton* Button1() const { return Button1_; }
  TButton* Button2() const { return Button2_; }
  // Created by FormCreate, freed by FormDestroy.
  TPlumeChart* Chart() const { return Chart_; }

  // Handlers bound by name from the description.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // Switches the chart between colour and monochrome; the caption names the next mode.
  void Button1Click(TObject* Sender);
  // Saves the chart as "test.emf" in the current directory and confirms it.
  void Button2Click(TObject* Sender);
  // Bound in code to the chart's OnMouseMove: shows the values under the pointer in Label1.
  void ChartMouseMove(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y);

 private:
  TLabel* Label1_ = nullptr;
  TButton* Button1_ = nullptr;
  TButton* Button2_ = nullptr;
  TPlumeChart* Chart_ = nullptr;
};

// The caption Label1 shows for chart values: X with up to two decimals, ", ", then Y in
// thousands with up to two decimals (2005 and 13018880 give "2005, 13018.88").
std::string ChartValueCaption(double X, double Y);

// Registers the stored description "TFORM1"; TForm1's constructor does it when needed.
void RegisterForm1Resource();

// The name of the file Button2 writes, in the current directory.
inline constexpr const char* ExportFileName = "test.emf";

extern TForm1* Form1;
