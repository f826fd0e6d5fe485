// Pop-up menus and the control properties around them: items, clicks, the link between a
// control and its menu in every order of destruction, the right-button release that shows the
// menu through the window backend, and the hint and cursor that reach the native window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowBackend.h"

namespace {

// Drives menus and controls through their public calls: a test builds a form, panel or menu, acts
// on it with Click, MouseUp or a setter, then compares what the objects report with what the
// backend recorded. The helper casts the installed backend by reference, so a backend of another
// kind raises std::bad_cast rather than yielding a null pointer. The log of pop-up requests lives
// in that shared backend and outlasts a single test, so tests that count requests clear it first.
// The last test installs a backend of its own and puts the previous one back at the end.
THeadlessBackend& Headless() {
  return dynamic_cast<THeadlessBackend&>(WindowBackend());
}

TEST(PopupMenuItems, AddKeepsOrderAndOwnership) {
  TPopupMenu menu(nullptr);
  TMenuItem* first = menu.Add("Copy");
  TMenuItem* second = menu.Add("Save as...");
  TMenuItem* third = menu.Add();
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(menu.Items(0), first);
  EXPECT_EQ(menu.Items(1), second);
  EXPECT_EQ(menu.Items(2), third);
  EXPECT_EQ(second->Caption(), "Save as...");
  EXPECT_EQ(third->Caption(), "");
  EXPECT_TRUE(first->Enabled());
  EXPECT_EQ(first->Menu(), &menu);
  // The weak pointer lets the test ask whether the item is gone after Clear without touching
  // first, which dangles from then on.
  const std::weak_ptr<const void> alive = first->Liveness();
  menu.Clear();
  EXPECT_EQ(menu.Count(), 0);
  EXPECT_TRUE(alive.expired()) << "Clear destroys the items";
  // A cleared menu stays usable, and its numbering starts again at 0.
  TMenuItem* again = menu.Add("Again");
  EXPECT_EQ(menu.Items(0), again);
}

TEST(PopupMenuItems, IndexOutsideTheListRaisesListError) {
  struct TCase {
    const char* Label;
    std::int32_t Items;
    std::int32_t Index;
  };
  // Valid indexes run from 0 to Items - 1, so with two items both -1 and 2 must fail. The two
  // extreme values catch a bounds check that wraps or narrows the index before comparing it.
  const TCase cases[] = {
      {"negative", 2, -1},       {"one past the end", 2, 2},
      {"empty menu", 0, 0},      {"most negative", 1, INT32_MIN},
      {"largest", 1, INT32_MAX},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPopupMenu menu(nullptr);
    for (std::int32_t i = 0; i < c.Items; ++i) menu.Add("Item");
    try {
      menu.Items(c.Index);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      // The message carries the index exactly as passed, so -1 gives "List index out of bounds
      // (-1)".
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.Index) + ")");
    }
  }
}

TEST(PopupMenuItems, ClickRunsTheHandlerOfAnEnabledItem) {
  struct TCase {
    const char* Label;
    bool Enabled;
    bool HasHandler;
    bool Runs;
  };
  // A click needs both an enabled item and a handler. In the other two cases it does nothing and
  // raises nothing.
  const TCase cases[] = {
      {"enabled with handler", true, true, true},
      {"disabled", false, true, false},
      {"no handler", true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPopupMenu menu(nullptr);
    TMenuItem* item = menu.Add("Item");
    item->SetEnabled(c.Enabled);
    // Collecting the senders checks two things at once: that the handler ran exactly once, and
    // that it was handed the clicked item.
    std::vector<TObject*> senders;
    if (c.HasHandler) item->SetOnClick([&senders](TObject* sender) { senders.push_back(sender); });
    item->Click();
    if (c.Runs) {
      ASSERT_EQ(senders.size(), 1u);
      EXPECT_EQ(senders[0], item);
    } else {
      EXPECT_TRUE(senders.empty());
    }
  }
}

// A handler may tear down what it belongs to; the sanitizer build catches any use of it after.
TEST(PopupMenuItems, HandlerMayDestroyItsOwnItemOrMenu) {
  {
    TPopupMenu menu(nullptr);
    TMenuItem* item = menu.Add("Clear the menu");
    std::string seen;
    // The caption is read before Clear because Clear destroys the sender. The lambda still uses
    // its captured menu after that, so Click has to keep the handler alive until it returns, even
    // though the item that held it is gone.
    item->SetOnClick([&menu, &seen](TObject* sender) {
      seen = static_cast<TMenuItem*>(sender)->Caption();
      menu.Clear();
      menu.Add("Rebuilt");
    });
    item->Click();
    EXPECT_EQ(seen, "Clear the menu");
    ASSERT_EQ(menu.Count(), 1);
    EXPECT_EQ(menu.Items(0)->Caption(), "Rebuilt");
  }
  {
    TForm form(nullptr);
    auto* menu = TComponent::Create<TPopupMenu>(&form);
    bool ran = false;
    // Writing ran after the menu is freed again needs the handler to outlive its item, this time
    // with the whole menu destroyed.
    menu->Add("Free the menu")->SetOnClick([&form, menu, &ran](TObject*) {
      form.FreeComponent(menu);
      ran = true;
    });
    menu->Items(0)->Click();
    EXPECT_TRUE(ran);
    // The form must drop a component freed by hand from its list, or its destructor would free the
    // menu a second time.
    EXPECT_EQ(form.ComponentCount(), 0);
  }
}

TEST(ControlProperties, DefaultsAndStoredValues) {
  TCustomPanel panel(nullptr);
  EXPECT_EQ(panel.PopupMenu(), nullptr);
  EXPECT_EQ(panel.Cursor(), crDefault);
  EXPECT_EQ(panel.Hint(), "");
  EXPECT_FALSE(panel.ShowHint());
  EXPECT_EQ(panel.HelpType(), htContext);
  EXPECT_EQ(panel.HelpKeyword(), "");
  EXPECT_EQ(panel.HelpContext(), 0);
  EXPECT_EQ(panel.Tag(), 0);

  panel.SetCursor(crHandPoint);
  panel.SetHint("Values under the pointer");
  panel.SetHelpType(htKeyword);
  panel.SetHelpKeyword("charts");
  // A negative help context is stored unchanged.
  panel.SetHelpContext(-7);
  EXPECT_EQ(panel.Cursor(), -21);
  EXPECT_EQ(panel.Hint(), "Values under the pointer");
  EXPECT_EQ(panel.HelpType(), htKeyword);
  EXPECT_EQ(panel.HelpKeyword(), "charts");
  EXPECT_EQ(panel.HelpContext(), -7);

  // These pin the numbers behind the cursor names and the two-byte width, which matches the
  // std::int16_t that native windows take in SetCursor.
  EXPECT_EQ(crDefault, 0);
  EXPECT_EQ(crArrow, -2);
  EXPECT_EQ(crCross, -3);
  EXPECT_EQ(sizeof(TCursor), 2u);
}

// The link between a control and its menu, with both owned by a form that frees them newest
// first, in both orders of creation, and with each freed by hand before the other.
TEST(PopupMenuLink, NeitherSideKeepsAPointerToTheOther) {
  struct TCase {
    const char* Label;
    bool MenuFirst;  // created before the panel (so the form frees it last)
    int FreeByHand;  // 0: none, 1: the menu, 2: the panel
  };
  // The first two cases leave all the freeing to form.reset(): with MenuFirst false the menu is
  // the newer component and goes first, with true the panel does. The other two break the link by
  // hand while the form is still alive.
  const TCase cases[] = {
      {"form frees the menu first", false, 0},
      {"form frees the panel first", true, 0},
      {"menu freed by hand", true, 1},
      {"panel freed by hand", true, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    auto form = std::make_unique<TForm>(nullptr);
    TPopupMenu* menu = nullptr;
    TCustomPanel* panel = nullptr;
    if (c.MenuFirst) menu = TComponent::Create<TPopupMenu>(form.get());
    panel = TComponent::Create<TCustomPanel>(form.get());
    if (!c.MenuFirst) menu = TComponent::Create<TPopupMenu>(form.get());
    panel->SetParent(form.get());
    panel->SetPopupMenu(menu);
    // The release makes the menu remember the panel, so pointers exist in both directions before
    // either side is freed.
    panel->MouseUp(mbRight, {}, 1, 1);
    EXPECT_EQ(menu->PopupComponent(), panel);
    if (c.FreeByHand == 1) {
      form->FreeComponent(menu);
      EXPECT_EQ(panel->PopupMenu(), nullptr);
      // The release above left a request in the log. Without clearing it, the check for an empty
      // log would fail whatever the next release did.
      Headless().ClearPopupRequests();
      panel->MouseUp(mbRight, {}, 1, 1);
      EXPECT_TRUE(Headless().PopupRequests().empty());
      // A new menu replaces the freed one without touching it.
      auto* next = TComponent::Create<TPopupMenu>(form.get());
      panel->SetPopupMenu(next);
      EXPECT_EQ(panel->PopupMenu(), next);
      panel->MouseUp(mbRight, {}, 1, 1);
      EXPECT_EQ(next->PopupComponent(), panel);
    } else if (c.FreeByHand == 2) {
      form->FreeComponent(panel);
      EXPECT_EQ(menu->PopupComponent(), nullptr);
      // With its control gone the menu has nothing to pop up for, so it raises instead of using
      // the freed panel.
      EXPECT_THROW(menu->Popup(0, 0), EInvalidOperation);
    }
    // Frees whatever is left, and must cope with one side of the link already being gone.
    form.reset();
  }
}

TEST(PopupMenuLink, ChangingTheMenuLetsGoOfTheOldOne) {
  TForm form(nullptr);
  auto* panel = TComponent::Create<TCustomPanel>(&form);
  auto* oldMenu = TComponent::Create<TPopupMenu>(&form);
  auto* newMenu = TComponent::Create<TPopupMenu>(&form);
  panel->SetPopupMenu(oldMenu);
  // Gives the old menu a PopupComponent; without this the null check after the change of menu
  // would prove nothing.
  panel->MouseUp(mbRight, {}, 0, 0);
  panel->SetPopupMenu(newMenu);
  EXPECT_EQ(oldMenu->PopupComponent(), nullptr);
  // Freeing the old menu must not clear the panel's link, which now belongs to the new one.
  form.FreeComponent(oldMenu);
  EXPECT_EQ(panel->PopupMenu(), newMenu);
  panel->SetPopupMenu(nullptr);
  form.FreeComponent(newMenu);  // must not reach the panel any more
  EXPECT_EQ(panel->PopupMenu(), nullptr);
}

TEST(PopupMenuLink, SeveralControlsShareOneMenu) {
  TForm form(nullptr);
  auto* menu = TComponent::Create<TPopupMenu>(&form);
  auto* a = TComponent::Create<TCustomPanel>(&form);
  auto* b = TComponent::Create<TCustomPanel>(&form);
  a->SetPopupMenu(menu);
  b->SetPopupMenu(menu);
  a->SetPopupMenu(menu);  // setting it again adds no second link
  // One free has to reach both panels that point to this menu.
  form.FreeComponent(menu);
  EXPECT_EQ(a->PopupMenu(), nullptr);
  EXPECT_EQ(b->PopupMenu(), nullptr);
}

// A panel with a menu on a headless form; mouse releases are sent to it directly.
class PopupOnRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 416, 338);
    panel_ = TComponent::Create<TCustomPanel>(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetBounds(10, 20, 200, 100);
    menu_ = TComponent::Create<TPopupMenu>(form_.get());
    menu_->SetName("ChartMenu");
    menu_->Add("Monochrome");
    panel_->SetPopupMenu(menu_);
    Headless().ClearPopupRequests();
  }
  // Logged requests hold plain pointers to the menu and the control. TearDown runs before form_ is
  // destroyed, so no dangling entries stay in the shared backend for later tests.
  void TearDown() override { Headless().ClearPopupRequests(); }

  // Owns the panel and the menu; the two raw pointers below only borrow them, so a test that frees
  // one through the form also sets its pointer to null.
  std::unique_ptr<TForm> form_;
  TCustomPanel* panel_ = nullptr;
  TPopupMenu* menu_ = nullptr;
};

TEST_F(PopupOnRelease, OnlyTheRightButtonShowsTheMenuAfterOnMouseUp) {
  struct TCase {
    const char* Label;
    TMouseButton Button;
    bool Shows;
  };
  const TCase cases[] = {
      {"right button", mbRight, true},
      {"left button", mbLeft, false},
      {"middle button", mbMiddle, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Headless().ClearPopupRequests();
    std::vector<std::string> log;
    // An empty log inside the handler means the menu has not been requested yet, which is how the
    // order of the two is seen.
    panel_->SetOnMouseUp([&log](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
      log.push_back(Headless().PopupRequests().empty() ? "handler before menu"
                                                       : "handler after menu");
    });
    panel_->MouseUp(c.Button, {}, 37, 52);
    // Exactly one entry also shows that the handler runs once for every button, whether or not a
    // menu follows.
    EXPECT_EQ(log, std::vector<std::string>{"handler before menu"});
    const auto& requests = Headless().PopupRequests();
    if (!c.Shows) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Menu, menu_);
    EXPECT_EQ(requests[0].Control, panel_);
    // The coordinates arrive as given to MouseUp. The panel sits at 10, 20, so adding its position
    // would give 47, 72 instead.
    EXPECT_EQ(requests[0].X, 37);
    EXPECT_EQ(requests[0].Y, 52);
    EXPECT_EQ(menu_->PopupComponent(), panel_);
  }
}

TEST_F(PopupOnRelease, PressesAndMovesShowNothing) {
  panel_->MouseDown(mbRight, {}, 5, 5);
  panel_->MouseMove(TShiftState{ssRight}, 6, 6);
  EXPECT_TRUE(Headless().PopupRequests().empty());
}

TEST_F(PopupOnRelease, OnMouseUpMayRemoveOrFreeTheMenu) {
  struct TCase {
    const char* Label;
    bool Free;  // frees the menu instead of only unhooking it
  };
  const TCase cases[] = {{"unhooks the menu", false}, {"frees the menu", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    if (menu_ == nullptr) {
      menu_ = TComponent::Create<TPopupMenu>(form_.get());
    }
    // The first case leaves the panel without a menu, so it is hooked up again before each
    // release.
    panel_->SetPopupMenu(menu_);
    Headless().ClearPopupRequests();
    // The handler runs inside MouseUp, so MouseUp has to look at the panel's menu after the
    // handler returns; a pointer fetched earlier would show an unhooked menu or use a freed one.
    panel_->SetOnMouseUp(
        [this, &c](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
          if (c.Free) {
            form_->FreeComponent(menu_);
            menu_ = nullptr;
          } else {
            panel_->SetPopupMenu(nullptr);
          }
        });
    panel_->MouseUp(mbRight, {}, 3, 4);
    EXPECT_TRUE(Headless().PopupRequests().empty());
    EXPECT_EQ(panel_->PopupMenu(), nullptr);
  }
}

TEST_F(PopupOnRelease, OnMouseUpMayFreeItsOwnControl) {
  panel_->SetOnMouseUp([this](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
    form_->FreeComponent(panel_);
    panel_ = nullptr;
  });
  panel_->MouseUp(mbRight, {}, 3, 4);  // no use of the freed control (ASan watches)
  EXPECT_EQ(panel_, nullptr);
  EXPECT_TRUE(Headless().PopupRequests().empty());
}

TEST_F(PopupOnRelease, PopupShowsAgainForTheLastControl) {
  try {
    TPopupMenu fresh(nullptr);
    fresh.SetName("Fresh");
    // This menu was never shown for a control, so Popup has no target; the error names the menu by
    // its component name.
    fresh.Popup(1, 2);
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Popup menu 'Fresh' is not shown for any control");
  }
  panel_->MouseUp(mbRight, {}, 1, 1);
  // The release logged request 0 and set the PopupComponent. Popup reuses that control with new
  // coordinates, giving request 1.
  menu_->Popup(150, 90);
  const auto& requests = Headless().PopupRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Control, panel_);
  EXPECT_EQ(requests[1].X, 150);
  EXPECT_EQ(requests[1].Y, 90);
}

// Windows that record what the control tells them about its hint and pointer.
class TRecordingWindow : public TNativeWindow {
 public:
  // The hint and cursor are references to storage outside the window, so the last values can be
  // read without reaching the window itself. That storage must outlive the window.
  TRecordingWindow(std::int32_t w, std::int32_t h, std::string& hint, std::int16_t& cursor)
      : Surface_(w, h), Hint_(hint), Cursor_(cursor) {}
  TRasterSurface& Surface() override { return Surface_; }
  void SetBounds(std::int32_t, std::int32_t, std::int32_t w, std::int32_t h) override {
    Surface_.Resize(w, h);
  }
  void SetCaption(const std::string&) override {}
  void SetVisible(bool) override {}
  void Invalidate() override {}
  void SetHint(const std::string& hint) override { Hint_ = hint; }
  void SetCursor(std::int16_t cursor) override { Cursor_ = cursor; }

 private:
  TRasterSurface Surface_;
  std::string& Hint_;
  std::int16_t& Cursor_;
};

class TRecordingBackend : public THeadlessBackend {
 public:
  std::unique_ptr<TNativeWindow> CreateWindow(TWinControl&, TNativeWindow*,
                                              const TWindowParams& params) override {
    // Each window created here writes to the same two fields, so they hold whatever was reported
    // last.
    return std::make_unique<TRecordingWindow>(params.ClientWidth, params.ClientHeight, Hint,
                                              Cursor);
  }
  // The starting values match no expected step, so a window that is never told anything fails at
  // the first one.
  std::string Hint = "unset";
  std::int16_t Cursor = 99;
};

TEST(HintAndCursor, ReachTheNativeWindowShownHintsOnly) {
  // The raw pointer stays usable after ownership moves to InstallWindowBackend, until the final
  // call replaces this backend.
  auto* backend = new TRecordingBackend();
  std::unique_ptr<TWindowBackend> previous =
      InstallWindowBackend(std::unique_ptr<TWindowBackend>(backend));
  {
    // The form lives in an inner block so that it is destroyed while the recording backend is
    // still installed; its windows refer to fields of that backend.
    TForm form(nullptr);
    auto* panel = TComponent::Create<TCustomPanel>(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 50, 40);
    // The window exists before the steps begin, so each setter has to pass its change on to a live
    // window.
    panel->HandleNeeded();
    struct TStep {
      const char* Label;
      void (*Apply)(TCustomPanel&);
      const char* Hint;
      std::int16_t Cursor;
    };
    // The steps build on each other. "Values" is stored in the first but reported as empty, then
    // appears in the second without being set again. Turning ShowHint off at the end empties the
    // reported hint and leaves the cursor at crCross.
    const TStep steps[] = {
        {"hint while ShowHint is off", [](TCustomPanel& p) { p.SetHint("Values"); }, "", crDefault},
        {"ShowHint on", [](TCustomPanel& p) { p.SetShowHint(true); }, "Values", crDefault},
        {"hint changed", [](TCustomPanel& p) { p.SetHint("Other"); }, "Other", crDefault},
        {"cursor", [](TCustomPanel& p) { p.SetCursor(crCross); }, "Other", crCross},
        {"ShowHint off", [](TCustomPanel& p) { p.SetShowHint(false); }, "", crCross},
    };
    for (const TStep& s : steps) {
      SCOPED_TRACE(s.Label);
      s.Apply(*panel);
      EXPECT_EQ(backend->Hint, s.Hint);
      EXPECT_EQ(backend->Cursor, s.Cursor);
    }
  }
  InstallWindowBackend(std::move(previous));
}

}  // namespace
