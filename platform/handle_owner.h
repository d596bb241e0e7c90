// The one owner of a Windows handle: it releases the handle exactly once,
// when it goes or when it is given another.
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

template <class H, auto Release>
class HandleOwner {
 public:
  HandleOwner() = default;
  explicit HandleOwner(H h) : h_(normal(h)) {}
  ~HandleOwner() { reset(); }
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  HandleOwner(HandleOwner&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  HandleOwner& operator=(HandleOwner&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  void reset(H h = nullptr) {
    if (h_) Release(h_);
    h_ = normal(h);
  }
  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  // Kernel calls report failure either as null or as INVALID_HANDLE_VALUE;
  // both mean "no handle" here.
  static H normal(H h) {
    if constexpr (std::is_same_v<H, HANDLE>) {
      if (h == INVALID_HANDLE_VALUE) return nullptr;
    }
    return h;
  }

  H h_ = nullptr;
};

inline void closeKernelHandle(HANDLE h) { CloseHandle(h); }

// Processes, threads, pipes, files, snapshots, mutexes, timers.
using OwnedHandle = HandleOwner<HANDLE, closeKernelHandle>;
