#pragma once
// One move-only owner for every kind of Win32 handle the platform layer
// holds: the traits name the empty value and how the handle is released.
#include <windows.h>

#include <utility>

namespace velmor {

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Empty(); }
  Handle release() { return std::exchange(handle_, Traits::Empty()); }
  void reset(Handle handle = Traits::Empty()) {
    const Handle old = std::exchange(handle_, handle);
    if (old != Traits::Empty()) Traits::Release(old);
  }

 private:
  Handle handle_ = Traits::Empty();
};

// Fonts, brushes and the other GDI objects.
template <class H>
struct GdiObjectTraits {
  using Handle = H;
  static Handle Empty() { return nullptr; }
  static void Release(Handle object) { DeleteObject(object); }
};

// Never holds a predefined root key: those are not closed.
struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static void Release(Handle key) { RegCloseKey(key); }
};

// Processes, threads and the other kernel objects whose calls fail with null.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static void Release(Handle handle) { CloseHandle(handle); }
};

// CreateFileW (and CreateToolhelp32Snapshot) report failure with
// INVALID_HANDLE_VALUE, not null.
struct FileTraits : KernelHandleTraits {
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
};

using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniqueHKey = UniqueHandle<RegistryKeyTraits>;
using UniqueFile = UniqueHandle<FileTraits>;
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;

}  // namespace velmor
