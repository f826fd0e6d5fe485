#include "platform/base/Classes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/base/SysUtils.h"

namespace {

// Drops the namespaces of a demangled name ("plume::(anonymous namespace)::TProbe" ->
// "TProbe"); template arguments, if any, are kept as they are.
std::string UnqualifiedName(const std::string& name) {
  const std::size_t templateStart = name.find('<');
  const std::string_view head = std::string_view(name).substr(0, templateStart);
  const std::size_t scope = head.rfind("::");
  if (scope == std::string_view::npos) return name;
  return name.substr(scope + 2);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status != 0 || !demangled) return UnqualifiedName(mangled);
  return UnqualifiedName(demangled.get());
}

void TComponent::ThrowNoOwner() {
  throw EInvalidOperation("TComponent::Create needs an owner to hand the new component to");
}

TComponent::TComponent(TComponent* AOwner) : Owner_(AOwner) {}

TComponent::~TComponent() {
  // Newest first. Each component leaves the list before it is destroyed, so its destructor may
  // still look at, find or free its siblings without meeting itself or freed memory.
  while (!Components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(Components_.back());
    Components_.pop_back();
    last.reset();
  }
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (!component) return;
  component->Owner_ = this;
  Components_.push_back(std::move(component));
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component) {
  for (auto it = Components_.begin(); it != Components_.end(); ++it) {
    if (it->get() == component) {
      std::unique_ptr<TComponent> result = std::move(*it);
      Components_.erase(it);
      result->Owner_ = nullptr;
      return result;
    }
  }
  return nullptr;
}

void TComponent::FreeComponent(TComponent* component) {
  // Taken out of the list first, so the list holds no dangling entry while it is destroyed.
  std::unique_ptr<TComponent> owned = RemoveComponent(component);
  owned.reset();
}

TComponent* TComponent::Components(std::int32_t index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError(Format("List index out of bounds (%d)", int(index)));
  }
  return Components_[std::size_t(index)].get();
}

// Component names are matched without regard to ASCII case, as names of a form are.
TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : Components_) {
    if (SameTextAscii(component->Name(), name)) return component.get();
  }
  return nullptr;
}

const std::string& TStringList::Strings(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EListError(Format("List index out of bounds (%d)", int(index)));
  }
  return Strings_[std::size_t(index)];
}

void TStringList::SetText(std::string_view text) {
  Strings_.clear();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      Strings_.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) Strings_.emplace_back(text.substr(start));
}

std::string TStringList::Text() const {
  std::string result;
  for (const std::string& s : Strings_) {
    result += s;
    result.push_back('\n');
  }
  return result;
}
