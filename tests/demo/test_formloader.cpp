// The form loader: a stored description becomes a form with its components, properties,
// event handlers and fields; anything it cannot read is reported with the object, property
// and line, never skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"

// A form class of the tests' own; descriptions for it start with "object ...: TLoaderForm".
class TLoaderForm : public TForm {
 public:
  // Registers the handlers under the names that descriptions use, and each one logs its call in
  // Calls. They capture this, so they must not be called after the form is gone.
  explicit TLoaderForm(TComponent* Owner) : TForm(Owner) {
    Bindings.AddMethod("FormCreate", [this](TObject*) { Calls.push_back("FormCreate"); });
    Bindings.AddMethod("FormDestroy", [this](TObject*) { Calls.push_back("FormDestroy"); });
    // The cast relies on the sender being a component, which holds here because OnClick is bound
    // on buttons. The logged name shows which one was passed.
    Bindings.AddMethod("OkClick", [this](TObject* Sender) {
      Calls.push_back("OkClick:" + static_cast<TComponent*>(Sender)->Name());
    });
  }
  // Handed to ReadForm by the tests. A test that wants a pointer variable filled adds it here
  // first, with AddField.
  TFormBindings Bindings;
  std::vector<std::string> Calls;
};

// A control class registered by a test.
class TLoaderProbe : public TWinControl {
 public:
  // Adds nothing to its base class. It serves as a class name that the loader learns through
  // registration and as a control that can hold others.
  explicit TLoaderProbe(TComponent* Owner) : TWinControl(Owner) {}
};

namespace {

// Uses each kind of value once or more: numbers, colours by number and by name, sets, names,
// booleans, and texts with a doubled quote and character codes in decimal and hexadecimal.
constexpr const char* kFullDescription = R"(// a comment line
object Main: TLoaderForm
  Left = 10
  Top = 20
  Width = 400
  Height = 300
  Caption = 'It''s a '#$263A' form'
  Color = $00FF00
  Font.Name = 'Liberation Sans'
  Font.Height = -13
  Font.Color = clRed
  Font.Charset = ANSI_CHARSET
  Font.Style = [fsBold, fsItalic]
  Position = poDesktopCenter
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object Info: TLabel
    Left = 5
    Top = 6
    Width = 70
    Height = 13
    Caption = 'Line one'#13'Line two'
    Visible = False
  end
  object Ok: TButton
    Left = 100
    Top = 120
    Width = 90
    Height = 25
    Caption = 'OK'
    Anchors = [akRight, akBottom]
    TabOrder = 3
    OnClick = OkClick
  end
end
)";

TEST(FormLoader, SetsEveryKindOfPropertyOnTheFormAndItsComponents) {
  TLoaderForm form(nullptr);
  TLabel* info = nullptr;
  TButton* ok = nullptr;
  // The variable is bound by reference under the component's name. ReadForm fills it, so it has to
  // outlive that call.
  form.Bindings.AddField("Info", info);
  form.Bindings.AddField("Ok", ok);
  ReadForm(form, kFullDescription, form.Bindings, "MAIN");

  ASSERT_NE(info, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(form.Name(), "Main");
  EXPECT_EQ(info->Name(), "Info");
  EXPECT_EQ(info->Owner(), &form);
  EXPECT_EQ(info->Parent(), &form);
  EXPECT_EQ(ok->Parent(), &form);

  struct Row {
    const char* label;
    const TControl* control;
    std::int32_t left, top, width, height;
  };
  // The positions of the label and the button are relative to the form, just as they are written
  // in the description.
  const Row rows[] = {
      {"form", &form, 10, 20, 400, 300},
      {"label", info, 5, 6, 70, 13},
      {"button", ok, 100, 120, 90, 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.control->Left(), row.left);
    EXPECT_EQ(row.control->Top(), row.top);
    EXPECT_EQ(row.control->Width(), row.width);
    EXPECT_EQ(row.control->Height(), row.height);
  }

  // The doubled quote becomes one quote and #$263A becomes that Unicode character in UTF-8. The
  // adjoining pieces are joined without a gap.
  EXPECT_EQ(form.Caption(), "It's a \u263A form");
  EXPECT_EQ(form.Color(), TColor(0x00FF00));
  EXPECT_EQ(form.Font().Name(), "Liberation Sans");
  EXPECT_EQ(form.Font().Height(), -13);
  EXPECT_EQ(form.Font().Color(), clRed);
  EXPECT_EQ(form.Font().Charset(), 0);
  EXPECT_EQ(form.Font().Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(form.Position(), poDesktopCenter);
  // #13 between two quoted pieces is the carriage return, which serves as the line break within a
  // caption.
  EXPECT_EQ(info->Caption(), "Line one\rLine two");
  EXPECT_FALSE(info->Visible());
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_EQ(ok->TabOrder(), 3);
}

// Adds no fields, so the components are looked up by name with FindComponent instead.
TEST(FormLoader, BindsEventsToTheNamedHandlers) {
  TLoaderForm form(nullptr);
  ReadForm(form, kFullDescription, form.Bindings, "MAIN");
  ASSERT_TRUE(form.OnCreate());
  ASSERT_TRUE(form.OnDestroy());
  // ReadForm attaches the handlers without calling them. If it ran OnCreate itself, "FormCreate"
  // would appear twice in the list below.
  form.OnCreate()(&form);
  auto* ok = dynamic_cast<TButton*>(form.FindComponent("Ok"));
  ASSERT_NE(ok, nullptr);
  // The click passes the button as the sender, which gives the entry "OkClick:Ok".
  ok->Click();
  form.OnDestroy()(&form);
  EXPECT_EQ(form.Calls, (std::vector<std::string>{"FormCreate", "OkClick:Ok", "FormDestroy"}));
}

// Covers keywords, the form's class, control classes, properties, position names and handlers. The
// handler needs no check of its own, since an unknown one raises an error.
TEST(FormLoader, NamesAreMatchedRegardlessOfCase) {
  TLoaderForm form(nullptr);
  ReadForm(form,
           "OBJECT Main: tloaderform\n"
           "  caption = 'x'\n"
           "  POSITION = PODESKTOPCENTER\n"
           "  object B: tbutton\n"
           "    onclick = okclick\n"
           "  END\n"
           "end\n",
           form.Bindings, "MAIN");
  EXPECT_EQ(form.Caption(), "x");
  EXPECT_EQ(form.Position(), poDesktopCenter);
  EXPECT_NE(dynamic_cast<TButton*>(form.FindComponent("B")), nullptr);
}

TEST(FormLoader, CreatesControlsOfRegisteredClassesAndNestsThemInWindowedOnes) {
  // The function receives the owner and returns the new control. The class has to be registered
  // before the description is read, or it would be reported as not registered.
  RegisterControlClass("TLoaderProbe", [](TComponent* owner) -> std::unique_ptr<TControl> {
    return std::make_unique<TLoaderProbe>(owner);
  });
  TLoaderForm form(nullptr);
  ReadForm(form,
           "object Main: TLoaderForm\n"
           "  object Box: TLoaderProbe\n"
           "    Left = 3\n"
           "    object Inner: TLabel\n"
           "      Caption = 'inside'\n"
           "    end\n"
           "  end\n"
           "end\n",
           form.Bindings, "MAIN");
  auto* box = dynamic_cast<TLoaderProbe*>(form.FindComponent("Box"));
  auto* inner = dynamic_cast<TLabel*>(form.FindComponent("Inner"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(box->Parent(), &form);
  // Parent and owner differ here: the label sits inside the box, but the form owns it. That is
  // also why the form's FindComponent finds it.
  EXPECT_EQ(inner->Parent(), box);
  EXPECT_EQ(inner->Owner(), &form);
}

TEST(FormLoader, ReportsWhatItCannotReadWithTheLine) {
  struct Row {
    const char* label;
    const char* text;
    const char* message;  // the whole message, source and line included
  };
  // "TEST" is the source name passed to ReadForm, and lines count from 1. Errors that show only
  // when the text has run out, such as a missing end, say "at the end" instead. In that row the
  // one end closes L, so F is the object left open. The two rows on large numbers differ:
  // 3000000000 can be read but exceeds 2147483647, whereas the 21-digit number cannot be read at
  // all.
  const Row rows[] = {
      {"unknown property", "object F: TLoaderForm\n  Colour = clRed\nend\n",
       "TEST, line 2: F (TLoaderForm) has no property Colour"},
      {"unknown class", "object F: TLoaderForm\n  object W: TWidget\n  end\nend\n",
       "TEST, line 2: class TWidget of object W is not registered"},
      {"form of another class", "object F: TOtherForm\nend\n",
       "TEST, line 1: the description is for class TOtherForm, the form is a TLoaderForm"},
      {"missing end", "object F: TLoaderForm\n  object L: TLabel\n  end\n",
       "TEST, at the end: 'end' is missing for object F"},
      {"stray end", "object F: TLoaderForm\nend\nend\n", "TEST, line 3: 'end' without an object"},
      {"text after the form", "object F: TLoaderForm\nend\n  Left = 1\n",
       "TEST, line 3: text after the end of the form's object"},
      {"empty description", "\n  \n// nothing\n",
       "TEST, at the end: the description holds no object"},
      {"property before any object", "Left = 1\n", "TEST, line 1: 'object' expected"},
      {"statement without value", "object F: TLoaderForm\n  Left\nend\n",
       "TEST, line 2: 'NAME = VALUE' expected: Left"},
      {"value missing", "object F: TLoaderForm\n  Left =\nend\n",
       "TEST, line 2: F.Left: a value is missing"},
      {"open text", "object F: TLoaderForm\n  Caption = 'no end\nend\n",
       "TEST, line 2: F.Caption: the text is not closed by a quote"},
      {"text where a number belongs", "object F: TLoaderForm\n  Left = '5'\nend\n",
       "TEST, line 2: F.Left: '5' is not a 32-bit integer"},
      {"number too large for 32 bits", "object F: TLoaderForm\n  Width = 3000000000\nend\n",
       "TEST, line 2: F.Width: 3000000000 is not a 32-bit integer"},
      {"number too large to read", "object F: TLoaderForm\n  Width = 123456789012345678901\nend\n",
       "TEST, line 2: F.Width: the number 123456789012345678901 is too large"},
      {"junk after a number", "object F: TLoaderForm\n  Width = 12px\nend\n",
       "TEST, line 2: F.Width: not a number: 12px"},
      {"junk after a value", "object F: TLoaderForm\n  Width = 12 13\nend\n",
       "TEST, line 2: F.Width: unexpected text after the value: 13"},
      {"unknown colour", "object F: TLoaderForm\n  Color = clPlaid\nend\n",
       "TEST, line 2: F.Color: clPlaid is not a colour"},
      {"unknown anchor", "object F: TLoaderForm\n  Anchors = [akLeft, akMiddle]\nend\n",
       "TEST, line 2: F.Anchors: akMiddle is not an anchor"},
      {"open set", "object F: TLoaderForm\n  Anchors = [akLeft\nend\n",
       "TEST, line 2: F.Anchors: the set is not closed by ]"},
      {"unknown position", "object F: TLoaderForm\n  Position = poMiddle\nend\n",
       "TEST, line 2: F.Position: poMiddle is not a position"},
      {"bad boolean", "object F: TLoaderForm\n  OldCreateOrder = Maybe\nend\n",
       "TEST, line 2: F.OldCreateOrder: Maybe is not True or False"},
      {"bad character code", "object F: TLoaderForm\n  Caption = #0\nend\n",
       "TEST, line 2: F.Caption: #0 is not a character"},
      {"unknown handler", "object F: TLoaderForm\n  OnCreate = FormStart\nend\n",
       "TEST, line 2: F.OnCreate: the form has no handler FormStart"},
      {"form property on a button",
       "object F: TLoaderForm\n  object B: TButton\n    PixelsPerInch = 96\n  end\nend\n",
       "TEST, line 3: B (TButton) has no property PixelsPerInch"},
      {"tab order on a label",
       "object F: TLoaderForm\n  object L: TLabel\n    TabOrder = 0\n  end\nend\n",
       "TEST, line 3: L (TLabel) has no property TabOrder"},
      {"label holding a control",
       "object F: TLoaderForm\n  object L: TLabel\n    object B: TButton\n    end\n  end\nend\n",
       "TEST, line 3: L (TLabel) cannot hold other controls"},
      {"duplicate name",
       "object F: TLoaderForm\n  object B: TButton\n  end\n  object B: TLabel\n  end\nend\n",
       "TEST, line 4: a component named B already exists"},
      {"invalid object name", "object F: TLoaderForm\n  object 9B: TButton\n  end\nend\n",
       "TEST, line 2: '9B' is not a valid object name"},
      {"object without class", "object F\nend\n", "TEST, line 1: 'object NAME: CLASS' expected"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A new form for each row, because a failed read may already have set properties or created
    // components.
    TLoaderForm form(nullptr);
    try {
      ReadForm(form, row.text, form.Bindings, "TEST");
      // Reached when ReadForm returns without an error. It records a failure and throws nothing,
      // so the catch below does not hide it.
      ADD_FAILURE() << "no error raised";
    } catch (const EReadError& e) {
      // Compares the whole message, so any change to the wording in the loader has to be made in
      // the table as well.
      EXPECT_EQ(e.Message(), row.message);
    }
  }
}

// The field's type comes from the pointer variable, here TLabel. A component with the right name
// but another class is refused at its own line, while a missing one can be reported only after the
// whole text has been read.
TEST(FormLoader, FieldsMustBeFilledByComponentsOfTheirClass) {
  struct Row {
    const char* label;
    const char* text;
    const char* message;
  };
  const Row rows[] = {
      {"component of another class",
       "object F: TLoaderForm\n  object Status: TButton\n  end\nend\n",
       "TEST, line 2: component Status (TButton) does not fit the form's field Status"},
      {"component missing", "object F: TLoaderForm\nend\n",
       "TEST, at the end: the description has no component Status for the form's field"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TLoaderForm form(nullptr);
    // Set to null in each pass, so the check at the end shows that a failed read stored nothing in
    // it.
    TLabel* status = nullptr;
    form.Bindings.AddField("Status", status);
    try {
      ReadForm(form, row.text, form.Bindings, "TEST");
      ADD_FAILURE() << "no error raised";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    EXPECT_EQ(status, nullptr);
  }
}

TEST(FormLoader, ReadsDescriptionsStoredAsResources) {
  // Static storage keeps the bytes in place for as long as the program runs, whether or not the
  // registry copies them. The lines end in CR LF, which the loader must accept as well as a plain
  // LF.
  static constexpr std::string_view kText =
      "object Stored: TLoaderForm\r\n  Caption = 'from a resource'\r\nend\r\n";
  // The view's length leaves out the closing zero byte, so the resource holds the text alone.
  RegisterResource(TResourceType::FormData, "TLOADERTEST", std::as_bytes(std::span(kText)));
  TLoaderForm form(nullptr);
  // The name is written in another case than at registration, so the lookup must ignore case.
  ReadFormResource(form, "tLoaderTest", form.Bindings);
  EXPECT_EQ(form.Name(), "Stored");
  EXPECT_EQ(form.Caption(), "from a resource");

  TLoaderForm other(nullptr);
  try {
    // A missing resource raises EResNotFound and not the EReadError used for faults in a
    // description, so callers can tell the two apart.
    ReadFormResource(other, "TNOSUCHFORM", other.Bindings);
    ADD_FAILURE() << "no error raised";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource TNOSUCHFORM not found");
  }
}

}  // namespace
