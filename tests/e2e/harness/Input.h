#pragma once
// Real input, as a user gives it: key presses and pointer clicks through
// SendInput, into the same queue as the X server's. They reach whatever a
// user's would reach: keys the focus of the foreground window, clicks the
// window under the pointer, with Wine keeping the key state (Shift, Alt).
//
// A key is only sent once the window is the foreground window and its
// modifiers are held, so a key that went nowhere, or without its modifiers,
// can never pass for a key that was ignored. Keys go where the foreground
// window's focus is, wherever the pointer rests: a pointer move, which
// makes X send the window a crossing and its own keyboard state, is made
// only for a click.
#include <windows.h>

#include <initializer_list>

namespace e2e {

// Makes the window the foreground window, once its thread has handled what
// came before; fails the test when it cannot.
bool BringToFront(HWND window);

// Brings the window to the front, then presses and releases key while the
// modifiers (VK_SHIFT, VK_MENU, ...) are held down; fails the test when the
// key could not go with its modifiers.
bool PressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers = {});

// Moves the pointer to the middle of the control and clicks the left button.
bool Click(HWND control);

}  // namespace e2e
