#pragma once
/// @file
/// The application object: creates the forms, runs the message loop of the installed window
/// backend, and shows what went wrong when an event handler raises an exception.
///
/// The program start reads
///     Application->Initialize();
///     Application->CreateForm(Form1);
///     Application->Run();
/// The first form created is the main form; closing it ends Run, which then runs OnDestroy of
/// every form and frees them.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"

/// A handler of exceptions that event handlers raise: the object whose event it was and the
/// exception.
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

/// The application object (the one instance is Application): see the file's description.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;  ///< destroys the forms that are left (with their OnDestroy)

  /// Prepares a new run: clears an earlier Terminate.
  void Initialize();

  /// Creates a form of class T owned by the application, stores it in `reference` and runs its
  /// OnCreate once it is completely constructed (T's constructor reads its stored
  /// description). The first form created becomes the main form. An exception from OnCreate
  /// propagates to the caller; the form stays registered and is destroyed with the others.
  template <class T>
  void CreateForm(T*& reference) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    auto form = std::make_unique<T>(this);
    reference = form.get();
    FormCreated(std::move(form));
  }

  /// The main form (the first created), or nullptr; the number of forms.
  ///@{
  TForm* MainForm() const { return MainForm_; }
  std::int32_t FormCount() const { return std::int32_t(Forms_.size()); }
  ///@}

  /// Shows the main form and runs the message loop until Terminate (returns at once with a
  /// backend that has no events); then destroys every form. Does nothing without a main form.
  void Run();
  /// Ends the message loop; a Terminate before Run makes Run return at once.
  void Terminate();
  /// Whether Terminate has run since Initialize.
  bool Terminated() const { return Terminated_; }

  /// The window system asks to close `form`: closing the main form terminates the application,
  /// another form is hidden.
  void CloseForm(TForm& form);

  /// Runs OnDestroy of every form, newest first, then frees them. An exception raised by an
  /// OnDestroy is shown and does not stop the others.
  void DestroyForms();

  /// Runs an event handler on behalf of the window system: an exception it raises goes to
  /// HandleException. Returns false when one was raised.
  bool Execute(const std::function<void()>& action) noexcept;
  /// Called inside a catch block: gives the current exception to OnException when it is set,
  /// otherwise to ShowException. Never throws.
  void HandleException(TObject* Sender) noexcept;
  /// The default display of an unhandled exception: a message box with its message.
  void ShowException(const std::exception& E);

  /// The handler of exceptions from event handlers; none by default (ShowException shows them).
  ///@{
  const TExceptionEvent& OnException() const { return OnException_; }
  void SetOnException(TExceptionEvent handler) { OnException_ = std::move(handler); }
  ///@}

  /// The title of message boxes; the program's name unless set.
  ///@{
  const std::string& Title() const { return Title_; }
  void SetTitle(std::string title) { Title_ = std::move(title); }
  ///@}

 private:
  void FormCreated(std::unique_ptr<TForm> form);

  std::vector<TForm*> Forms_;  ///< owned as components, in creation order
  TForm* MainForm_ = nullptr;
  bool Terminated_ = false;
  TExceptionEvent OnException_;
  std::string Title_;
};

/// The program's one application object.
extern TApplication* const Application;

/// A modal message box with an OK button, shown by the installed window backend.
void ShowMessage(const std::string& Msg);
