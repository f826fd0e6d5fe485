#pragma once
// Storage for a process-wide object that is never destroyed, so that objects destroyed during
// program exit (a static canvas, a window) can still reach it. What it holds stays reachable,
// so leak checkers do not report it.

#include <new>
#include <utility>

template <class T>
class TNeverDestroyed {
 public:
  template <class... TArgs>
  explicit TNeverDestroyed(TArgs&&... args) {
    new (Storage_) T(std::forward<TArgs>(args)...);
  }
  TNeverDestroyed(const TNeverDestroyed&) = delete;
  TNeverDestroyed& operator=(const TNeverDestroyed&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(Storage_)); }

 private:
  alignas(T) unsigned char Storage_[sizeof(T)];
};
