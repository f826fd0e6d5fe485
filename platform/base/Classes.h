#pragma once
/// @file
/// The root object, components that own components, and the string list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The root class: a virtual destructor and the name of the instance's class.
class TObject {
 public:
  virtual ~TObject() = default;
  /// The unqualified name of the dynamic class ("TBSpline", or a derived class's own name).
  virtual std::string ClassName() const;
};

/// An event handler that gets the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// A component can own other components; the owner destroys what it owns when it is destroyed
/// itself. Ownership is explicit: InsertComponent hands a component over, RemoveComponent hands
/// it back, FreeComponent destroys it at once.
class TComponent : public TObject {
 public:
  /// A component owned by nobody yet; AOwner is the owner it will be inserted into (Create does
  /// both), or nullptr.
  explicit TComponent(TComponent* AOwner);
  /// Destroys the owned components, newest first.
  ~TComponent() override;
  /// Components are not copied.
  ///@{
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  ///@}

  /// Creates a T with `owner` as its owner and hands it to the owner; returns the new object.
  /// Without an owner nobody would free the object: use std::make_unique<T>(nullptr, ...) then.
  template <class T, class... Args>
  static T* Create(TComponent* owner, Args&&... args) {
    if (owner == nullptr) ThrowNoOwner();
    auto object = std::make_unique<T>(owner, std::forward<Args>(args)...);
    T* raw = object.get();
    owner->InsertComponent(std::move(object));
    return raw;
  }

  /// The component that owns this one, or nullptr.
  TComponent* Owner() const { return Owner_; }
  /// The component's name (used in messages, and by FindComponent); empty by default.
  ///@{
  const std::string& Name() const { return Name_; }
  void SetName(std::string name) { Name_ = std::move(name); }
  ///@}
  /// A number for the program's own use; 0 by default.
  ///@{
  std::intptr_t Tag() const { return Tag_; }
  void SetTag(std::intptr_t tag) { Tag_ = tag; }
  ///@}

  /// Takes ownership of component.
  void InsertComponent(std::unique_ptr<TComponent> component);
  /// Hands an owned component back to the caller; nullptr when it is not owned here.
  std::unique_ptr<TComponent> RemoveComponent(TComponent* component);
  /// Destroys an owned component now; a component that is not owned here is left alone.
  void FreeComponent(TComponent* component);
  /// The owned components, in the order they were inserted; Components raises EListError
  /// outside 0 .. ComponentCount() - 1.
  ///@{
  std::int32_t ComponentCount() const { return std::int32_t(Components_.size()); }
  TComponent* Components(std::int32_t index) const;
  ///@}
  /// The owned component of that name, or nullptr.
  TComponent* FindComponent(std::string_view name) const;

 private:
  [[noreturn]] static void ThrowNoOwner();
  TComponent* Owner_ = nullptr;
  std::string Name_;
  std::intptr_t Tag_ = 0;
  std::vector<std::unique_ptr<TComponent>> Components_;
};

/// An ordered list of strings. Assigning Text splits it into lines at CR, LF or CR LF; a text
/// that ends with a line break gives no empty last line, and an empty text gives no lines.
class TStringList : public TObject {
 public:
  /// The number of strings.
  std::int32_t Count() const { return std::int32_t(Strings_.size()); }
  /// Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
  const std::string& Strings(std::int32_t index) const;
  /// Appends s.
  void Add(std::string s) { Strings_.push_back(std::move(s)); }
  /// Removes every string.
  void Clear() { Strings_.clear(); }
  /// Replaces the list by the lines of text.
  void SetText(std::string_view text);
  /// The lines joined, each followed by LF.
  std::string Text() const;

 private:
  std::vector<std::string> Strings_;
};
