#include "harness/Input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "harness/Scenario.h"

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

INPUT Button(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

bool Send(std::vector<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent == inputs.size()) return true;
  ADD_FAILURE() << "SendInput sent " << sent << " of " << inputs.size() << " inputs, error " << GetLastError();
  return false;
}

bool MovePointer(POINT to) {
  if (!SetCursorPos(to.x, to.y) || !WaitUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == to.x && at.y == to.y;
      })) {
    ADD_FAILURE() << "the pointer did not move to " << to.x << "," << to.y;
    return false;
  }
  return true;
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
  if (GetForegroundWindow() != window) SetForegroundWindow(window);
  if (!WaitUntil([&] { return GetForegroundWindow() == window; })) {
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
  if (!MovePointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2})) return false;
  return Send({Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)});
}

}  // namespace e2e
