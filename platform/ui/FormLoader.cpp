/*
 * Builds the controls of an existing form from a line-based text description. The reader trims
 * each line and takes it as an object header, an 'end' or a property; a stack of open objects
 * decides which control a property goes to and which parent a new control gets. A value is first
 * parsed by its syntax alone and then checked against the property it is meant for. Control
 * classes come from a process-wide, locked registry, while handlers and form fields come from the
 * caller's bindings, which must be filled before reading. Any mistake raises EReadError, and
 * nothing is rolled back: controls made and properties set before the bad line stay in the form.
 */
#include "platform/ui/FormLoader.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "platform/base/Types.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Resources.h"

namespace {

// Compares without regard to case, one byte at a time. The casts to unsigned char matter because
// std::toupper is undefined for negative char values, which bytes of UTF-8 text can be.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
// '\r' counts as blank because lines are split at '\n' alone, so text with CR LF line ends leaves
// one behind.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The registered classes by upper-case name. Forms are loaded on several threads while
// another may register a class: readers share the lock, a registration takes it alone.
struct TControlClasses {
  std::shared_mutex Lock;
  std::map<std::string, TControlFactory> Factories;
};

// The function-local static is built on the first call, which C++ makes thread-safe, so a
// registration during static initialisation already finds the map. Keys must be upper case, the
// built-in ones included, because the lookup folds the wanted name and not the keys.
TControlClasses& ControlClasses() {
  static TControlClasses classes{{},
                                 {
                                     {"TLABEL",
                                      [](TComponent* owner) -> std::unique_ptr<TControl> {
                                        return std::make_unique<TLabel>(owner);
                                      }},
                                     {"TBUTTON",
                                      [](TComponent* owner) -> std::unique_ptr<TControl> {
                                        return std::make_unique<TButton>(owner);
                                      }},
                                 }};
  return classes;
}

// A copy of the factory (empty when the class is unknown), so that it runs without the lock.
TControlFactory FindControlClass(const std::string& className) {
  TControlClasses& classes = ControlClasses();
  std::shared_lock lock(classes.Lock);
  const auto found = classes.Factories.find(UpperCase(className));
  return found == classes.Factories.end() ? TControlFactory() : found->second;
}

// Scans a table for a name, ignoring case. On a miss it returns false and leaves result untouched,
// so callers must test the return value.
template <class T>
bool Lookup(const std::pair<const char*, T>* table, std::size_t size, std::string_view name,
            T& result) {
  for (std::size_t i = 0; i < size; ++i) {
    if (SameText(table[i].first, name)) {
      result = table[i].second;
      return true;
    }
  }
  return false;
}

constexpr std::pair<const char*, TColor> kColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},
    {"clWindow", clWindow},
};
// Names accepted for Font.Charset. A charset without a name here can be written as a number from 0
// to 255, which Assign takes without this table.
constexpr std::pair<const char*, std::uint8_t> kCharsets[] = {
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"OEM_CHARSET", 255},
};
constexpr std::pair<const char*, TPosition> kPositions[] = {
    {"poDesigned", poDesigned},
    {"poDefault", poDefault},
    {"poDesktopCenter", poDesktopCenter},
    {"poScreenCenter", poScreenCenter},
};
constexpr std::pair<const char*, TAnchorKind> kAnchors[] = {
    {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
constexpr std::pair<const char*, TFontStyle> kFontStyles[] = {{"fsBold", fsBold},
                                                              {"fsItalic", fsItalic},
                                                              {"fsUnderline", fsUnderline},
                                                              {"fsStrikeOut", fsStrikeOut}};
constexpr std::pair<const char*, bool> kBooleans[] = {{"False", false}, {"True", true}};

// One property value as written.
struct TValue {
  // Kind tells which member holds the value: Number for Integer, Word for Identifier and Text,
  // Items for Set.
  enum TKind { Integer, Identifier, Text, Set } Kind = Integer;
  long long Number = 0;
  std::string Word;  // identifier or text
  std::vector<std::string> Items;

  // Gives the value in roughly its source form for error messages, such as -5, clRed, 'abc' or
  // [akLeft, akTop]. A set leaves the switch and is joined below it.
  std::string Describe() const {
    switch (Kind) {
      case Integer:
        return IntToStr(Number);
      case Identifier:
        return Word;
      case Text:
        return "'" + Word + "'";
      case Set:
        break;
    }
    std::string s = "[";
    for (std::size_t i = 0; i < Items.size(); ++i) s += (i == 0 ? "" : ", ") + Items[i];
    return s + "]";
  }
};

// Appends one code point as one to four UTF-8 bytes. The caller must have excluded surrogates and
// codes above 0x10FFFF, as ParseText does. For example, 0x20AC takes the three-byte branch: 0xE0 |
// 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Reads one value from a line; errors are plain texts that the reader puts in context.
class TValueParser {
 public:
  // The parser keeps a view, so the line must outlive it. The position is not reset, so each value
  // needs a new parser.
  explicit TValueParser(std::string_view text) : Text_(text) {}

  // Returns an empty string on success, else what is wrong.
  std::string Parse(TValue& value) {
    SkipBlanks();
    if (AtEnd()) return "a value is missing";
    // The first character alone decides the kind of value; whether that kind suits the property is
    // checked later, in Assign's value readers.
    const char c = Text_[Pos_];
    std::string error;
    if (c == '\'' || c == '#') {
      value.Kind = TValue::Text;
      error = ParseText(value.Word);
    } else if (c == '[') {
      value.Kind = TValue::Set;
      error = ParseSet(value.Items);
    } else if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c)) != 0) {
      value.Kind = TValue::Integer;
      error = ParseInteger(value.Number);
    } else if (IsIdentStart(c)) {
      value.Kind = TValue::Identifier;
      value.Word = ParseIdentifier();
    } else {
      return "cannot read the value " + std::string(Text_.substr(Pos_));
    }
    if (!error.empty()) return error;
    SkipBlanks();
    // The value must use up the whole line, so '12 34' or a // remark after a value is an error.
    if (!AtEnd()) return "unexpected text after the value: " + std::string(Text_.substr(Pos_));
    return {};
  }

 private:
  bool AtEnd() const { return Pos_ >= Text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Text_[Pos_])) ++Pos_;
  }
  std::string ParseIdentifier() {
    const std::size_t start = Pos_;
    while (!AtEnd() && IsIdentChar(Text_[Pos_])) ++Pos_;
    return std::string(Text_.substr(start, Pos_ - start));
  }

  // Reads an optional '-', an optional '$' for hexadecimal, then at least one digit; '-$10' gives
  // -16. ParseText also uses it for the number after '#'.
  std::string ParseInteger(long long& result) {
    bool negative = false;
    if (Text_[Pos_] == '-') {
      negative = true;
      ++Pos_;
    }
    int base = 10;
    if (!AtEnd() && Text_[Pos_] == '$') {
      base = 16;
      ++Pos_;
    }
    const std::size_t start = Pos_;
    long long magnitude = 0;
    // Testing the limit after every digit keeps the arithmetic in range: the magnitude is at most
    // 0xFFFFFFFF before the next step, and that times 16 plus 15 still fits in a long long. The
    // limit is wider than a 32-bit signed value, so $FFFFFFFF passes here and is refused later by
    // Int.
    constexpr long long kLimit = 0xFFFFFFFFLL;
    while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(Text_[Pos_])) != 0) {
      const char d = Text_[Pos_];
      // A decimal number stops at a hexadecimal letter, so '12A' leaves the 'A' for the test after
      // the loop, which reports that it is not a number.
      if (base == 10 && std::isdigit(static_cast<unsigned char>(d)) == 0) break;
      // A letter maps to 10 through 15 whatever its case: 'f' becomes 'F', and 70 - 65 + 10 is 15.
      const int digit = std::isdigit(static_cast<unsigned char>(d)) != 0
                            ? d - '0'
                            : std::toupper(static_cast<unsigned char>(d)) - 'A' + 10;
      magnitude = magnitude * base + digit;
      if (magnitude > kLimit) return "the number " + Trim(Text_) + " is too large";
      ++Pos_;
    }
    // No digit was read, as with a bare '-' or '$'.
    if (Pos_ == start) return "a number is expected: " + Trim(Text_);
    if (!AtEnd() && IsIdentChar(Text_[Pos_])) return "not a number: " + Trim(Text_);
    result = negative ? -magnitude : magnitude;
    return {};
  }

  // Joins quoted pieces and #codes that follow each other without a gap: 'It''s'#33 gives It's! as
  // one text. Bytes between quotes are copied unchanged, while codes are encoded as UTF-8.
  std::string ParseText(std::string& result) {
    result.clear();
    while (!AtEnd() && (Text_[Pos_] == '\'' || Text_[Pos_] == '#')) {
      if (Text_[Pos_] == '\'') {
        ++Pos_;
        for (;;) {
          if (AtEnd()) return "the text is not closed by a quote";
          if (Text_[Pos_] == '\'') {
            // Two quotes in a row stand for one quote inside the text; a single quote ends the
            // piece. The size test comes first so that a quote at the end of the line does not
            // read past it.
            if (Pos_ + 1 < Text_.size() && Text_[Pos_ + 1] == '\'') {
              result += '\'';
              Pos_ += 2;
              continue;
            }
            ++Pos_;
            break;
          }
          result += Text_[Pos_++];
        }
      } else {
        ++Pos_;
        long long code = 0;
        // ParseInteger would accept a minus sign, so the first character after '#' is checked here
        // to be a digit or '$'.
        if (AtEnd() ||
            (Text_[Pos_] != '$' && std::isdigit(static_cast<unsigned char>(Text_[Pos_])) == 0)) {
          return "a character code is expected after #";
        }
        if (std::string error = ParseInteger(code); !error.empty()) return error;
        // Zero, surrogates and codes beyond Unicode's last code point are refused, which meets
        // AppendUtf8's precondition.
        if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
          return Format("#%lld is not a character", code);
        }
        AppendUtf8(result, std::uint32_t(code));
      }
    }
    return {};
  }

  // Collects the names without looking them up, since the valid ones depend on the property. '[]'
  // is the empty set; after a comma another name must follow, so '[akLeft,]' fails.
  std::string ParseSet(std::vector<std::string>& items) {
    ++Pos_;  // '['
    SkipBlanks();
    if (!AtEnd() && Text_[Pos_] == ']') {
      ++Pos_;
      return {};
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd() || !IsIdentStart(Text_[Pos_])) return "a name is expected in the set";
      items.push_back(ParseIdentifier());
      SkipBlanks();
      if (AtEnd()) return "the set is not closed by ]";
      if (Text_[Pos_] == ']') {
        ++Pos_;
        return {};
      }
      if (Text_[Pos_] != ',') return "a comma or ] is expected in the set";
      ++Pos_;
    }
  }

  std::string_view Text_;
  std::size_t Pos_ = 0;
};

}  // namespace

// Names need not be unique, but FindMethod returns the first match, so a later handler whose name
// differs at most in case is not reached.
void TFormBindings::AddMethod(std::string name, TNotifyEvent handler) {
  Methods_.emplace_back(std::move(name), std::move(handler));
}

// The binder receives the new control and returns false when it does not suit the field, which
// BindField turns into an error. Each field added here must be matched by a component in the
// description.
void TFormBindings::AddFieldBinder(std::string name, std::function<bool(TComponent*)> bind) {
  Fields_.push_back(TField{std::move(name), std::move(bind), false});
}

// The result points into Methods_, or is nullptr for an unknown name. TFormReader::Handler copies
// the handler instead of keeping the pointer.
const TNotifyEvent* TFormBindings::FindMethod(std::string_view name) const {
  for (const auto& [methodName, handler] : Methods_) {
    if (SameText(methodName, name)) return &handler;
  }
  return nullptr;
}

// A name that is already registered gets the new factory, the built-in label and button included.
// Objects made earlier are unaffected. A factory must return a control, not null, because the
// reader uses the result at once.
void RegisterControlClass(const std::string& className, TControlFactory factory) {
  TControlClasses& classes = ControlClasses();
  std::unique_lock lock(classes.Lock);
  classes.Factories[UpperCase(className)] = std::move(factory);
}

// Reads one description, statement by statement, keeping the chain of open objects.
class TFormReader {
 public:
  TFormReader(TForm& form, TFormBindings& bindings, std::string_view source)
      : Form_(form), Bindings_(bindings), Source_(source) {
    // Clearing the marks lets the same bindings serve another read; otherwise a field bound last
    // time would hide a component missing from this description.
    for (auto& field : Bindings_.Fields_) field.Bound = false;
  }

  // Runs every line in order, then makes the checks that need the whole text: an object was seen,
  // all objects are closed and each field got its component.
  void Read(std::string_view text) {
    std::size_t pos = 0;
    // With <= the part after the last '\n' is read too, even when it is empty. An empty text thus
    // gives one blank statement and then fails because no object was seen.
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++Line_;
      Statement(Trim(text.substr(pos, end - pos)));
      pos = end + 1;
    }
    if (!RootSeen_) FailAtEnd("the description holds no object");
    if (!Open_.empty()) FailAtEnd("'end' is missing for object " + Open_.back().Name);
    for (const auto& field : Bindings_.Fields_) {
      if (!field.Bound) {
        FailAtEnd("the description has no component " + field.Name + " for the form's field");
      }
    }
  }

 private:
  // The control is not owned here: the form owns its components and outlives the reader. Name
  // keeps the spelling of the description for error messages.
  struct TOpenObject {
    TControl* Control;
    std::string Name;
  };

  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(std::string(Source_) + ", line " + IntToStr(Line_) + ": " + what);
  }
  // Used for faults that belong to no single line, so the message carries no line number.
  [[noreturn]] void FailAtEnd(const std::string& what) const {
    throw EReadError(std::string(Source_) + ", at the end: " + what);
  }

  void Statement(const std::string& line) {
    // A // remark must have a line of its own.
    if (line.empty() || line.starts_with("//")) return;
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && IsIdentChar(line[wordEnd])) ++wordEnd;
    const std::string_view word(line.data(), wordEnd);
    // 'end' counts only when it stands alone; anything after it sends the line on to Property.
    // Matching the whole word keeps names that merely start with 'end' out.
    if (SameText(word, "end") && Trim(std::string_view(line).substr(wordEnd)).empty()) {
      if (Open_.empty()) Fail("'end' without an object");
      Open_.pop_back();
      return;
    }
    if (SameText(word, "object") && wordEnd < line.size() && IsBlank(line[wordEnd])) {
      BeginObject(std::string_view(line).substr(wordEnd));
      return;
    }
    Property(line);
  }

  // Handles the rest of a line such as 'object Button1: TButton'. The first object stands for the
  // form itself; later ones are created as children of the innermost open object.
  void BeginObject(std::string_view header) {
    // An empty stack after the root was seen means the form's own 'end' has been read. This test
    // also guarantees that Open_.back() exists further down.
    if (RootSeen_ && Open_.empty()) Fail("text after the end of the form's object");
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) Fail("'object NAME: CLASS' expected");
    const std::string name = Trim(header.substr(0, colon));
    const std::string className = Trim(header.substr(colon + 1));
    if (!ValidName(name)) Fail("'" + name + "' is not a valid object name");
    if (!ValidName(className)) Fail("'" + className + "' is not a valid class name");

    // The form already exists, so it is neither created nor looked up in the registry; its class
    // must match the description, and it takes the name given there.
    if (!RootSeen_) {
      RootSeen_ = true;
      if (!SameText(className, Form_.ClassName())) {
        Fail("the description is for class " + className + ", the form is a " + Form_.ClassName());
      }
      Form_.SetName(name);
      Open_.push_back({&Form_, name});
      return;
    }

    // Only a windowed control has a list of children, so any other open object is refused as a
    // parent.
    auto* parent = dynamic_cast<TWinControl*>(Open_.back().Control);
    if (parent == nullptr) {
      Fail(Open_.back().Name + " (" + Open_.back().Control->ClassName() +
           ") cannot hold other controls");
    }
    const TControlFactory factory = FindControlClass(className);
    if (!factory) {
      Fail("class " + className + " of object " + name + " is not registered");
    }
    // Names must be unique in the whole form, not just within one parent, because every control is
    // a component of the form. The form's own name is compared separately.
    if (Form_.FindComponent(name) != nullptr || SameText(name, Form_.Name())) {
      Fail("a component named " + name + " already exists");
    }
    // Until InsertComponent takes it over, the unique_ptr holds the control and frees it if naming
    // it throws.
    std::unique_ptr<TControl> control = factory(&Form_);
    TControl* raw = control.get();
    raw->SetName(name);
    Form_.InsertComponent(std::move(control));
    // The parent is set before any property is read, so positions, sizes and anchors are applied
    // to a control that is already in place.
    raw->SetParent(parent);
    BindField(name, *raw);
    Open_.push_back({raw, name});
  }

  static bool ValidName(std::string_view name) {
    if (name.empty() || !IsIdentStart(name[0])) return false;
    for (char c : name) {
      if (!IsIdentChar(c)) return false;
    }
    return true;
  }

  // Goes through all fields without stopping, so several fields may share one component. A
  // component that matches no field is no error.
  void BindField(const std::string& name, TControl& control) {
    for (auto& field : Bindings_.Fields_) {
      if (!SameText(field.Name, name)) continue;
      if (!field.Bind(&control)) {
        Fail("component " + name + " (" + control.ClassName() + ") does not fit the form's field " +
             field.Name);
      }
      field.Bound = true;
    }
  }

  void Property(const std::string& line) {
    if (Open_.empty()) {
      Fail(RootSeen_ ? "text after the end of the form's object" : "'object' expected");
    }
    // The first '=' separates name and value, so a text value may contain more of them, as in
    // Caption = 'a=b'. The name is not checked here; an unknown one fails at the end of Assign.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) Fail("'NAME = VALUE' expected: " + line);
    const std::string name = Trim(std::string_view(line).substr(0, equals));
    TValue value;
    TValueParser parser(std::string_view(line).substr(equals + 1));
    if (std::string error = parser.Parse(value); !error.empty()) {
      Fail(Open_.back().Name + "." + name + ": " + error);
    }
    Assign(*Open_.back().Control, Open_.back().Name, name, value);
  }

  // Value readers; each fails with a message naming the property.
  std::int32_t Int(const std::string& where, const TValue& v) const {
    // Number is a long long holding up to 0xFFFFFFFF in magnitude, so the range is tested before
    // narrowing: 2147483648 is refused, while -2147483648 is accepted.
    if (v.Kind != TValue::Integer || v.Number < std::numeric_limits<std::int32_t>::min() ||
        v.Number > std::numeric_limits<std::int32_t>::max()) {
      Fail(where + ": " + v.Describe() + " is not a 32-bit integer");
    }
    return std::int32_t(v.Number);
  }
  const std::string& Text(const std::string& where, const TValue& v) const {
    if (v.Kind != TValue::Text) Fail(where + ": a quoted text is expected, not " + v.Describe());
    return v.Word;
  }
  // Translates an identifier through a table. Taking the table as an array reference lets the
  // compiler deduce its length; what completes the message, as in "is not a colour".
  template <class T, std::size_t N>
  T Named(const std::string& where, const TValue& v, const std::pair<const char*, T> (&table)[N],
          const char* what) const {
    T result{};
    if (v.Kind != TValue::Identifier || !Lookup(table, N, v.Word, result)) {
      Fail(where + ": " + v.Describe() + " is not " + what);
    }
    return result;
  }
  // Looks up each collected name, and one unknown name fails the whole property. An empty list
  // gives an empty set, which replaces the control's former set, defaults included.
  template <class E, std::size_t N>
  TSet<E> SetOf(const std::string& where, const TValue& v,
                const std::pair<const char*, E> (&table)[N], const char* what) const {
    if (v.Kind != TValue::Set) Fail(where + ": a set in brackets is expected, not " + v.Describe());
    TSet<E> result;
    for (const auto& item : v.Items) {
      E e{};
      if (!Lookup(table, N, item, e)) Fail(where + ": " + item + " is not " + what);
      result.Include(e);
    }
    return result;
  }
  // Accepts a number from 0 to 0xFFFFFF or a name from kColors. System colours such as clBtnFace
  // are reached by name.
  TColor Color(const std::string& where, const TValue& v) const {
    if (v.Kind == TValue::Integer) {
      if (v.Number < 0 || v.Number > 0xFFFFFF) Fail(where + ": " + v.Describe() + " is no colour");
      return TColor(v.Number);
    }
    return Named(where, v, kColors, "a colour");
  }
  // Returns a copy, so the control keeps no reference to the bindings once reading is done.
  TNotifyEvent Handler(const std::string& where, const TValue& v) const {
    if (v.Kind != TValue::Identifier) Fail(where + ": a handler name is expected");
    const TNotifyEvent* handler = Bindings_.FindMethod(v.Word);
    if (handler == nullptr) Fail(where + ": the form has no handler " + v.Word);
    return *handler;
  }

  // Applies one property at once through the control's setter, so line order counts: when Width
  // and ClientWidth are both given, the later line decides. Property names ignore case. To add a
  // property, put its branch before the final else, with a type test if not all controls have it.
  void Assign(TControl& target, const std::string& objectName, const std::string& property,
              const TValue& v) {
    const std::string where = objectName + "." + property;
    auto* form = dynamic_cast<TForm*>(&target);
    auto* windowed = dynamic_cast<TWinControl*>(&target);
    const auto is = [&property](const char* name) { return SameText(property, name); };

    if (is("Left")) {
      target.SetLeft(Int(where, v));
    } else if (is("Top")) {
      target.SetTop(Int(where, v));
    } else if (is("Width")) {
      target.SetWidth(Int(where, v));
    } else if (is("Height")) {
      target.SetHeight(Int(where, v));
    } else if (is("ClientWidth")) {
      target.SetClientWidth(Int(where, v));
    } else if (is("ClientHeight")) {
      target.SetClientHeight(Int(where, v));
    } else if (is("Caption")) {
      target.SetCaption(Text(where, v));
    } else if (is("Color")) {
      target.SetColor(Color(where, v));
    } else if (is("Visible")) {
      target.SetVisible(Named(where, v, kBooleans, "True or False"));
    } else if (is("Anchors")) {
      target.SetAnchors(SetOf(where, v, kAnchors, "an anchor"));
    } else if (is("Font.Name")) {
      target.Font().SetName(Text(where, v));
    } else if (is("Font.Height")) {
      target.Font().SetHeight(Int(where, v));
    } else if (is("Font.Size")) {
      target.Font().SetSize(Int(where, v));
    } else if (is("Font.Color")) {
      target.Font().SetColor(Color(where, v));
    } else if (is("Font.Charset")) {
      if (v.Kind == TValue::Integer) {
        const std::int32_t charset = Int(where, v);
        // Checked before the cast, which would otherwise wrap 256 to 0.
        if (charset < 0 || charset > 255) Fail(where + ": " + v.Describe() + " is no charset");
        target.Font().SetCharset(std::uint8_t(charset));
      } else {
        target.Font().SetCharset(Named(where, v, kCharsets, "a charset"));
      }
    } else if (is("Font.Style")) {
      target.Font().SetStyle(SetOf(where, v, kFontStyles, "a font style"));
    } else if (is("OnClick")) {
      target.SetOnClick(Handler(where, v));
    } else if (form != nullptr && is("Position")) {
      form->SetPosition(Named(where, v, kPositions, "a position"));
    } else if (form != nullptr && is("OnCreate")) {
      // The handler is only stored here; reading the description does not run it.
      form->SetOnCreate(Handler(where, v));
    } else if (form != nullptr && is("OnDestroy")) {
      form->SetOnDestroy(Handler(where, v));
    } else if (form != nullptr && is("OldCreateOrder")) {
      // The value is checked and then dropped, so a malformed one still fails although the setting
      // has no effect.
      Named(where, v, kBooleans, "True or False");
    } else if (form != nullptr && (is("PixelsPerInch") || is("TextHeight"))) {
      // As above, these must be integers but change nothing.
      Int(where, v);
    } else if (windowed != nullptr && is("TabOrder")) {
      const std::int32_t order = Int(where, v);
      // Every windowed control accepts TabOrder, but only a button stores it.
      if (auto* button = dynamic_cast<TButton*>(&target)) button->SetTabOrder(order);
    } else {
      // Form-only and windowed-only names end up here too when the target is of another type, such
      // as Position on a button.
      Fail(objectName + " (" + target.ClassName() + ") has no property " + property);
    }
  }

  TForm& Form_;
  TFormBindings& Bindings_;
  // A view, not a copy: the source name must outlive the reader. It serves only for messages.
  std::string_view Source_;
  std::int32_t Line_ = 0;
  // Together with Open_ this gives the reader's state: not seen means before the form, seen with
  // open objects means inside it, and seen with none open means after its 'end'.
  bool RootSeen_ = false;
  // The last element is the innermost open object, which receives properties and new children.
  std::vector<TOpenObject> Open_;
};

void ReadForm(TForm& form, std::string_view text, TFormBindings& bindings,
              std::string_view sourceName) {
  TFormReader(form, bindings, sourceName).Read(text);
}

void ReadFormResource(TForm& form, std::string_view resourceName, TFormBindings& bindings) {
  const std::span<const std::byte> data = FindResource(TResourceType::FormData, resourceName);
  // A resource that exists but holds no bytes is reported as not found as well.
  if (data.empty()) {
    throw EResNotFound("Resource " + std::string(resourceName) + " not found");
  }
  // The bytes are read in place as text, with the length taken from the resource, so no
  // terminating zero is needed. The resource name becomes the source name in error messages.
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  ReadForm(form, text, bindings, resourceName);
}
