#pragma once
/// @file
/// Storage for a process-wide object that is never destroyed, so that objects destroyed during
/// program exit (a static canvas, a window) can still reach it. What it holds stays reachable,
/// so leak checkers do not report it.

#include <new>
#include <utility>

template <class T>
/// Holds one T, constructed in place, whose destructor never runs; see the file's description.
class TNeverDestroyed {
 public:
  template <class... TArgs>
  /// Constructs the T from args.
  explicit TNeverDestroyed(TArgs&&... args) {
    new (Storage_) T(std::forward<TArgs>(args)...);
  }
  /// Not copied.
  ///@{
  TNeverDestroyed(const TNeverDestroyed&) = delete;
  TNeverDestroyed& operator=(const TNeverDestroyed&) = delete;
  ///@}

  /// The object.
  T& Get() { return *std::launder(reinterpret_cast<T*>(Storage_)); }

 private:
  alignas(T) unsigned char Storage_[sizeof(T)];
};
