// Faults on purpose, so that the tests can check that the Wine runner still
// sees faults (see expect-fault.sh). One mode per way a fault shows:
//   callback   an access violation in a window procedure that DestroyWindow
//              calls back; Wine's callback dispatcher swallows it and the
//              program says that it went on and ends with exit code 0
//   unhandled  an access violation outside any handler: the process crashes
//   raised     an exception of a code of its own that nothing handles
// Exit code 3 means the fault was not raised as planned.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Read at run time, so the compiler can neither see the null nor turn the
// store into a trap of another kind; the store itself is volatile too, so it
// stays between the flags' stores.
volatile int* volatile gNowhere = nullptr;

// Volatile, so that the stores keep their places around the fault.
volatile bool gFaultReached = false;
volatile bool gWentPastFault = false;

void Fault() { *gNowhere = 1; }

LRESULT CALLBACK FaultingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    gFaultReached = true;
    Fault();
    gWentPastFault = true;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int FaultInCallback() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FaultingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VelmorFaultCanary";
  if (!RegisterClassW(&windowClass)) return 3;
  const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"canary", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 3;
  DestroyWindow(window);
  if (!gFaultReached || gWentPastFault) return 3;
  std::puts("went on after the fault in the window procedure");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 2 ? argv[1] : "";
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (std::strcmp(mode, "callback") == 0) return FaultInCallback();
  if (std::strcmp(mode, "unhandled") == 0) {
    Fault();
    return 3;
  }
  if (std::strcmp(mode, "raised") == 0) {
    RaiseException(0xE0DEFACE, 0, 0, nullptr);
    return 3;
  }
  std::fputs("usage: FaultCanary callback|unhandled|raised\n", stderr);
  return 2;
}
