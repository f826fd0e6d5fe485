// Controls on the headless window backend: windows, sizes, anchors, messages and mouse input.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"

namespace {

// A panel that records the size messages it gets and can suppress the background erase.
class TProbePanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  // One entry per size message, in order of arrival; tests clear it or count from a fresh panel to
  // see how many messages one change caused.
  std::vector<TSize> Sizes;
  bool SuppressErase = false;
  int Paints = 0;

 protected:
  // The base handler runs first, so the recorded size is the one the message holds after normal
  // handling.
  void WMSize(TWMSize& message) override {
    TCustomPanel::WMSize(message);
    Sizes.push_back({message.Width, message.Height});
  }
  // With SuppressErase set, the base handler is never reached, so nothing fills the background and
  // whatever was drawn before stays on the surface.
  void WMEraseBkgnd(TWMEraseBkgnd& message) override {
    if (SuppressErase) {
      message.Result = 1;  // the control paints its whole background itself
      return;
    }
    TCustomPanel::WMEraseBkgnd(message);
  }
  // Only counts. Since it draws nothing, the pixels left after a paint message show what the erase
  // step did and nothing else.
  void Paint() override { ++Paints; }
};

// A form with one probe panel on it, placed at (10, 20) with size 200 x 100.
class ControlsTest : public ::testing::Test {
 protected:
  // Builds the pair without creating any window, so a test that needs one must call HandleNeeded
  // or use the canvas first. Tests about windowless behaviour rely on this.
  void SetUp() override {
    form_ = std::make_unique<TForm>(nullptr);
    // The form's frame takes 16 pixels of width and 38 of height: 416 - 16 = 400 and 338 - 38 =
    // 300.
    form_->SetBounds(0, 0, 416, 338);  // client area 400 x 300
    panel_ = TComponent::Create<TProbePanel>(form_.get());
    panel_->SetName("Panel");
    panel_->SetParent(form_.get());
    panel_->SetBounds(10, 20, 200, 100);
  }

  // Asking for the window creates it when there is none, so call this only after any check that
  // the panel is still windowless. The result is the client size, which is smaller than the
  // panel's bounds once it has a border.
  TSize SurfaceSize() {
    TRasterSurface& s = panel_->Window().Surface();
    return {s.Width(), s.Height()};
  }

  std::unique_ptr<TForm> form_;
  // Owned by form_, which frees it; the fixture must not delete it.
  TProbePanel* panel_ = nullptr;
};

// Each way of needing a window is tried on a fresh panel without a parent. All must raise the same
// error, which carries the control's name: for "Chart" it reads "Control 'Chart' has no parent
// window".
TEST(ControlWindow, MissingParentRaisesTheNamedError) {
  struct TCase {
    const char* Label;
    const char* Name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*Use)(TCustomPanel&);
  };
  const TCase cases[] = {
      {"measuring on the canvas", "Chart", [](TCustomPanel& p) { p.Canvas().TextWidth("Ag"); }},
      {"drawing on the canvas", "Chart",
       [](TCustomPanel& p) {
         p.Canvas().FillRect({0, 0, 5, 5});
       }},
      {"asking for the window", "Other", [](TCustomPanel& p) { p.Window(); }},
      {"unnamed control", "", [](TCustomPanel& p) { p.HandleNeeded(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCustomPanel panel(nullptr);
    panel.SetName(c.Name);
    try {
      c.Use(panel);
      // Reached only when no exception was thrown. ADD_FAILURE records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), std::string("Control '") + c.Name + "' has no parent window");
    }
    // The failed attempt must not leave the control believing that it has a window.
    EXPECT_FALSE(panel.HandleAllocated());
  }
}

// The two checks for no window have to come before the canvas is touched, because measuring a text
// is already enough to create the panel's window and, with it, the form's.
TEST_F(ControlsTest, WindowIsCreatedOnFirstCanvasUseParentFirst) {
  EXPECT_FALSE(panel_->HandleAllocated());
  EXPECT_FALSE(form_->HandleAllocated());
  EXPECT_GT(panel_->Canvas().TextHeight("Ag"), 0);
  EXPECT_TRUE(panel_->HandleAllocated());
  EXPECT_TRUE(form_->HandleAllocated());
  EXPECT_EQ(SurfaceSize(), (TSize{200, 100}));
}

// Records which windows are created and with which parent window.
class TRecordingBackend : public THeadlessBackend {
 public:
  // The window pointers serve only for comparing identities; the record owns neither of them.
  struct TCreated {
    std::string Name;
    TNativeWindow* Parent;
    TNativeWindow* Window;
  };
  // Belongs to the test and must be set before the first window is made, since CreateWindow uses
  // it without a check.
  std::vector<TCreated>* Log = nullptr;
  // Lets the headless backend make the window and notes its address before ownership passes to the
  // caller. A parent's entry therefore comes before those of its children when the parent's window
  // is made first.
  std::unique_ptr<TNativeWindow> CreateWindow(TWinControl& control, TNativeWindow* parent,
                                              const TWindowParams& params) override {
    auto window = THeadlessBackend::CreateWindow(control, parent, params);
    Log->push_back({control.Name(), parent, window.get()});
    return window;
  }
};

TEST(ControlWindow, ParentWindowIsPassedToTheBackend) {
  std::vector<TRecordingBackend::TCreated> log;
  auto recording = std::make_unique<TRecordingBackend>();
  recording->Log = &log;
  // The former backend is kept so that it can be put back at the end; the inner block destroys the
  // form and its windows while the recording backend is still installed.
  std::unique_ptr<TWindowBackend> previous = InstallWindowBackend(std::move(recording));
  {
    TForm form(nullptr);
    form.SetName("Form");
    auto* button = TComponent::Create<TButton>(&form);
    button->SetName("Button");
    button->SetParent(&form);
    auto* panel = TComponent::Create<TCustomPanel>(&form);
    panel->SetName("Panel");
    panel->SetParent(&form);
    form.Show();
    // Show made all three windows: the form's first, then one per child in the order the children
    // were given their parent.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Name, "Form");
    EXPECT_EQ(log[0].Parent, nullptr);
    EXPECT_EQ(log[1].Name, "Button");
    EXPECT_EQ(log[1].Parent, log[0].Window);
    EXPECT_EQ(log[2].Name, "Panel");
    EXPECT_EQ(log[2].Parent, log[0].Window);
    EXPECT_TRUE(form.Visible());

    // A control put on a form that has its window gets its own at once.
    auto* late = TComponent::Create<TCustomPanel>(&form);
    // The name must be set before the parent, because SetParent creates the window here and the
    // log copies the name at that moment.
    late->SetName("Late");
    late->SetParent(&form);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3].Name, "Late");
    EXPECT_TRUE(late->HandleAllocated());
  }
  InstallWindowBackend(std::move(previous));
}

// One panel goes through all rows, so each row starts from the bounds the row before left behind.
// Reordering the rows would change which of them count as a size change.
TEST_F(ControlsTest, ResizeWithWindowResizesSurfaceAndSendsOneSizeMessage) {
  // Without a window no size message would be sent, and the rows that expect one would fail.
  panel_->HandleNeeded();
  struct TCase {
    const char* Label;
    // Right and Bottom hold a width and a height here and are passed to SetBounds as such.
    TRect Bounds;  // Left, Top, Width, Height
    TSize Client;
    bool SizeMessage;
  };
  // A message is due only when the size changes. Moving from (10, 20) to (30, 40) at 250 x 120
  // sends none, while -5 x -7 after 90 x 120 becomes 0 x 0 and sends one.
  const TCase cases[] = {
      {"grow both", {10, 20, 250, 120}, {250, 120}, true},
      {"same size, moved", {30, 40, 250, 120}, {250, 120}, false},
      {"nothing changed", {30, 40, 250, 120}, {250, 120}, false},
      {"width only", {30, 40, 90, 120}, {90, 120}, true},
      {"negative size counts as zero", {30, 40, -5, -7}, {0, 0}, true},
      {"back from zero", {30, 40, 64, 32}, {64, 32}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    panel_->Sizes.clear();
    panel_->SetBounds(c.Bounds.Left, c.Bounds.Top, c.Bounds.Right, c.Bounds.Bottom);
    EXPECT_EQ(panel_->Left(), c.Bounds.Left);
    // The panel has no border in this test, so its outer width equals the client width.
    EXPECT_EQ(panel_->Width(), c.Client.cx);
    EXPECT_EQ(SurfaceSize(), c.Client);
    if (c.SizeMessage) {
      ASSERT_EQ(panel_->Sizes.size(), 1u);
      EXPECT_EQ(panel_->Sizes[0], c.Client);
    } else {
      EXPECT_TRUE(panel_->Sizes.empty());
    }
  }
}

// The size check on the surface has to be last, as it creates the window whose absence the lines
// before it verify.
TEST_F(ControlsTest, NoSizeMessageWithoutWindow) {
  panel_->SetBounds(0, 0, 50, 60);
  EXPECT_TRUE(panel_->Sizes.empty());
  EXPECT_FALSE(panel_->HandleAllocated());
  // The window made later has the size set before.
  EXPECT_EQ(SurfaceSize(), (TSize{50, 60}));
}

// A single border takes one pixel on each side, so 200 x 100 leaves 198 x 98. The bounds do not
// change, yet the smaller client area still resizes the surface and sends one size message.
TEST_F(ControlsTest, BorderStyleChangesClientSizeAndSurface) {
  panel_->HandleNeeded();
  panel_->SetBorderStyle(bsSingle);
  EXPECT_EQ(SurfaceSize(), (TSize{198, 98}));
  ASSERT_EQ(panel_->Sizes.size(), 1u);
  EXPECT_EQ(panel_->Sizes[0], (TSize{198, 98}));
}

TEST(ControlAnchors, ChildrenKeepTheirDistancesWhenTheParentIsResized) {
  struct TCase {
    const char* Label;
    TAnchors Anchors;
    TRect Expected;  // Left, Top, Width, Height after the parent grows by 100 x 50
  };
  // The child sits at (10, 20) with size 100 x 60 in a 400 x 300 client area: 290 pixels from
  // the right edge and 220 from the bottom.
  const TCase cases[] = {
      {"left and top", {akLeft, akTop}, {10, 20, 100, 60}},
      {"plus right stretches", {akLeft, akTop, akRight}, {10, 20, 200, 60}},
      {"plus bottom stretches", {akLeft, akTop, akBottom}, {10, 20, 100, 110}},
      {"all four", {akLeft, akTop, akRight, akBottom}, {10, 20, 200, 110}},
      {"right only moves", {akTop, akRight}, {110, 20, 100, 60}},
      {"bottom only moves", {akLeft, akBottom}, {10, 70, 100, 60}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TForm form(nullptr);
    form.SetBounds(0, 0, 416, 338);
    auto* child = TComponent::Create<TProbePanel>(&form);
    child->SetParent(&form);
    child->SetBounds(10, 20, 100, 60);
    child->SetAnchors(c.Anchors);
    // The client area becomes 500 x 350. With left and right anchored, the right edge goes to 500
    // - 290 = 210 and the width to 210 - 10 = 200; with right alone, the child keeps its width of
    // 100 and moves to 110.
    form.SetBounds(0, 0, 516, 388);
    EXPECT_EQ((TRect{child->Left(), child->Top(), child->Width(), child->Height()}), c.Expected);
    // Shrinking the parent to nothing and back gives the same place again.
    form.SetBounds(0, 0, 0, 0);
    form.SetBounds(0, 0, 516, 388);
    // With no client area left, a stretched child would have a negative width, which counts as
    // zero. It can only return to its place if the distances are not taken anew from that
    // collapsed state.
    EXPECT_EQ((TRect{child->Left(), child->Top(), child->Width(), child->Height()}), c.Expected);
  }
}

TEST(ControlAnchors, AnchoredChildWithWindowGetsItsSizeMessage) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 416, 338);
  auto* child = TComponent::Create<TProbePanel>(&form);
  child->SetParent(&form);
  // Leaves 400 - 392 = 8 pixels on the right and 300 - 292 = 8 at the bottom.
  child->SetBounds(8, 40, 384, 252);
  child->SetAnchors({akLeft, akTop, akRight, akBottom});
  // The window is made after the bounds are set, so the resize of the form below is the only
  // source of a size message.
  child->HandleNeeded();
  form.SetBounds(0, 0, 516, 438);
  ASSERT_EQ(child->Sizes.size(), 1u);
  // The client area is now 500 x 400: 500 - 8 - 8 = 484 wide and 400 - 40 - 8 = 352 high.
  EXPECT_EQ(child->Sizes[0], (TSize{484, 352}));
  EXPECT_EQ(child->Window().Surface().Width(), 484);
}

// The panels set parent and alignment in both orders, because the layout must come out the same
// whichever is set last.
TEST(ControlAlign, AlignedChildrenShareTheClientArea) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 416, 338);  // 400 x 300
  auto* top = TComponent::Create<TCustomPanel>(&form);
  top->SetBounds(0, 0, 10, 30);
  top->SetAlign(alTop);
  top->SetParent(&form);
  auto* left = TComponent::Create<TCustomPanel>(&form);
  left->SetBounds(0, 0, 50, 10);
  left->SetParent(&form);
  left->SetAlign(alLeft);
  auto* client = TComponent::Create<TCustomPanel>(&form);
  client->SetParent(&form);
  client->SetAlign(alClient);
  const auto bounds = [](TControl* c) {
    return TRect{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  // The top panel keeps its height of 30 and takes the full width, the left one keeps its width of
  // 50 in the 270 rows below, and the client panel gets the remaining 350 x 270.
  EXPECT_EQ(bounds(top), (TRect{0, 0, 400, 30}));
  EXPECT_EQ(bounds(left), (TRect{0, 30, 50, 270}));
  EXPECT_EQ(bounds(client), (TRect{50, 30, 350, 270}));
  form.SetBounds(0, 0, 216, 138);  // 200 x 100
  EXPECT_EQ(bounds(top), (TRect{0, 0, 200, 30}));
  EXPECT_EQ(bounds(left), (TRect{0, 30, 50, 70}));
  EXPECT_EQ(bounds(client), (TRect{50, 30, 150, 70}));
}

TEST_F(ControlsTest, MouseEventsReachTheirHandlers) {
  std::vector<std::string> log;
  panel_->SetOnMouseMove([&](TObject* sender, TShiftState shift, std::int32_t x, std::int32_t y) {
    log.push_back(Format("move %d %d %d %d", sender == panel_, shift.Contains(ssShift), x, y));
  });
  panel_->SetOnMouseDown(
      [&](TObject* sender, TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
        log.push_back(Format("down %d %d %d %d %d", sender == panel_, int(button),
                             shift.Contains(ssLeft), x, y));
      });
  panel_->SetOnMouseUp(
      [&](TObject* sender, TMouseButton button, TShiftState, std::int32_t x, std::int32_t y) {
        log.push_back(Format("up %d %d %d %d", sender == panel_, int(button), x, y));
      });
  panel_->SetOnClick([&](TObject* sender) { log.push_back(Format("click %d", sender == panel_)); });
  // The calls go straight to the control's methods. The x of -3 shows that a position outside the
  // control is passed on unchanged.
  panel_->MouseMove({ssShift}, 5, 7);
  panel_->MouseDown(mbRight, {ssLeft}, -3, 12);
  panel_->MouseUp(mbMiddle, {}, 40, 41);
  panel_->Click();
  // Flags print as 1 for true, and mbRight and mbMiddle as 1 and 2. Comparing the whole log also
  // proves that no handler ran twice or out of turn.
  EXPECT_EQ(log, (std::vector<std::string>{"move 1 1 5 7", "down 1 1 1 -3 12", "up 1 2 40 41",
                                           "click 1"}));
  // Without handlers the calls do nothing.
  TCustomPanel bare(nullptr);
  bare.MouseMove({}, 1, 1);
  bare.MouseDown(mbLeft, {}, 1, 1);
  bare.MouseUp(mbLeft, {}, 1, 1);
  bare.Click();
}

// The surface is first filled with blue, so red afterwards means that the erase ran and blue that
// it was skipped. Paint must run once in both cases.
TEST_F(ControlsTest, PaintErasesWithColorUnlessTheHandlerSuppressesIt) {
  struct TCase {
    const char* Label;
    bool Suppress;
    TColor Expected;
  };
  const TCase cases[] = {
      {"default erase fills with Color", false, clRed},
      {"handler returning 1 keeps the pixels", true, clBlue},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    panel_->SetColor(clRed);
    panel_->SuppressErase = c.Suppress;
    panel_->Paints = 0;
    TCanvas& canvas = panel_->Canvas();
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect({0, 0, 200, 100});
    TMessage paint;
    paint.Msg = WM_PAINT;
    panel_->Dispatch(paint);
    EXPECT_EQ(panel_->Paints, 1);
    TRasterSurface& surface = panel_->Window().Surface();
    // The first and the last pixel and one in the middle; (199, 99) is the far corner of the 200 x
    // 100 surface.
    for (TPoint p : {TPoint{0, 0}, TPoint{199, 99}, TPoint{100, 50}}) {
      EXPECT_EQ(surface.Pixel(p.X, p.Y), c.Expected) << p.X << "," << p.Y;
    }
  }
}

TEST(ControlClientArea, PanelAndFormClientSizeRules) {
  struct TCase {
    const char* Label;
    std::int32_t Width;
    std::int32_t Height;
    TSize PanelNone;
    TSize PanelSingle;
    TSize Form;
  };
  // A single border costs a panel 2 pixels each way and the frame costs a form 16 x 38, never
  // going below zero. For 1 x 20 that gives 0 x 18 and 0 x 0.
  const TCase cases[] = {
      {"ordinary", 778, 596, {778, 596}, {776, 594}, {762, 558}},
      {"tiny", 1, 20, {1, 20}, {0, 18}, {0, 0}},
      {"zero", 0, 0, {0, 0}, {0, 0}, {0, 0}},
      {"negative counts as zero", -10, -10, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCustomPanel panel(nullptr);
    panel.SetBounds(0, 0, c.Width, c.Height);
    EXPECT_EQ((TSize{panel.ClientWidth(), panel.ClientHeight()}), c.PanelNone);
    panel.SetBorderStyle(bsSingle);
    EXPECT_EQ((TSize{panel.ClientWidth(), panel.ClientHeight()}), c.PanelSingle);
    TForm form(nullptr);
    form.SetBounds(0, 0, c.Width, c.Height);
    EXPECT_EQ((TSize{form.ClientWidth(), form.ClientHeight()}), c.Form);
  }
  TForm form(nullptr);
  // Setting a client size works backwards and adds the frame: 300 + 16 = 316 and 200 + 38 = 238.
  // The bordered panel below likewise gets 10 + 2 = 12 and 0 + 2 = 2.
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  EXPECT_EQ(form.Width(), 316);
  EXPECT_EQ(form.Height(), 238);
  TCustomPanel framed(nullptr);
  framed.SetBorderStyle(bsSingle);
  framed.SetClientWidth(10);
  framed.SetClientHeight(0);
  EXPECT_EQ((TSize{framed.Width(), framed.Height()}), (TSize{12, 2}));
}

TEST(ControlLifetime, ParentAndChildrenMayBeDestroyedInEitherOrder) {
  // The parent goes first; the children, owned elsewhere, are detached and still usable.
  auto parent = std::make_unique<TForm>(nullptr);
  // A separate owner keeps the child alive when its parent is destroyed; owning and parenting are
  // independent relations.
  TComponent owner(nullptr);
  auto* child = TComponent::Create<TProbePanel>(&owner);
  child->SetParent(parent.get());
  child->Canvas().FillRect({0, 0, 1, 1});  // windows for both
  parent.reset();
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_FALSE(child->HandleAllocated());
  // Detached, the child has no parent to make a window in, so using its canvas raises the error
  // for a missing parent.
  EXPECT_THROW(child->Canvas().TextWidth("x"), EInvalidOperation);

  // The child goes first and leaves its parent's list.
  TForm form(nullptr);
  auto* first = TComponent::Create<TCustomPanel>(&owner);
  auto* second = TComponent::Create<TLabel>(&owner);
  first->SetParent(&form);
  second->SetParent(&form);
  ASSERT_EQ(form.ControlCount(), 2);
  // Destroys the control, so first must not be used after this. The list closes the gap, and
  // second moves from index 1 to 0.
  owner.FreeComponent(first);
  ASSERT_EQ(form.ControlCount(), 1);
  EXPECT_EQ(form.Controls(0), second);
  EXPECT_THROW(form.Controls(1), EListError);

  // An owner that is also the parent frees its children after detaching them.
  {
    // There is nothing to check afterwards; the case passes when leaving the block frees the panel
    // once and without error.
    TForm host(nullptr);
    auto* panel = TComponent::Create<TProbePanel>(&host);
    panel->SetParent(&host);
    panel->Canvas().FillRect({0, 0, 1, 1});
  }
}

TEST(ControlLifetime, ReparentingMakesANewWindowAndRejectsCycles) {
  TForm a(nullptr);
  TForm b(nullptr);
  a.SetBounds(0, 0, 116, 138);
  b.SetBounds(0, 0, 116, 138);
  // Stays owned by a even while b is its parent. At the end b, declared later, is destroyed first
  // and must let go of the panel before a frees it.
  auto* panel = TComponent::Create<TCustomPanel>(&a);
  panel->SetBounds(0, 0, 20, 20);
  panel->SetParent(&a);
  panel->Canvas().FillRect({0, 0, 20, 20});
  const TNativeWindow* firstWindow = panel->WindowIfAllocated();
  ASSERT_NE(firstWindow, nullptr);
  panel->SetParent(&b);
  EXPECT_EQ(a.ControlCount(), 0);
  EXPECT_EQ(b.ControlCount(), 1);
  // The colour is set after the move, and the pixel is read back from the window the panel has
  // under its new parent.
  panel->Canvas().Brush().SetColor(clLime);
  panel->Canvas().FillRect({0, 0, 20, 20});  // drawn on the new window's surface
  EXPECT_EQ(panel->Window().Surface().Pixel(5, 5), clLime);

  auto* inner = TComponent::Create<TCustomPanel>(&a);
  inner->SetParent(panel);
  // Neither a descendant nor the control itself may become its parent, as the parent chain would
  // then never end. The refused calls must leave the old parent in place.
  EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);
  EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
  EXPECT_EQ(panel->Parent(), &b);
}

TEST(Forms, FormIsHiddenUntilShownAndButtonsHaveADefaultSize) {
  TForm form(nullptr);
  EXPECT_FALSE(form.Visible());
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(form.HandleAllocated());
  // Close only hides the form; the object stays usable, as setting the caption afterwards shows.
  form.Close();
  EXPECT_FALSE(form.Visible());
  form.SetCaption("Demo");
  EXPECT_EQ(form.Caption(), "Demo");
  TButton button(nullptr);
  EXPECT_EQ(button.Width(), 75);
  EXPECT_EQ(button.Height(), 25);
  EXPECT_EQ(form.ClassName(), "TForm");
}

}  // namespace
