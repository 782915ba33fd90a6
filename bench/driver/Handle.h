/*
 * Two move-only owners, one for a kernel handle and one for a registry key, each closing what it
 * holds when destroyed; a move hands the resource over and leaves the source empty.
 */
#pragma once
#include <windows.h>

#include <utility>

namespace bench {

// Owns one kernel handle; move-only.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  // INVALID_HANDLE_VALUE is stored as null, so the failure value of CreateFileW and the null of
  // OpenProcess both read as empty to operator bool and Reset.
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      // The self-move check above keeps Reset from closing the handle about to be taken back.
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_) CloseHandle(std::exchange(handle_, nullptr));
  }

 private:
  HANDLE handle_ = nullptr;
};

// Owns one open registry key; move-only.
class UniqueKey {
 public:
  UniqueKey() = default;
  UniqueKey(UniqueKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  UniqueKey& operator=(UniqueKey&&) = delete;
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() {
    if (key_) RegCloseKey(key_);
  }

  // Writes straight into the owned slot, so a key opened through this pointer is closed by the
  // destructor.
  HKEY* Receive() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace bench
