#pragma once
// The root object, components that own components, and the string list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The root class: a virtual destructor and the name of the instance's class.
class TObject {
 public:
  virtual ~TObject() = default;
  // The unqualified name of the dynamic class ("TBSpline", or a derived class's own name).
  virtual std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component can own other components; the owner destroys what it owns when it is destroyed
// itself. Ownership is explicit: InsertComponent hands a component over, RemoveComponent hands
// it back, FreeComponent destroys it at once.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Creates a T with `owner` as its owner and hands it to the owner; returns the new object.
  // Without an owner nobody would free the object: use std::make_unique<T>(nullptr, ...) then.
  template <class T, class... Args>
  static T* Create(TComponent* owner, Args&&... args) {
    if (owner == nullptr) ThrowNoOwner();
    auto object = std::make_unique<T>(owner, std::forward<Args>(args)...);
    T* raw = object.get();
    owner->InsertComponent(std::move(object));
    return raw;
  }

  TComponent* Owner() const { return Owner_; }
  const std::string& Name() const { return Name_; }
  void SetName(std::string name) { Name_ = std::move(name); }
  std::intptr_t Tag() const { return Tag_; }
  void SetTag(std::intptr_t tag) { Tag_ = tag; }

  void InsertComponent(std::unique_ptr<TComponent> component);
  std::unique_ptr<TComponent> RemoveComponent(TComponent* component);
  // Destroys an owned component now; a component that is not owned here is left alone.
  void FreeComponent(TComponent* component);
  std::int32_t ComponentCount() const { return std::int32_t(Components_.size()); }
  TComponent* Components(std::int32_t index) const;
  TComponent* FindComponent(std::string_view name) const;

 private:
  [[noreturn]] static void ThrowNoOwner();
  TComponent* Owner_ = nullptr;
  std::string Name_;
  std::intptr_t Tag_ = 0;
  std::vector<std::unique_ptr<TComponent>> Components_;
};

// An ordered list of strings. Assigning Text splits it into lines at CR, LF or CR LF; a text
// that ends with a line break gives no empty last line, and an empty text gives no lines.
class TStringList : public TObject {
 public:
  std::int32_t Count() const { return std::int32_t(Strings_.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
  const std::string& Strings(std::int32_t index) const;
  void Add(std::string s) { Strings_.push_back(std::move(s)); }
  void Clear() { Strings_.clear(); }
  void SetText(std::string_view text);
  // The lines joined, each followed by LF.
  std::string Text() const;

 private:
  std::vector<std::string> Strings_;
};
