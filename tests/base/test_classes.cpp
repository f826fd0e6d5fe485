// Components that own components, class names and the string list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace {

// Records its name in a shared log when destroyed.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, std::vector<std::string>* log, std::string name)
      : TComponent(owner), Log_(log) {
    SetName(std::move(name));
  }
  ~TProbe() override { Log_->push_back(Name()); }

 private:
  // Not owned. The destructor writes through it, so the log must outlive the probe; the tests
  // therefore declare the log before the owner.
  std::vector<std::string>* Log_;
};

// While destroyed, frees a sibling through the common owner.
class TSiblingFreer : public TComponent {
 public:
  TSiblingFreer(TComponent* owner, TComponent* sibling) : TComponent(owner), Sibling_(sibling) {}
  // Needs Owner() to still return the owner while this component is being destroyed.
  ~TSiblingFreer() override { Owner()->FreeComponent(Sibling_); }

 private:
  TComponent* Sibling_;
};

TEST(TComponent, OwnerFreesOwnedInReverseOrderOfInsertion) {
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    TComponent::Create<TProbe>(&owner, &log, "first");
    TProbe* second = TComponent::Create<TProbe>(&owner, &log, "second");
    TComponent::Create<TProbe>(second, &log, "grandchild");
    TComponent::Create<TProbe>(&owner, &log, "third");
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(second->Owner(), &owner);
    EXPECT_TRUE(log.empty());
  }
  // "grandchild" follows "second" because the body of ~TProbe logs before the TComponent base
  // destructor runs and frees what the probe owns.
  EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "grandchild", "first"}));
}

TEST(TComponent, RemoveFreeAndFind) {
  std::vector<std::string> log;
  TComponent owner(nullptr);
  TProbe* a = TComponent::Create<TProbe>(&owner, &log, "Alpha");
  TProbe* b = TComponent::Create<TProbe>(&owner, &log, "Beta");

  // The lookup ignores case: "alpha" finds the component named "Alpha".
  EXPECT_EQ(owner.FindComponent("alpha"), a);
  EXPECT_EQ(owner.FindComponent("Beta"), b);
  EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);

  // Ownership moves to the returned pointer, so a stays valid for the checks below until
  // handed.reset() destroys it.
  std::unique_ptr<TComponent> handed = owner.RemoveComponent(a);
  ASSERT_EQ(handed.get(), a);
  EXPECT_EQ(a->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.FindComponent("Alpha"), nullptr);
  EXPECT_EQ(owner.RemoveComponent(a), nullptr);  // no longer owned here

  // Lives on the stack, so FreeComponent has to check that it owns a component before deleting it.
  TComponent stranger(nullptr);
  owner.FreeComponent(&stranger);  // not owned: left alone
  EXPECT_TRUE(log.empty());

  owner.FreeComponent(b);
  EXPECT_EQ(log, std::vector<std::string>{"Beta"});
  EXPECT_EQ(owner.ComponentCount(), 0);
  handed.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST(TComponent, DestructorMayFreeASiblingDuringTeardown) {
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    TProbe* target = TComponent::Create<TProbe>(&owner, &log, "target");
    // Added last and so destroyed first: its destructor calls back into the owner while the owner
    // is tearing down its list and target is still alive. The single log entry shows that target
    // is destroyed once, not again when the teardown reaches its place.
    TComponent::Create<TSiblingFreer>(&owner, target);
  }
  EXPECT_EQ(log, std::vector<std::string>{"target"});
}

TEST(TComponent, CreateWithoutOwnerRaisesInsteadOfLeaking) {
  std::vector<std::string> log;
  EXPECT_THROW(TComponent::Create<TProbe>(nullptr, &log, "orphan"), EInvalidOperation);
  // A probe that had been constructed and then destroyed would have logged "orphan".
  EXPECT_TRUE(log.empty());
}

TEST(TComponent, ComponentsIndexOutOfBoundsRaisesListError) {
  TComponent owner(nullptr);
  // The owner is empty, so even index 0 is out of range.
  for (int index : {-1, 0, 3}) {
    SCOPED_TRACE(index);
    try {
      owner.Components(index);
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", index));
    }
  }
}

struct TNamedProbe : TObject {};
class TDerivedProbe : public TNamedProbe {};
namespace inner {
class TInnerProbe : public TObject {};
}  // namespace inner

TEST(TObject, ClassNameIsTheUnqualifiedDynamicName) {
  const TDerivedProbe derived;
  // Asking through a base reference shows that the name comes from the dynamic type, not the
  // static one.
  const TNamedProbe& asBase = derived;
  EXPECT_EQ(asBase.ClassName(), "TDerivedProbe");
  EXPECT_EQ(inner::TInnerProbe().ClassName(), "TInnerProbe");
  EXPECT_EQ(TStringList().ClassName(), "TStringList");
}

TEST(TStringList, TextSplitsAtCrLfAndCrLf) {
  struct TCase {
    const char* Label;
    std::string Text;
    std::vector<std::string> Lines;
  };
  // A break ends a line, so text after the last break forms a line only when it is not empty. Only
  // CR directly followed by LF counts as one break: in "a\n\rb" the LF ends "a", the CR ends an
  // empty line, and "b" remains.
  const TCase cases[] = {
      {"CR LF pair is one break", "a\r\nb", {"a", "b"}},
      {"trailing LF gives no empty line", "a\n", {"a"}},
      {"empty text gives no lines", "", {}},
      {"two LFs give two empty lines", "\n\n", {"", ""}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"mixed", "one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
      {"trailing CR", "x\r", {"x"}},
      {"no break", "single", {"single"}},
      {"blank lines kept", "a\n\nb\n", {"a", "", "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TStringList list;
    // SetText must replace this line; if it appended, every count would be one too high.
    list.Add("stale");
    list.SetText(c.Text);
    // Fatal on mismatch, so the loop never indexes past a shorter list.
    ASSERT_EQ(list.Count(), std::int32_t(c.Lines.size()));
    for (std::size_t i = 0; i < c.Lines.size(); ++i) {
      EXPECT_EQ(list.Strings(std::int32_t(i)), c.Lines[i]);
    }
  }
}

TEST(TStringList, TextJoinsWithLfAndIndexErrorsAreReported) {
  TStringList list;
  list.SetText("a\r\nb");
  // Every line gets an LF, the last one too, so the text read back can differ from the text set.
  EXPECT_EQ(list.Text(), "a\nb\n");
  // With two lines stored, 2 is the first index past the end.
  for (int index : {-1, 2}) {
    SCOPED_TRACE(index);
    try {
      list.Strings(index);
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", index));
    }
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

}  // namespace
