#pragma once
// The messages of some kinds that this thread's windows are sent while an
// object of this type lives, seen by a WH_CALLWNDPROC hook: which window got
// which message, before the window procedure runs. What Wine keeps no state
// of, or repaints anyway, shows here as Windows decides it: in the messages.
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace velmor::test {

class SentMessages {
 public:
  struct Sent {
    HWND window;
    UINT message;
    WPARAM wParam;
  };

  explicit SentMessages(std::initializer_list<UINT> kinds)
      : kinds_(kinds), hook_(SetWindowsHookExW(WH_CALLWNDPROC, &SentMessages::Hook, nullptr, GetCurrentThreadId())) {
    current_ = this;
  }
  ~SentMessages() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  SentMessages(const SentMessages&) = delete;
  SentMessages& operator=(const SentMessages&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  const std::vector<Sent>& All() const { return sent_; }
  void Clear() { sent_.clear(); }
  bool Received(HWND window, UINT message) const {
    return std::ranges::any_of(sent_, [&](const Sent& s) { return s.window == window && s.message == message; });
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && current_) {
      const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
      if (std::ranges::find(current_->kinds_, message.message) != current_->kinds_.end())
        current_->sent_.push_back({message.hwnd, message.message, message.wParam});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline SentMessages* current_ = nullptr;
  std::vector<UINT> kinds_;
  std::vector<Sent> sent_;
  HHOOK hook_;
};

}  // namespace velmor::test
