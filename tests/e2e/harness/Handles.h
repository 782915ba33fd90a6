/*
 * Unique holds one handle value of type H and passes it to Close when destroyed or reset, unless
 * it equals the sentinel from Invalid. UniqueHandle uses null as the sentinel for kernel handles.
 */
#pragma once
// Move-only owners for the kernel and registry handles the harness opens.
#include <windows.h>

#include <utility>

namespace e2e {

template <typename H, auto Close, auto Invalid>
class Unique {
 public:
  Unique() = default;
  explicit Unique(H h) : h_(h) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  Unique(Unique&& other) noexcept : h_(std::exchange(other.h_, Invalid())) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, Invalid());
    }
    return *this;
  }
  ~Unique() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != Invalid(); }
  void reset() {
    // h_ already holds the sentinel when Close runs, so a second reset closes nothing.
    if (h_ != Invalid()) Close(std::exchange(h_, Invalid()));
  }

 private:
  H h_ = Invalid();
};

inline HANDLE NullHandle() { return nullptr; }
inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }

using UniqueHandle = Unique<HANDLE, CloseKernelHandle, NullHandle>;

}  // namespace e2e
