// The application object on the headless backend: form creation and the creation handler,
// the run and the destruction of forms, closing, and the display of unhandled exceptions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"

namespace {

// Holds one list for the whole program, so a line written by a form's destructor can still be read
// once that form is gone. SetUp empties it, and several tests empty it again to drop the creation
// lines.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// The cast to a reference throws std::bad_cast under another backend, so such a test fails instead
// of opening real windows.
THeadlessBackend& Headless() {
  return dynamic_cast<THeadlessBackend&>(WindowBackend());
}

}  // namespace

// Records when it is complete and when its handlers run.
class TJournalForm : public TForm {
 public:
  // Both handlers read the name and Complete when they run, not when they are set. Complete turns
  // true in the last statement, so a creation handler called from inside the constructor would log
  // "(incomplete)".
  explicit TJournalForm(TComponent* Owner) : TForm(Owner) {
    SetOnCreate([this](TObject*) {
      Journal().push_back("create " + Name() + (Complete ? " (complete)" : " (incomplete)"));
    });
    SetOnDestroy([this](TObject*) { Journal().push_back("destroy " + Name()); });
    SetName("Form" + std::to_string(++Counter));
    Complete = true;
  }
  // The TForm part still exists while this body runs, so Name() still answers. The line follows
  // the one from the destroy handler.
  ~TJournalForm() override { Journal().push_back("free " + Name()); }
  bool Complete = false;
  static inline int Counter = 0;
};

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  // Application and the backend outlive a single test, so the state checked here is reset first.
  // With Counter at 0, the first form of a test is Form1 again.
  void SetUp() override {
    Journal().clear();
    TJournalForm::Counter = 0;
    Headless().ClearMessages();
    Application->SetOnException(nullptr);
    Application->Initialize();
  }
  void TearDown() override {
    Application->DestroyForms();
    Application->SetOnException(nullptr);
    Application->Initialize();
  }
};

// The word "(complete)" in both lines shows that CreateForm calls the handler after the form's
// constructor has finished.
TEST_F(ApplicationTest, FirstFormIsTheMainFormAndOnCreateRunsOnceItIsComplete) {
  TJournalForm* first = nullptr;
  TJournalForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Application->MainForm(), first);
  EXPECT_EQ(first->Owner(), Application);
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"create Form1 (complete)", "create Form2 (complete)"}));
}

TEST_F(ApplicationTest, RunShowsTheMainFormThenDestroysEveryFormNewestFirst) {
  TJournalForm* first = nullptr;
  TJournalForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  // Drops the two creation lines, so the journal then holds what Run caused and nothing else.
  Journal().clear();
  // The headless message loop returns at once, as if the main form had been closed.
  Application->Run();
  // For one form the destroy handler comes before the destructor, and Form2 is gone completely
  // before Form1 starts.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"destroy Form2", "free Form2", "destroy Form1",
                                                 "free Form1"}));
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->FormCount(), 0);
}

TEST_F(ApplicationTest, RunWithoutFormsDoesNothing) {
  Application->Run();
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(Headless().Messages().empty());
}

TEST_F(ApplicationTest, ClosingTheMainFormTerminatesClosingAnotherHidesIt) {
  TJournalForm* main = nullptr;
  TJournalForm* other = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(other);
  // The form has to be visible first, or the hiding checked below would prove nothing.
  other->Show();
  ASSERT_TRUE(other->Visible());

  Application->CloseForm(*other);
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(Application->Terminated());

  Application->CloseForm(*main);
  EXPECT_TRUE(Application->Terminated());
  Journal().clear();
  Application->Run();  // terminated already: no loop, but the forms are destroyed
  EXPECT_EQ(Journal(), (std::vector<std::string>{"destroy Form2", "free Form2", "destroy Form1",
                                                 "free Form1"}));
}

TEST_F(ApplicationTest, UnhandledExceptionsAreShownInAMessageBox) {
  struct Row {
    const char* label;
    std::function<void()> action;
    const char* shown;
  };
  // The last two rows have no text to show, an empty message and a thrown int, and share one
  // fallback text.
  const Row rows[] = {
      {"library exception", [] { throw EFCreateError("Cannot create file \"x.emf\"."); },
       "Cannot create file \"x.emf\"."},
      {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
      {"exception with an empty message", [] { throw Exception(""); }, "An unknown error occurred"},
      {"not an exception class", [] { throw 42; }, "An unknown error occurred"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Headless().ClearMessages();
    // Execute catches what the action throws, reports it and returns false. The comparison with a
    // list of one entry also rules out a second message box.
    EXPECT_FALSE(Application->Execute(row.action));
    EXPECT_EQ(Headless().Messages(), (std::vector<std::string>{row.shown}));
  }
  Headless().ClearMessages();
  EXPECT_TRUE(Application->Execute([] {}));
  EXPECT_TRUE(Headless().Messages().empty());
}

TEST_F(ApplicationTest, OnExceptionReplacesTheMessageBox) {
  std::vector<std::string> seen;
  // The handler refers to the local list seen, so it must not stay installed after the test. The
  // second SetOnException below replaces it.
  Application->SetOnException(
      [&seen](TObject*, const std::exception& e) { seen.push_back(e.what()); });
  EXPECT_FALSE(Application->Execute([] { throw Exception("handled elsewhere"); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"handled elsewhere"}));
  EXPECT_TRUE(Headless().Messages().empty());

  // A handler that fails itself does not take the event loop down.
  Application->SetOnException(
      [](TObject*, const std::exception&) { throw std::runtime_error("again"); });
  // The handler throws while "first" is being reported. Execute still returns false, and neither
  // exception reaches the test.
  EXPECT_FALSE(Application->Execute([] { throw Exception("first"); }));
}

TEST_F(ApplicationTest, AFailingOnDestroyIsShownAndTheOtherFormsAreStillDestroyed) {
  TJournalForm* first = nullptr;
  TJournalForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  // This replaces the handler that writes to the journal, so "destroy Form2" is absent below.
  // "free Form2" still appears because the form is deleted in spite of the exception.
  second->SetOnDestroy([](TObject*) { throw Exception("cannot let go"); });
  Journal().clear();
  Application->DestroyForms();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"free Form2", "destroy Form1", "free Form1"}));
  EXPECT_EQ(Headless().Messages(), (std::vector<std::string>{"cannot let go"}));
}

TEST_F(ApplicationTest, ShowMessageGoesToTheWindowBackend) {
  ShowMessage("Chart saved to test.emf");
  EXPECT_EQ(Headless().Messages(), (std::vector<std::string>{"Chart saved to test.emf"}));
}

}  // namespace
