// The launcher's own program block (wWinMain, linked in from src/app) run
// again and again, each time with the n-th call to one Windows function
// failing as the system fails it, for every n until a run makes fewer calls;
// once for each registry outcome: a runtime found, none found, a value of the
// wrong type. A run goes from start-up to the visible window, clicks Start
// where it is enabled and lets the wait run until the started program has
// ended, then clicks Exit.
//
// The calls are caught in this program's import table, through which the
// launcher's code calls Windows; GetProcAddress hands out catching stand-ins
// for the functions the launcher looks up at run time. Ending the process,
// TerminateProcess on itself, is recorded instead of done, and the program
// block then ends through the quit request that Exit posted.
//
// Every run must end in a way the launcher's error handling allows:
//  - start-up failure: exit code 1 after one "Application Error" box with a
//    message, the window never shown;
//  - failure report: the exception dialog (the application title and a
//    message), then the window with its fixed texts and no maximize box, and
//    exit code 0;
//  - nothing to see: the window exactly as the run without failure shows it,
//    Start starting and waiting as there, exit code 0. Only where a launch
//    fails silently by design may Start do nothing (a file check or the start
//    refused) or the wait end early (the wait refused); only where ending the
//    process is refused may the launcher end through its quit request.
// It must never fault (the seh watch of the runner), reach std::terminate or
// outlast its time, and must leave no block, handle, key, GDI object or
// window behind.
//
// The run needs Velmor.jar beside the program and a javaw.exe under the
// registered home, so the program copies itself into a folder of the prefix's
// own and runs the sweep from there; the copy named javaw.exe only waits a
// moment and ends.
//
// A plain program, not GoogleTest (which the launcher's compilers cannot
// build): it prints one line per function and outcome and ends with the
// number of failures.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "FailingAllocator.h"
#include "ImportTable.h"
#include "SweepSupport.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/ExecutablePath.h"
#include "platform/WideText.h"

namespace {

namespace alloc = velmor::test::alloc;
namespace sweep = velmor::test::sweep;

// ---------------------------------------------------------------------------
// The swept functions and how each fails.

enum Fn {
  kRegisterClassExW,
  kCreateWindowExW,
  kLoadIconW,
  kLoadCursorW,
  kGetDC,
  kDrawTextW,
  kSetWindowTextW,
  kSystemParametersInfoW,
  kCreateFontW,
  kCreateSolidBrush,
  kRegOpenKeyExW,
  kRegQueryValueExW,
  kGetModuleHandleW,
  kGetProcAddress,
  kIsWow64Process,
  kSetDefaultDllDirectories,
  kGetModuleFileNameW,
  kFindResourceW,
  kLoadResource,
  kGetFileAttributesW,
  kFindFirstFileW,
  kCreateFileW,
  kGetFileInformationByHandle,
  kCreateProcessW,
  kWaitForSingleObject,
  kOpenProcess,
  kTerminateProcess,
  kSwept,
  // Not failed, only followed: what the launcher releases.
  kDeleteObject = kSwept,
  kReleaseDC,
  kRegCloseKey,
  kFindClose,
  kCloseHandle,
  kFnCount
};

struct Swept {
  const char* dll;
  const char* name;
  DWORD error;  // the last error a failure leaves (registry calls return it)
  void* replacement;
  void* original;
  unsigned calls;  // in the armed stretch
};

Swept gFns[kFnCount];

bool gArmed = false;
int gPaused = 0;
int gFailing = -1;
unsigned gFailAt = 0;
bool gFailed = false;

bool Fails(Fn f) {
  if (!gArmed || gPaused) return false;
  Swept& s = gFns[f];
  ++s.calls;
  if (f != gFailing || s.calls != gFailAt) return false;
  gFailed = true;
  SetLastError(s.error);
  return true;
}

struct Paused {
  Paused() { ++gPaused; }
  ~Paused() { --gPaused; }
  Paused(const Paused&) = delete;
  Paused& operator=(const Paused&) = delete;
};

template <class F>
F Real(Fn f) {
  return reinterpret_cast<F>(gFns[f].original);
}
#define REAL(name) Real<decltype(&::name)>(k##name)

// ---------------------------------------------------------------------------
// What a run holds: every handle the launcher was given while armed, until it
// releases it.

enum class Kind { Gdi, DC, Key, Kernel, Find, Window };
const char* const kKindNames[] = {"GDI object", "device context", "registry key", "kernel handle", "find handle",
                                  "window"};
struct Held {
  Kind kind;
  const void* handle;
};
Held gHeld[256];
int gHeldCount = 0;
bool gHeldOverflow = false;

void Hold(Kind kind, const void* handle) {
  if (!gArmed || !handle) return;
  if (gHeldCount == 256) {
    gHeldOverflow = true;
    return;
  }
  gHeld[gHeldCount++] = {kind, handle};
}

void Let(Kind kind, const void* handle) {
  for (int i = gHeldCount; i-- > 0;) {
    if (gHeld[i].kind == kind && gHeld[i].handle == handle) {
      gHeld[i] = gHeld[--gHeldCount];
      return;
    }
  }
}

// The launch as the calls show it.
HANDLE gChild = nullptr;      // the started process, until its handle is closed
bool gChildEnded = false;     // it had ended when the launcher closed its handle
int gStarted = 0;
HANDLE gSelfOpened = nullptr; // the launcher's handle to itself
HANDLE gSelf = nullptr;       // that handle, once the process has "ended" with it
bool gTerminated = false;     // TerminateProcess on itself succeeded
UINT gExitCode = 0;

// ---------------------------------------------------------------------------
// The stand-ins. Each fails at its point, else calls the system and notes
// what the launcher now holds.

ATOM WINAPI SweptRegisterClassExW(const WNDCLASSEXW* wc) {
  if (Fails(kRegisterClassExW)) return 0;
  return REAL(RegisterClassExW)(wc);
}

HWND WINAPI SweptCreateWindowExW(DWORD exStyle, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                                 HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (Fails(kCreateWindowExW)) return nullptr;
  const HWND window = REAL(CreateWindowExW)(exStyle, cls, name, style, x, y, w, h, parent, menu, instance, param);
  Hold(Kind::Window, window);
  return window;
}

HICON WINAPI SweptLoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (Fails(kLoadIconW)) return nullptr;
  return REAL(LoadIconW)(instance, name);
}

HCURSOR WINAPI SweptLoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (Fails(kLoadCursorW)) return nullptr;
  return REAL(LoadCursorW)(instance, name);
}

HDC WINAPI SweptGetDC(HWND window) {
  if (Fails(kGetDC)) return nullptr;
  const HDC dc = REAL(GetDC)(window);
  Hold(Kind::DC, dc);
  return dc;
}

int WINAPI SweptReleaseDC(HWND window, HDC dc) {
  Let(Kind::DC, dc);
  return REAL(ReleaseDC)(window, dc);
}

int WINAPI SweptDrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  if (Fails(kDrawTextW)) return 0;
  return REAL(DrawTextW)(dc, text, length, rect, format);
}

BOOL WINAPI SweptSetWindowTextW(HWND window, LPCWSTR text) {
  if (Fails(kSetWindowTextW)) return FALSE;
  return REAL(SetWindowTextW)(window, text);
}

BOOL WINAPI SweptSystemParametersInfoW(UINT action, UINT param, PVOID data, UINT flags) {
  if (Fails(kSystemParametersInfoW)) return FALSE;
  return REAL(SystemParametersInfoW)(action, param, data, flags);
}

HFONT WINAPI SweptCreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                              DWORD underline, DWORD strikeOut, DWORD charset, DWORD precision, DWORD clip,
                              DWORD quality, DWORD pitch, LPCWSTR face) {
  if (Fails(kCreateFontW)) return nullptr;
  const HFONT font = REAL(CreateFontW)(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                       charset, precision, clip, quality, pitch, face);
  Hold(Kind::Gdi, font);
  return font;
}

HBRUSH WINAPI SweptCreateSolidBrush(COLORREF color) {
  if (Fails(kCreateSolidBrush)) return nullptr;
  const HBRUSH brush = REAL(CreateSolidBrush)(color);
  Hold(Kind::Gdi, brush);
  return brush;
}

BOOL WINAPI SweptDeleteObject(HGDIOBJ object) {
  Let(Kind::Gdi, object);
  return REAL(DeleteObject)(object);
}

LSTATUS WINAPI SweptRegOpenKeyExW(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY key) {
  if (Fails(kRegOpenKeyExW)) return static_cast<LSTATUS>(gFns[kRegOpenKeyExW].error);
  const LSTATUS status = REAL(RegOpenKeyExW)(parent, path, options, access, key);
  if (status == ERROR_SUCCESS) Hold(Kind::Key, *key);
  return status;
}

LSTATUS WINAPI SweptRegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                     LPDWORD size) {
  if (Fails(kRegQueryValueExW)) return static_cast<LSTATUS>(gFns[kRegQueryValueExW].error);
  return REAL(RegQueryValueExW)(key, name, reserved, type, data, size);
}

LSTATUS WINAPI SweptRegCloseKey(HKEY key) {
  Let(Kind::Key, key);
  return REAL(RegCloseKey)(key);
}

// Only the look-up of a named module can fail; the program's own handle
// (a null name) is always there.
HMODULE WINAPI SweptGetModuleHandleW(LPCWSTR name) {
  if (name && Fails(kGetModuleHandleW)) return nullptr;
  return REAL(GetModuleHandleW)(name);
}

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

BOOL WINAPI SweptIsWow64Process(HANDLE process, PBOOL flag) {
  if (Fails(kIsWow64Process)) return FALSE;
  return reinterpret_cast<IsWow64ProcessFn>(gFns[kIsWow64Process].original)(process, flag);
}

BOOL WINAPI SweptSetDefaultDllDirectories(DWORD flags) {
  if (Fails(kSetDefaultDllDirectories)) return FALSE;
  return reinterpret_cast<SetDefaultDllDirectoriesFn>(gFns[kSetDefaultDllDirectories].original)(flags);
}

FARPROC WINAPI SweptGetProcAddress(HMODULE module, LPCSTR name) {
  if (Fails(kGetProcAddress)) return nullptr;
  const FARPROC proc = REAL(GetProcAddress)(module, name);
  if (!proc || !gArmed || IS_INTRESOURCE(name)) return proc;
  // The functions the launcher looks up are handed out through their stand-ins.
  for (const Fn f : {kIsWow64Process, kSetDefaultDllDirectories}) {
    if (std::strcmp(name, gFns[f].name) == 0 && reinterpret_cast<void*>(proc) == gFns[f].original)
      return reinterpret_cast<FARPROC>(gFns[f].replacement);
  }
  return proc;
}

DWORD WINAPI SweptGetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (Fails(kGetModuleFileNameW)) return 0;
  return REAL(GetModuleFileNameW)(module, buffer, size);
}

HRSRC WINAPI SweptFindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (Fails(kFindResourceW)) return nullptr;
  return REAL(FindResourceW)(module, name, type);
}

HGLOBAL WINAPI SweptLoadResource(HMODULE module, HRSRC info) {
  if (Fails(kLoadResource)) return nullptr;
  return REAL(LoadResource)(module, info);
}

DWORD WINAPI SweptGetFileAttributesW(LPCWSTR path) {
  if (Fails(kGetFileAttributesW)) return INVALID_FILE_ATTRIBUTES;
  return REAL(GetFileAttributesW)(path);
}

HANDLE WINAPI SweptFindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data) {
  if (Fails(kFindFirstFileW)) return INVALID_HANDLE_VALUE;
  const HANDLE find = REAL(FindFirstFileW)(path, data);
  if (find != INVALID_HANDLE_VALUE) Hold(Kind::Find, find);
  return find;
}

BOOL WINAPI SweptFindClose(HANDLE find) {
  Let(Kind::Find, find);
  return REAL(FindClose)(find);
}

HANDLE WINAPI SweptCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE tmpl) {
  if (Fails(kCreateFileW)) return INVALID_HANDLE_VALUE;
  const HANDLE file = REAL(CreateFileW)(path, access, share, security, disposition, flags, tmpl);
  if (file != INVALID_HANDLE_VALUE) Hold(Kind::Kernel, file);
  return file;
}

BOOL WINAPI SweptGetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  if (Fails(kGetFileInformationByHandle)) return FALSE;
  return REAL(GetFileInformationByHandle)(file, info);
}

BOOL WINAPI SweptCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                                LPSECURITY_ATTRIBUTES threadSecurity, BOOL inherit, DWORD flags, LPVOID environment,
                                LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
  if (Fails(kCreateProcessW)) return FALSE;
  const BOOL ok = REAL(CreateProcessW)(application, commandLine, processSecurity, threadSecurity, inherit, flags,
                                      environment, directory, startup, info);
  if (ok && gArmed) {
    Hold(Kind::Kernel, info->hProcess);
    Hold(Kind::Kernel, info->hThread);
    gChild = info->hProcess;
    ++gStarted;
  }
  return ok;
}

DWORD WINAPI SweptWaitForSingleObject(HANDLE object, DWORD milliseconds) {
  if (Fails(kWaitForSingleObject)) return WAIT_FAILED;
  return REAL(WaitForSingleObject)(object, milliseconds);
}

HANDLE WINAPI SweptOpenProcess(DWORD access, BOOL inherit, DWORD id) {
  if (Fails(kOpenProcess)) return nullptr;
  const HANDLE process = REAL(OpenProcess)(access, inherit, id);
  Hold(Kind::Kernel, process);
  // Opened for PROCESS_TERMINATE alone, the handle cannot tell whose it is.
  if (process && gArmed && id == GetCurrentProcessId()) gSelfOpened = process;
  return process;
}

// Ending this process is recorded, not done: the handle goes with the
// process, so it counts as released (and is closed after the run if the
// launcher does not close it itself).
BOOL WINAPI SweptTerminateProcess(HANDLE process, UINT code) {
  if (Fails(kTerminateProcess)) return FALSE;
  if (gArmed && process && process == gSelfOpened) {
    gTerminated = true;
    gExitCode = code;
    gSelf = process;
    Let(Kind::Kernel, process);
    return TRUE;
  }
  return REAL(TerminateProcess)(process, code);
}

BOOL WINAPI SweptCloseHandle(HANDLE handle) {
  Let(Kind::Kernel, handle);
  if (handle == gSelf) gSelf = nullptr;
  if (handle == gChild) {
    gChildEnded = REAL(WaitForSingleObject)(handle, 0) == WAIT_OBJECT_0;
    gChild = nullptr;
  }
  return REAL(CloseHandle)(handle);
}

void Define(Fn f, const char* dll, const char* name, DWORD error, void* replacement) {
  gFns[f] = {dll, name, error, replacement, nullptr, 0};
}

// Replaces the import entries; false when one is missing.
bool Install() {
  Define(kRegisterClassExW, "user32.dll", "RegisterClassExW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptRegisterClassExW));
  Define(kCreateWindowExW, "user32.dll", "CreateWindowExW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptCreateWindowExW));
  Define(kLoadIconW, "user32.dll", "LoadIconW", ERROR_NOT_ENOUGH_MEMORY, reinterpret_cast<void*>(SweptLoadIconW));
  Define(kLoadCursorW, "user32.dll", "LoadCursorW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptLoadCursorW));
  Define(kGetDC, "user32.dll", "GetDC", ERROR_NOT_ENOUGH_MEMORY, reinterpret_cast<void*>(SweptGetDC));
  Define(kDrawTextW, "user32.dll", "DrawTextW", ERROR_NOT_ENOUGH_MEMORY, reinterpret_cast<void*>(SweptDrawTextW));
  Define(kSetWindowTextW, "user32.dll", "SetWindowTextW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptSetWindowTextW));
  Define(kSystemParametersInfoW, "user32.dll", "SystemParametersInfoW", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptSystemParametersInfoW));
  Define(kCreateFontW, "gdi32.dll", "CreateFontW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptCreateFontW));
  Define(kCreateSolidBrush, "gdi32.dll", "CreateSolidBrush", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptCreateSolidBrush));
  Define(kRegOpenKeyExW, "advapi32.dll", "RegOpenKeyExW", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptRegOpenKeyExW));
  Define(kRegQueryValueExW, "advapi32.dll", "RegQueryValueExW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptRegQueryValueExW));
  Define(kGetModuleHandleW, "kernel32.dll", "GetModuleHandleW", ERROR_MOD_NOT_FOUND,
         reinterpret_cast<void*>(SweptGetModuleHandleW));
  Define(kGetProcAddress, "kernel32.dll", "GetProcAddress", ERROR_PROC_NOT_FOUND,
         reinterpret_cast<void*>(SweptGetProcAddress));
  Define(kIsWow64Process, "kernel32.dll", "IsWow64Process", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptIsWow64Process));
  Define(kSetDefaultDllDirectories, "kernel32.dll", "SetDefaultDllDirectories", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptSetDefaultDllDirectories));
  Define(kGetModuleFileNameW, "kernel32.dll", "GetModuleFileNameW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptGetModuleFileNameW));
  Define(kFindResourceW, "kernel32.dll", "FindResourceW", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptFindResourceW));
  Define(kLoadResource, "kernel32.dll", "LoadResource", ERROR_NOT_ENOUGH_MEMORY,
         reinterpret_cast<void*>(SweptLoadResource));
  Define(kGetFileAttributesW, "kernel32.dll", "GetFileAttributesW", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptGetFileAttributesW));
  Define(kFindFirstFileW, "kernel32.dll", "FindFirstFileW", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptFindFirstFileW));
  Define(kCreateFileW, "kernel32.dll", "CreateFileW", ERROR_ACCESS_DENIED, reinterpret_cast<void*>(SweptCreateFileW));
  Define(kGetFileInformationByHandle, "kernel32.dll", "GetFileInformationByHandle", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptGetFileInformationByHandle));
  Define(kCreateProcessW, "kernel32.dll", "CreateProcessW", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptCreateProcessW));
  Define(kWaitForSingleObject, "kernel32.dll", "WaitForSingleObject", ERROR_INVALID_HANDLE,
         reinterpret_cast<void*>(SweptWaitForSingleObject));
  Define(kOpenProcess, "kernel32.dll", "OpenProcess", ERROR_ACCESS_DENIED, reinterpret_cast<void*>(SweptOpenProcess));
  Define(kTerminateProcess, "kernel32.dll", "TerminateProcess", ERROR_ACCESS_DENIED,
         reinterpret_cast<void*>(SweptTerminateProcess));
  Define(kDeleteObject, "gdi32.dll", "DeleteObject", 0, reinterpret_cast<void*>(SweptDeleteObject));
  Define(kReleaseDC, "user32.dll", "ReleaseDC", 0, reinterpret_cast<void*>(SweptReleaseDC));
  Define(kRegCloseKey, "advapi32.dll", "RegCloseKey", 0, reinterpret_cast<void*>(SweptRegCloseKey));
  Define(kFindClose, "kernel32.dll", "FindClose", 0, reinterpret_cast<void*>(SweptFindClose));
  Define(kCloseHandle, "kernel32.dll", "CloseHandle", 0, reinterpret_cast<void*>(SweptCloseHandle));

  bool complete = true;
  for (int f = 0; f < kFnCount; ++f) {
    Swept& s = gFns[f];
    if (f == kIsWow64Process || f == kSetDefaultDllDirectories) {
      // Looked up at run time by the launcher, never imported.
      s.original = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), s.name));
      continue;
    }
    s.original = sweep::ReplaceImport(s.dll, s.name, s.replacement);
    if (!s.original) {
      std::printf("FAIL %s is not in the import table\n", s.name);
      complete = false;
    }
  }
  return complete;
}

// ---------------------------------------------------------------------------
// One run of the program block, driven by a thread timer that the
// launcher's own message loops dispatch.

// What the window shows: its caption and placement, and each control's text,
// state, size and font.
struct Snapshot {
  bool shown = false;
  bool maximizeBox = false;
  wchar_t caption[64]{};
  RECT bounds{};
  wchar_t texts[4][128]{};
  bool enabled[4]{};
  SIZE sizes[4]{};
  bool fonts[4]{};

  // Label1 takes the size of its text; when the text cannot be measured it
  // keeps the size the form resource gives it, which the font of the system
  // at hand may make a little wider or narrower: within a tenth it shows the
  // same text.
  bool operator==(const Snapshot& o) const {
    if (shown != o.shown || maximizeBox != o.maximizeBox || !EqualRect(&bounds, &o.bounds) ||
        lstrcmpW(caption, o.caption) != 0)
      return false;
    for (int i = 0; i < 4; ++i) {
      const long dx = std::labs(sizes[i].cx - o.sizes[i].cx), dy = std::labs(sizes[i].cy - o.sizes[i].cy);
      const bool sized = i == 0 ? dx * 10 <= o.sizes[i].cx && dy * 10 <= o.sizes[i].cy : dx == 0 && dy == 0;
      if (lstrcmpW(texts[i], o.texts[i]) != 0 || enabled[i] != o.enabled[i] || !sized || fonts[i] != o.fonts[i])
        return false;
    }
    return true;
  }
};
const char* const kControlNames[] = {"Label1", "lbJavaHome", "btnStart", "btnExit"};

enum class Start { NotClicked, NothingStarted, Waited, WaitEndedEarly };
const char* const kStartNames[] = {"not clicked", "nothing started", "started and waited", "wait ended early"};

struct Result {
  int exitCode = -1;
  bool terminated = false;
  Snapshot window;
  Start start = Start::NotClicked;
  int boxes = 0;
  sweep::Box box[sweep::kMaxBoxes]{};
  bool failed = false;
  long blocksLeft = 0;
  int held = 0;
  Held firstHeld{};
  bool clean() const { return blocksLeft == 0 && held == 0; }
};

enum class Phase { BeforeWindow, StartClicked, ExitClicked };
Phase gPhase = Phase::BeforeWindow;
Result gResult;

Snapshot Take() {
  using velmor::Form1;
  Snapshot s;
  const HWND form = Form1->Handle();
  s.shown = IsWindowVisible(form) != FALSE;
  s.maximizeBox = (GetWindowLongW(form, GWL_STYLE) & WS_MAXIMIZEBOX) != 0;
  GetWindowTextW(form, s.caption, 64);
  GetWindowRect(form, &s.bounds);
  const velmor::TControl* controls[] = {Form1->Label1, Form1->lbJavaHome, Form1->btnStart, Form1->btnExit};
  for (int i = 0; i < 4; ++i) {
    const HWND c = controls[i]->Handle();
    GetWindowTextW(c, s.texts[i], 128);
    s.enabled[i] = IsWindowEnabled(c) != FALSE;
    RECT r{};
    GetWindowRect(c, &r);
    s.sizes[i] = {r.right - r.left, r.bottom - r.top};
    s.fonts[i] = SendMessageW(c, WM_GETFONT, 0, 0) != 0;
  }
  return s;
}

void CALLBACK Script(HWND, UINT, UINT_PTR, DWORD) {
  const Paused paused;
  using velmor::Form1;
  switch (gPhase) {
    case Phase::BeforeWindow:
      // Also dispatched by the boxes' loops and before the form is complete.
      if (!velmor::Application || !velmor::Application->MainForm() || !Form1) return;
      if (!IsWindowVisible(Form1->Handle())) return;
      gResult.window = Take();
      if (IsWindowEnabled(Form1->btnStart->Handle())) {
        PostMessageW(Form1->btnStart->Handle(), BM_CLICK, 0, 0);
        gPhase = Phase::StartClicked;
      } else {
        PostMessageW(Form1->btnExit->Handle(), BM_CLICK, 0, 0);
        gPhase = Phase::ExitClicked;
      }
      return;
    case Phase::StartClicked:
      // A timer message comes after the posted click, so the click has been
      // handled or is waiting further up this stack.
      if (gChild) return;
      gResult.start = gStarted == 0 ? Start::NothingStarted : gChildEnded ? Start::Waited : Start::WaitEndedEarly;
      PostMessageW(Form1->btnExit->Handle(), BM_CLICK, 0, 0);
      gPhase = Phase::ExitClicked;
      return;
    case Phase::ExitClicked:
      return;
  }
}

// The bound on a run: a run that has not ended by then ends the program.
constexpr DWORD kRunBound = 30000;
volatile DWORD gRunDeadline = 0;
const char* volatile gRunName = "";
volatile int gRunFn = -1;
volatile unsigned gRunN = 0;

DWORD WINAPI Watchdog(LPVOID) {
  for (;;) {
    Sleep(250);
    const DWORD deadline = gRunDeadline;
    if (deadline != 0 && static_cast<LONG>(GetTickCount() - deadline) > 0) {
      std::printf("FAIL %s: %s call %u failing: the run has not ended within %lu s\n", gRunName,
                  gRunFn >= 0 ? gFns[gRunFn].name : "no", gRunN, kRunBound / 1000);
      std::fflush(stdout);
      REAL(TerminateProcess)(GetCurrentProcess(), 4);
    }
  }
}

[[noreturn]] void ReportTerminate() {
  std::printf("FAIL %s: %s call %u failing: std::terminate\n", gRunName, gRunFn >= 0 ? gFns[gRunFn].name : "no",
              gRunN);
  std::fflush(stdout);
  std::_Exit(3);
}

Result RunOnce(int failing, unsigned n) {
  gRunFn = failing;
  gRunN = n;
  gResult = Result{};
  gPhase = Phase::BeforeWindow;
  gChild = nullptr;
  gChildEnded = false;
  gStarted = 0;
  gSelf = nullptr;
  gSelfOpened = nullptr;
  gTerminated = false;
  gExitCode = 0;
  gHeldCount = 0;
  gHeldOverflow = false;
  sweep::ForgetBoxes();
  for (auto& f : gFns) f.calls = 0;
  const long blocks = alloc::LiveBlocks();

  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Script);
  gRunDeadline = GetTickCount() + kRunBound;
  gFailing = failing;
  gFailAt = n;
  gFailed = false;
  gArmed = true;
  const int code = wWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWNORMAL);
  gArmed = false;
  gRunDeadline = 0;
  KillTimer(nullptr, timer);

  Result& r = gResult;
  r.terminated = gTerminated;
  r.exitCode = gTerminated ? static_cast<int>(gExitCode) : code;
  r.failed = gFailed;
  r.boxes = sweep::Boxes();
  for (int i = 0; i < r.boxes && i < sweep::kMaxBoxes; ++i) r.box[i] = sweep::BoxAt(i);
  // Windows are freed with their parents, without a call of their own.
  for (int i = gHeldCount; i-- > 0;) {
    if (gHeld[i].kind == Kind::Window && !IsWindow(static_cast<HWND>(const_cast<void*>(gHeld[i].handle))))
      gHeld[i] = gHeld[--gHeldCount];
  }
  r.held = gHeldCount + (gHeldOverflow ? 1 : 0);
  if (gHeldCount) r.firstHeld = gHeld[0];
  // Released as the process would have released them, so runs do not pile up.
  if (gSelf) REAL(CloseHandle)(gSelf);
  for (int i = 0; i < gHeldCount; ++i) {
    const Held& h = gHeld[i];
    if (h.kind == Kind::Kernel) REAL(CloseHandle)(const_cast<void*>(h.handle));
    if (h.kind == Kind::Key) REAL(RegCloseKey)(static_cast<HKEY>(const_cast<void*>(h.handle)));
    if (h.kind == Kind::Gdi) REAL(DeleteObject)(const_cast<void*>(h.handle));
    if (h.kind == Kind::Window) DestroyWindow(static_cast<HWND>(const_cast<void*>(h.handle)));
  }
  // A new process would register the classes afresh.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  UnregisterClassW(L"TApplication", instance);
  UnregisterClassW(L"TForm1", instance);
  r.blocksLeft = alloc::LiveBlocks() - blocks;
  return r;
}

// ---------------------------------------------------------------------------
// Judging a run against the run without failure.

enum Outcome { kSame, kStartDidNothing, kWaitEndedEarly, kEndedByQuit, kReported, kStartupFailure, kBroken, kOutcomes };
const char* const kOutcomeNames[] = {"as without failure",     "Start did nothing",   "wait ended early",
                                     "ended by its quit request", "exception dialog", "start-up failure",
                                     "FAULT"};

int gFaults = 0;
velmor::Text gTitle;

bool SameBoxes(const Result& a, const Result& b) {
  if (a.boxes != b.boxes) return false;
  for (int i = 0; i < a.boxes && i < sweep::kMaxBoxes; ++i) {
    if (lstrcmpW(a.box[i].text, b.box[i].text) != 0 || lstrcmpW(a.box[i].caption, b.box[i].caption) != 0)
      return false;
  }
  return true;
}

void Describe(const Result& r) {
  std::printf("    exit %d%s, Start %s, window %s%s", r.exitCode, r.terminated ? " (TerminateProcess)" : "",
              kStartNames[static_cast<int>(r.start)], r.window.shown ? "shown" : "not shown",
              r.window.maximizeBox ? " with a maximize box" : "");
  if (r.window.shown) {
    std::printf(" at %ld,%ld %ldx%ld", r.window.bounds.left, r.window.bounds.top,
                r.window.bounds.right - r.window.bounds.left, r.window.bounds.bottom - r.window.bounds.top);
    for (int i = 0; i < 4; ++i) {
      std::printf("\n    %s '%ls' %s %ldx%ld%s", kControlNames[i], r.window.texts[i],
                  r.window.enabled[i] ? "enabled" : "disabled", r.window.sizes[i].cx, r.window.sizes[i].cy,
                  r.window.fonts[i] ? "" : " without a font");
    }
  }
  for (int i = 0; i < r.boxes && i < sweep::kMaxBoxes; ++i)
    std::printf("\n    box '%ls': '%ls'", r.box[i].caption, r.box[i].text);
  if (r.blocksLeft) std::printf("\n    %ld blocks left", r.blocksLeft);
  if (r.held) std::printf("\n    %d handles left, the first a %s", r.held, kKindNames[static_cast<int>(r.firstHeld.kind)]);
  std::printf("\n");
}

// The launch may fail silently by design at these points.
bool StartMayDoNothing(int f) {
  return f == kGetFileAttributesW || f == kFindFirstFileW || f == kCreateFileW || f == kGetFileInformationByHandle ||
         f == kCreateProcessW;
}

Outcome Judge(const Result& clean, const Result& r, int f, const char** why) {
  *why = "";
  if (!r.clean()) return *why = "it leaves blocks or handles behind", kBroken;
  if (r.exitCode == 1) {
    const bool oneBox = r.boxes == 1 && lstrcmpW(r.box[0].caption, L"Application Error") == 0 && r.box[0].text[0];
    if (!oneBox) return *why = "exit code 1 without one \"Application Error\" box with a message", kBroken;
    if (r.window.shown) return *why = "exit code 1 after the window was shown", kBroken;
    return kStartupFailure;
  }
  if (r.exitCode != 0) return *why = "an exit code other than 0 or 1", kBroken;
  if (!r.window.shown) return *why = "the window was never shown", kBroken;
  if (r.window.maximizeBox) return *why = "the window has a maximize box", kBroken;
  if (!SameBoxes(clean, r)) {
    if (r.boxes == 0) return *why = "the dialog of the run without failure is missing", kBroken;
    for (int i = 0; i < r.boxes && i < sweep::kMaxBoxes; ++i) {
      if (velmor::ToText(r.box[i].caption) != gTitle) return *why = "a box without the application title", kBroken;
      if (!r.box[i].text[0]) return *why = "a box without a message", kBroken;
    }
    // What the form resource gives the window, whatever the lookup reached.
    for (const int i : {0, 2, 3}) {
      if (lstrcmpW(r.window.texts[i], clean.window.texts[i]) != 0 || !r.window.fonts[i])
        return *why = "after the dialog a control lacks its text or font", kBroken;
    }
    if (lstrcmpW(r.window.caption, clean.window.caption) != 0) return *why = "after the dialog no caption", kBroken;
    return kReported;
  }
  if (!(r.window == clean.window)) return *why = "no message, and the window differs", kBroken;
  Outcome outcome = kSame;
  if (r.start != clean.start) {
    if (r.start == Start::NothingStarted && StartMayDoNothing(f)) outcome = kStartDidNothing;
    else if (r.start == Start::WaitEndedEarly && f == kWaitForSingleObject) outcome = kWaitEndedEarly;
    else return *why = "no message, and Start does something else", kBroken;
  }
  if (!r.terminated) {
    if (f != kOpenProcess && f != kTerminateProcess) return *why = "Exit did not end the process", kBroken;
    if (outcome == kSame) outcome = kEndedByQuit;
  }
  return outcome;
}

struct Scenario {
  const char* name;
  void (*setup)();
};

void SweepScenario(const Scenario& scenario) {
  gRunName = scenario.name;
  sweep::ClearRegistry();
  scenario.setup();
  const Result clean = RunOnce(-1, 0);
  unsigned cleanCalls[kSwept];
  for (int f = 0; f < kSwept; ++f) cleanCalls[f] = gFns[f].calls;
  const char* why = "";
  if (Judge(clean, clean, -1, &why) != kSame) {
    std::printf("FAIL %s: the run without failure: %s\n", scenario.name, why);
    Describe(clean);
    ++gFaults;
    return;
  }
  std::printf("ok   %s, without failure: Start %s, %d box(es)\n", scenario.name,
              kStartNames[static_cast<int>(clean.start)], clean.boxes);

  for (int f = 0; f < kSwept; ++f) {
    int counts[kOutcomes]{};
    unsigned n = 1;
    for (;; ++n) {
      const Result r = RunOnce(f, n);
      if (!r.failed) break;
      const Outcome outcome = Judge(clean, r, f, &why);
      ++counts[outcome];
      if (outcome == kBroken) {
        std::printf("FAIL %s: %s call %u failing: %s\n", scenario.name, gFns[f].name, n, why);
        Describe(r);
        ++gFaults;
      }
    }
    std::printf("%s %s: %s: %u point(s) (%u call(s) without failure)", counts[kBroken] ? "FAIL" : "ok  ",
                scenario.name, gFns[f].name, n - 1, cleanCalls[f]);
    for (int o = 0; o < kOutcomes; ++o) {
      if (counts[o]) std::printf(", %d %s", counts[o], kOutcomeNames[o]);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

// ---------------------------------------------------------------------------
// Setting up the folder the sweep runs in.

constexpr DWORD kChildMilliseconds = 400;

std::wstring OwnPath() {
  wchar_t path[MAX_PATH * 4]{};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return path;
}

std::wstring gJavaHome;

int Sweep() {
  std::set_terminate(ReportTerminate);
  if (!Install()) return 1;
  if (!sweep::WatchBoxes()) {
    std::printf("FAIL no hook to read the boxes\n");
    return 1;
  }
  const HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
  if (!watchdog) return 1;
  gTitle = velmor::DefaultTitle(velmor::ExecutablePath());
  const std::wstring self = OwnPath();
  gJavaHome = self.substr(0, self.rfind(L'\\')) + L"\\jre";

  const Scenario scenarios[] = {
      {"a runtime registered",
       [] {
         sweep::SetString(sweep::kVersionKey, L"CurrentVersion", L"1.8");
         sweep::SetString(L"Software\\JavaSoft\\Java Runtime Environment\\1.8", L"JavaHome", gJavaHome);
       }},
      {"no runtime registered", [] {}},
      {"CurrentVersion of the wrong type",
       [] {
         const DWORD version = 8;
         sweep::SetValue(sweep::kVersionKey, L"CurrentVersion", REG_DWORD, &version, sizeof version);
       }},
  };
  for (const auto& scenario : scenarios) SweepScenario(scenario);
  sweep::ClearRegistry();
  sweep::StopWatchingBoxes();
  std::printf("%d of the runs failed\n", gFaults);
  std::fflush(stdout);
  return gFaults == 0 ? 0 : 1;
}

// Copies this program into a folder of its own with Velmor.jar beside it and
// itself as bin\javaw.exe under a Java home, runs the sweep there, then
// removes the folder.
int RunInOwnFolder() {
  wchar_t temp[MAX_PATH]{};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring self = OwnPath();
  const std::wstring name = self.substr(self.rfind(L'\\') + 1);
  const std::wstring dir = std::wstring(temp) + L"velmor-call-sweep\\";
  const std::wstring copy = dir + name, javaw = dir + L"jre\\bin\\javaw.exe", jar = dir + L"Velmor.jar";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"jre").c_str(), nullptr);
  CreateDirectoryW((dir + L"jre\\bin").c_str(), nullptr);
  const HANDLE jarFile = CreateFileW(jar.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (jarFile != INVALID_HANDLE_VALUE) CloseHandle(jarFile);
  if (!CopyFileW(self.c_str(), copy.c_str(), FALSE) || !CopyFileW(self.c_str(), javaw.c_str(), FALSE) ||
      jarFile == INVALID_HANDLE_VALUE) {
    std::printf("FAIL cannot set up %ls\n", dir.c_str());
    return 1;
  }
  std::fflush(stdout);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring commandLine = L"\"" + copy + L"\" --here";
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &startup,
                      &info)) {
    std::printf("FAIL cannot start %ls\n", copy.c_str());
    return 1;
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The last stand-in may still be ending.
  for (int tries = 0; tries < 20 && !DeleteFileW(javaw.c_str()); ++tries) Sleep(100);
  DeleteFileW(copy.c_str());
  DeleteFileW(jar.c_str());
  RemoveDirectoryW((dir + L"jre\\bin").c_str());
  RemoveDirectoryW((dir + L"jre").c_str());
  RemoveDirectoryW(dir.c_str());
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  // Started by the launcher as javaw.exe: runs a moment, so the launch waits
  // more than one step, and ends.
  if (argc > 1 && std::strcmp(argv[1], "-jar") == 0) {
    Sleep(kChildMilliseconds);
    return 0;
  }
  // Unbuffered, so that a run the watchdog ends leaves its lines.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc > 1 && std::strcmp(argv[1], "--here") == 0) return Sweep();
  return RunInOwnFolder();
}
