// The platform control properties a chart carries: their values on a new chart, and a chart's
// pop-up menu shown by a right-button release like on any other control.

#include <gtest/gtest.h>

#include <memory>

#include "chart/PlumeChart.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowBackend.h"

namespace {

TEST(ChartControlProperties, NewChartHasThePlatformDefaults) {
  TForm form(nullptr);
  auto* chart = TComponent::Create<TPlumeChart>(&form);
  EXPECT_EQ(chart->PopupMenu(), nullptr);
  EXPECT_EQ(chart->Cursor(), crDefault);
  EXPECT_EQ(chart->Hint(), "");
  EXPECT_FALSE(chart->ShowHint());
  EXPECT_EQ(chart->HelpType(), htContext);
  EXPECT_EQ(chart->HelpKeyword(), "");
  EXPECT_EQ(chart->HelpContext(), 0);
  EXPECT_EQ(chart->Tag(), 0);
}

TEST(ChartControlProperties, RightReleaseOverTheChartShowsItsMenu) {
  auto& headless = dynamic_cast<THeadlessBackend&>(WindowBackend());
  headless.ClearPopupRequests();
  {
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    auto* menu = TComponent::Create<TPopupMenu>(&form);
    menu->Add("Monochrome");
    auto* chart = TComponent::Create<TPlumeChart>(&form);
    chart->SetParent(&form);
    chart->SetPopupMenu(menu);
    bool handlerRan = false;
    chart->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
      handlerRan = headless.PopupRequests().empty();
    });
    chart->MouseUp(mbRight, {}, 120, 80);
    EXPECT_TRUE(handlerRan) << "OnMouseUp runs before the menu is shown";
    ASSERT_EQ(headless.PopupRequests().size(), 1u);
    EXPECT_EQ(headless.PopupRequests()[0].Control, chart);
    EXPECT_EQ(headless.PopupRequests()[0].X, 120);
    EXPECT_EQ(headless.PopupRequests()[0].Y, 80);
    // The chart is created after the menu, so the form frees it first; the menu then has no
    // control to tell.
  }
  headless.ClearPopupRequests();
}

}  // namespace
