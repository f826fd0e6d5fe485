#include "platform/ui/Application.h"

#include <algorithm>
#include <cerrno>

#include "platform/base/SysUtils.h"
#include "platform/ui/WindowBackend.h"

namespace {

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return (name != nullptr && *name != '\0') ? std::string(name) : std::string("Application");
}

// A message for an exception whose type says nothing useful.
constexpr const char* kUnknownException = "An unknown error occurred";

// The pointer below is constant-initialised; the object is built before main runs.
TApplication TheApplication;

}  // namespace

TApplication* const Application = &TheApplication;

void ShowMessage(const std::string& Msg) {
  WindowBackend().ShowMessage(Msg);
}

TApplication::TApplication() : TComponent(nullptr), Title_(ProgramName()) {}

TApplication::~TApplication() {
  // Forms are components of the application and would be freed by TComponent anyway, but
  // their OnDestroy must run first, while everything they use still exists.
  DestroyForms();
}

void TApplication::Initialize() {
  Terminated_ = false;
}

void TApplication::FormCreated(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  InsertComponent(std::move(form));
  Forms_.push_back(raw);
  if (MainForm_ == nullptr) MainForm_ = raw;
  if (raw->OnCreate()) raw->OnCreate()(raw);
}

void TApplication::Run() {
  if (MainForm_ == nullptr) return;
  if (!Terminated_) {
    MainForm_->Show();
    WindowBackend().RunMessageLoop();
  }
  DestroyForms();
}

void TApplication::Terminate() {
  Terminated_ = true;
  WindowBackend().Terminate();
}

void TApplication::CloseForm(TForm& form) {
  if (&form == MainForm_) {
    Terminate();
    return;
  }
  form.SetVisible(false);
}

void TApplication::DestroyForms() {
  while (!Forms_.empty()) {
    TForm* form = Forms_.back();
    Forms_.pop_back();
    if (form->OnDestroy()) {
      Execute([form] { form->OnDestroy()(form); });
    }
    if (form == MainForm_) MainForm_ = nullptr;
    FreeComponent(form);
  }
  MainForm_ = nullptr;
}

bool TApplication::Execute(const std::function<void()>& action) noexcept {
  try {
    action();
    return true;
  } catch (...) {
    HandleException(this);
    return false;
  }
}

void TApplication::HandleException(TObject* Sender) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      if (OnException_) {
        OnException_(Sender, e);
      } else {
        ShowException(e);
      }
    } catch (...) {
      const Exception unknown(kUnknownException);
      if (OnException_) {
        OnException_(Sender, unknown);
      } else {
        ShowException(unknown);
      }
    }
  } catch (...) {
    // Showing the error failed as well (no current exception, or the handler threw); there
    // is nobody left to tell, and the event loop must go on.
  }
}

void TApplication::ShowException(const std::exception& E) {
  std::string text = Trim(E.what());
  if (text.empty()) text = kUnknownException;
  ShowMessage(text);
}
