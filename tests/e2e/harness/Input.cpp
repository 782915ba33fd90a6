#include "harness/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "harness/Wait.h"

namespace e2e {
namespace {

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// A button going down or up at a point of the screen: the click carries its
// own place, so a pointer set back by a late motion event cannot move it.
// Wine maps an absolute x to x * width / 65536, rounded down; rounding up here
// gives back the very pixel.
INPUT Button(DWORD flags, POINT at) {
  const auto normalize = [](LONG v, int extent) {
    return static_cast<LONG>((static_cast<LONGLONG>(v) * 65536 + extent - 1) / extent);
  };
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = normalize(at.x, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = normalize(at.y, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

bool Send(std::vector<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent == inputs.size()) return true;
  ADD_FAILURE() << "SendInput sent " << sent << " of " << inputs.size() << " inputs, error " << GetLastError();
  return false;
}

// Each pointer move makes the X server send the window under the pointer a
// crossing (Wine grabs the pointer to warp it) and then the state of X's own
// keyboard. The window's thread handles them only when it next pumps its
// messages: late, on a loaded machine. Handled late, the crossing moves
// Wine's pointer back to where that move put it, and the keyboard state
// lets go of a modifier that SendInput holds down, which X never saw
// pressed; a key sent meanwhile then arrives without it (Alt+F4 as F4).
//
// So input waits until the window's thread has caught up: the state is
// right on three looks in a row, each after a round trip through that
// thread, so that it has gone back to its wait, where Wine reads what the X
// server sent it, between two of them. fix puts a wrong state right again.
bool Settled(HWND window, const std::function<bool()>& fix) {
  int rightLooks = 0;
  return WaitUntil([&] {
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kStateTimeoutMs, &result) != 0;
    rightLooks = answered && fix() ? rightLooks + 1 : 0;
    return rightLooks == 3;
  });
}

bool PointerAt(POINT to) {
  POINT at{};
  return GetCursorPos(&at) && at.x == to.x && at.y == to.y;
}

// Moves the pointer until it stays there. A move that the window's late
// crossing undid is made again; Wine warps the X pointer only when its own
// position changes, which it then has.
bool MovePointer(POINT to, HWND window) {
  SetCursorPos(to.x, to.y);
  const bool moved = Settled(window, [&] {
    if (PointerAt(to)) return true;
    SetCursorPos(to.x, to.y);
    return false;
  });
  if (!moved) ADD_FAILURE() << "the pointer did not move to " << to.x << "," << to.y;
  return moved;
}

bool AllDown(std::initializer_list<WORD> keys) {
  return std::ranges::all_of(keys, [](WORD key) { return GetAsyncKeyState(key) < 0; });
}

}  // namespace

bool BringToFront(HWND window) {
  const bool front = Settled(window, [&] {
    if (GetForegroundWindow() == window) return true;
    SetForegroundWindow(window);
    return false;
  });
  if (!front) ADD_FAILURE() << "the window did not become the foreground window";
  return front;
}

bool PressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers) {
  if (!BringToFront(window)) return false;
  // Modifiers first, held until nothing late lets go of them; whatever let
  // go of one has sent the window nothing but modifiers, so pressing it
  // again is what a user who holds it would have done.
  std::vector<INPUT> down;
  for (const WORD modifier : modifiers) down.push_back(Key(modifier, false));
  if (!down.empty() && !Send(down)) return false;
  const bool held = Settled(window, [&] {
    if (GetForegroundWindow() != window) return false;
    return std::ranges::all_of(modifiers, [](WORD modifier) {
      if (GetAsyncKeyState(modifier) < 0) return true;
      Send({Key(modifier, false)});
      return false;
    });
  });
  const bool pressed = held && Send({Key(key, false)});
  // Nothing presses a modifier again by itself: held now, it was held when
  // the key went down.
  const bool chord = pressed && AllDown(modifiers);
  std::vector<INPUT> up;
  if (pressed) up.push_back(Key(key, true));
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) up.push_back(Key(*it, true));
  if (!up.empty()) Send(up);
  if (!held) ADD_FAILURE() << "the modifiers were not held down on the foreground window";
  if (pressed && !chord) ADD_FAILURE() << "a modifier was let go before the key went down: the key arrived without it";
  return chord;
}

bool Click(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!MovePointer(middle, GetAncestor(control, GA_ROOT))) return false;
  return Send({Button(MOUSEEVENTF_LEFTDOWN, middle), Button(MOUSEEVENTF_LEFTUP, middle)});
}

}  // namespace e2e
