#include "harness/Input.h"

#include <gtest/gtest.h>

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

// Moves the pointer until Wine reports it there. A move can be undone (a
// motion event of an earlier move that the launcher handles late) or refused
// (X grants Wine's warp only without another grab), and Wine warps the X
// pointer only when its own idea of the position changes: so each look that
// finds the pointer elsewhere first sets it where it was found, then moves it.
bool MovePointer(POINT to) {
  SetCursorPos(to.x, to.y);
  const bool moved = WaitUntil([&] {
    POINT at{};
    if (!GetCursorPos(&at)) return false;
    if (at.x == to.x && at.y == to.y) return true;
    SetCursorPos(at.x, at.y);
    SetCursorPos(to.x, to.y);
    return false;
  });
  if (!moved) ADD_FAILURE() << "the pointer did not move to " << to.x << "," << to.y;
  return moved;
}

// A client point near the bottom right corner that no control covers.
bool RestPointerOn(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  POINT spot{client.right - 3, client.bottom - 3};
  if (ChildWindowFromPointEx(window, spot, CWP_SKIPINVISIBLE) != window) {
    ADD_FAILURE() << "a control covers the resting spot of the pointer";
    return false;
  }
  ClientToScreen(window, &spot);
  return MovePointer(spot);
}

}  // namespace

bool BringToFront(HWND window) {
  if (!RestPointerOn(window)) return false;
  const bool front = WaitUntil([&] {
    if (GetForegroundWindow() == window) return true;
    SetForegroundWindow(window);
    return false;
  });
  if (!front) {
    ADD_FAILURE() << "the window did not become the foreground window";
    return false;
  }
  return true;
}

bool PressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers) {
  if (!BringToFront(window)) return false;
  std::vector<INPUT> inputs;
  for (const WORD modifier : modifiers) inputs.push_back(Key(modifier, false));
  inputs.push_back(Key(key, false));
  inputs.push_back(Key(key, true));
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) inputs.push_back(Key(*it, true));
  return Send(inputs);
}

bool Click(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (!MovePointer(middle)) return false;
  return Send({Button(MOUSEEVENTF_LEFTDOWN, middle), Button(MOUSEEVENTF_LEFTUP, middle)});
}

}  // namespace e2e
