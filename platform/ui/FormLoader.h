#pragma once
/// @file
/// The form loader: builds a form from its stored description.
///
/// A description is text, one statement a line; leading blanks are free and lines starting
/// with "//" are comments:
///
///   object Form1: TForm1            the form itself; its class must be the form's class
///     Caption = 'Demo - it''s here'   property = value
///     Anchors = [akLeft, akTop]
///     OnCreate = FormCreate          an event bound to a handler the form publishes
///     object Button1: TButton        a component created by class name, owned by the form
///       Left = 8                     and placed on the enclosing windowed control
///     end
///   end
///
/// Values: integers (-11, $FF), identifiers (True, clBtnFace, poDesktopCenter), sets of
/// identifiers in brackets, and texts: quoted parts ('' stands for one quote) and character
/// codes (#13) written next to each other ('Line 1'#13'Line 2').
///
/// Properties understood: Left, Top, Width, Height, ClientWidth, ClientHeight, Caption, Color,
/// Visible, Anchors, Font.Name, Font.Height, Font.Size, Font.Color, Font.Charset, Font.Style and
/// OnClick for every control; Position, OnCreate and OnDestroy for the form; TabOrder for
/// windowed controls. OldCreateOrder, PixelsPerInch and TextHeight are accepted for the form
/// and have no effect: the creation handler always runs after the form is complete, and
/// positions are pixels. Anything else is an error naming the object, the property and the
/// line: nothing is skipped silently.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

/// A description that cannot be read: the message names the description, the line and what
/// is wrong.
class EReadError : public Exception {
  using Exception::Exception;
};

/// What a form class publishes to its description: handlers by name for the On... events, and
/// fields that receive the components created from it.
class TFormBindings {
 public:
  /// The handler that an On... event of the description names `name`.
  void AddMethod(std::string name, TNotifyEvent handler);
  /// After reading, `field` points at the component named `name`; the component must be a T.
  template <class T>
  void AddField(std::string name, T*& field) {
    AddFieldBinder(std::move(name), [&field](TComponent* component) {
      T* typed = dynamic_cast<T*>(component);
      if (typed != nullptr) field = typed;
      return typed != nullptr;
    });
  }

  /// nullptr when there is no handler of that name.
  const TNotifyEvent* FindMethod(std::string_view name) const;

 private:
  friend class TFormReader;
  struct TField {
    std::string Name;
    std::function<bool(TComponent*)> Bind;
    bool Bound = false;
  };
  void AddFieldBinder(std::string name, std::function<bool(TComponent*)> bind);
  std::vector<std::pair<std::string, TNotifyEvent>> Methods_;
  std::vector<TField> Fields_;
};

/// Creates a control of a registered class, owned by `Owner`.
using TControlFactory = std::function<std::unique_ptr<TControl>(TComponent* Owner)>;
/// Makes a class known to the loader by its name; TLabel and TButton are known from the start.
/// A later registration of the same name replaces the earlier one.
void RegisterControlClass(const std::string& className, TControlFactory factory);

/// Reads `text` into `form`: sets the form's properties, creates its components and binds
/// events and fields. `sourceName` names the description in error messages. Raises EReadError.
void ReadForm(TForm& form, std::string_view text, TFormBindings& bindings,
              std::string_view sourceName);

/// Reads the FormData resource `resourceName` into `form`. Raises EResNotFound
/// "Resource NAME not found" when there is no such resource, EReadError when it is wrong.
void ReadFormResource(TForm& form, std::string_view resourceName, TFormBindings& bindings);
