// The floor: one window with the launcher's client size and styles, and a
// message loop. Nothing else, so that it shows what the platform itself costs.
// Built a second time with VELMOR_FLOOR_CONTROLS, a visual-style manifest and
// the launcher's icon group, it also carries the launcher's two labels and two
// buttons and shows that icon: what any version of the launcher's window
// costs, apart from any code of the launcher's own.
//
// Built again with VELMOR_FLOOR_STEP = 1 to 5, it also does the launcher's own
// work, one more step in each, each done the plainest way that does it as
// the launcher must:
//   1 the static C++ runtime: the work inside try/catch, texts as
//     std::u16string, the controls' table in a std::vector, linked like the
//     launcher (exceptions, the allocator, the unwinder);
//   2 the registry: the WOW64 question, the probes the launcher makes for a
//     runtime in the 32-bit view, the executable's path, the outcome shown;
//   3 the form: the launcher's form resource read with the launcher's own
//     reader, and the window's caption and client size taken from it;
//   4 fonts: the screen's resolution, one font per control as the launcher
//     keeps them, the bold label measured for its automatic size;
//   5 the application window: DLL search restricted to the system, a second,
//     hidden tool window registered and created first, the form moved to the
//     centre when shown, its maximize box removed after creation.
// So step 5 does what the launcher does before its window is visible, and
// launcher / step 5 is what the launcher's own structure costs.
#include <windows.h>

#ifndef VELMOR_FLOOR_STEP
#define VELMOR_FLOOR_STEP 0
#endif

#if VELMOR_FLOOR_STEP >= 1
#include <memory>
#include <string>
#include <vector>
#endif
#if VELMOR_FLOOR_STEP >= 3
#include "core/FormStream.h"
#endif

namespace {

constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;
#if VELMOR_FLOOR_STEP < 3
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 108;
#endif

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

#if VELMOR_FLOOR_STEP >= 1
using Text = std::u16string;
const wchar_t* W(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
#endif

#if VELMOR_FLOOR_STEP >= 2
bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
  BOOL flag = FALSE;
  return proc && reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(proc))(GetCurrentProcess(), &flag) &&
         flag;
}

Text ReadString(HKEY root, const Text& path, REGSAM access, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, W(path), 0, access, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  Text value;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    value.resize(size / sizeof(char16_t));
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    while (!value.empty() && value.back() == u'\0') value.pop_back();
  }
  RegCloseKey(key);
  return value;
}

// What the launcher's lookup does in a 64-bit system whose Java runtime is
// in the 32-bit view: the WOW6432node probe, which finds it.
Text FindJavaHome() {
  const Text plain = u"Software\\JavaSoft\\Java Runtime Environment";
  const Text wow = u"Software\\WOW6432node\\JavaSoft\\Java Runtime Environment";
  const Text version = ReadString(HKEY_LOCAL_MACHINE, IsWow64() ? wow : plain, KEY_READ, L"CurrentVersion");
  Text home = ReadString(HKEY_LOCAL_MACHINE, plain + u"\\" + version, KEY_READ, L"JavaHome");
  if (home.empty() && IsWow64())
    home = ReadString(HKEY_LOCAL_MACHINE, plain + u"\\" + version, KEY_READ | KEY_WOW64_64KEY, L"JavaHome");
  return home;
}

Text ExecutableDirectory() {
  wchar_t path[MAX_PATH]{};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  Text text(reinterpret_cast<const char16_t*>(path), length);
  return text.substr(0, text.rfind(u'\\') + 1);
}
#endif

#if VELMOR_FLOOR_STEP >= 3
struct FormLayout {
  Text caption = u"Velmor Floor";
  int clientWidth = 433;
  int clientHeight = 108;
};

FormLayout ReadForm() {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC info = FindResourceW(module, L"TFORM1", RT_RCDATA);
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, info)));
  const velmor::form::Component form = velmor::form::ReadBinary({data, SizeofResource(module, info)});
  FormLayout layout;
  if (const auto* caption = form.Find("Caption")) layout.caption = std::get<Text>(*caption);
  if (const auto* width = form.Find("ClientWidth")) layout.clientWidth = static_cast<int>(std::get<std::int64_t>(*width));
  if (const auto* height = form.Find("ClientHeight"))
    layout.clientHeight = static_cast<int>(std::get<std::int64_t>(*height));
  return layout;
}
#endif

#ifdef VELMOR_FLOOR_CONTROLS
HFONT Tahoma(int weight) {
  return CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

void AddControls(HWND window, HINSTANCE instance) {
#if VELMOR_FLOOR_STEP >= 4
  // The launcher asks for the resolution (to scale a form designed at
  // another), gives every control a font of its own and measures the
  // automatically sized label.
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi <= 0) return;
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Tahoma(FW_NORMAL)), FALSE);
#else
  HFONT plain = Tahoma(FW_NORMAL);
  HFONT bold = Tahoma(FW_BOLD);
#endif
  struct Control {
#if VELMOR_FLOOR_STEP >= 1
    Text className;
    Text text;
#else
    const wchar_t* className;
    const wchar_t* text;
#endif
    DWORD style;
    int left, top, width, height;
    bool isBold;
  };
#if VELMOR_FLOOR_STEP >= 1
  const std::vector<Control> controls = {
      {u"STATIC", u"Java Home:", 0, 8, 8, 66, 13, true},
      {u"STATIC", u"...", 0, 80, 8, 335, 30, false},
      {u"BUTTON", u"Start", WS_TABSTOP, 8, 44, 201, 45, true},
      {u"BUTTON", u"Exit", WS_TABSTOP, 215, 44, 201, 45, true},
  };
#define VELMOR_FLOOR_TEXT(t) W(t)
#else
  const Control controls[] = {
      {L"STATIC", L"Java Home:", 0, 8, 8, 66, 13, true},
      {L"STATIC", L"C:\\Program Files\\Java\\jre", 0, 80, 8, 335, 30, false},
      {L"BUTTON", L"Start", WS_TABSTOP, 8, 44, 201, 45, true},
      {L"BUTTON", L"Exit", WS_TABSTOP, 215, 44, 201, 45, true},
  };
#define VELMOR_FLOOR_TEXT(t) t
#endif
  for (const Control& c : controls) {
    HWND control = CreateWindowExW(0, VELMOR_FLOOR_TEXT(c.className), VELMOR_FLOOR_TEXT(c.text),
                                   WS_CHILD | WS_VISIBLE | c.style, c.left, c.top, c.width, c.height, window, nullptr,
                                   instance, nullptr);
#if VELMOR_FLOOR_STEP >= 4
    const HFONT font = Tahoma(c.isBold ? FW_BOLD : FW_NORMAL);
    if (c.height == 13) {
      const HDC dc = GetDC(nullptr);
      const HGDIOBJ previous = SelectObject(dc, font);
      RECT rect{};
      DrawTextW(dc, VELMOR_FLOOR_TEXT(c.text), -1, &rect, DT_CALCRECT | DT_EXPANDTABS);
      SelectObject(dc, previous);
      ReleaseDC(nullptr, dc);
      SetWindowPos(control, nullptr, 0, 0, rect.right, rect.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
#else
    const HFONT font = c.isBold ? bold : plain;
#endif
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
#undef VELMOR_FLOOR_TEXT
}
#endif

#if VELMOR_FLOOR_STEP >= 5
void RestrictDllSearch() {
  using Fn = BOOL(WINAPI*)(DWORD);
  if (const FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))
    reinterpret_cast<Fn>(reinterpret_cast<void*>(proc))(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HWND CreateApplicationWindow(HINSTANCE instance, HICON icon) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"VelmorFloorApplication";
  if (!RegisterClassExW(&windowClass)) return nullptr;
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Velmorfloor",
                                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0,
                                      0, nullptr, nullptr, instance, nullptr);
  SetWindowTextW(window, L"");
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  return window;
}
#endif

int Run(HINSTANCE hInstance, int nShowCmd) {
#if VELMOR_FLOOR_STEP >= 5
  RestrictDllSearch();
  HICON icon = LoadIconW(hInstance, L"MAINICON");
  if (!CreateApplicationWindow(hInstance, icon)) return 1;
#endif
#if VELMOR_FLOOR_STEP >= 3
  const FormLayout layout = ReadForm();
#endif
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = hInstance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"VelmorFloor";
#ifdef VELMOR_FLOOR_CONTROLS
#if VELMOR_FLOOR_STEP >= 5
  windowClass.hIcon = icon;
#else
  windowClass.hIcon = LoadIconW(hInstance, L"MAINICON");
  windowClass.hIconSm = windowClass.hIcon;
#endif
#endif
  if (!RegisterClassExW(&windowClass)) return 1;

#if VELMOR_FLOOR_STEP >= 3
  RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
  const wchar_t* const caption = W(layout.caption);
#else
  RECT frame{0, 0, kClientWidth, kClientHeight};
  const wchar_t* const caption = L"Velmor Floor";
#endif
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;

#if VELMOR_FLOOR_STEP >= 5
  HWND window = CreateWindowExW(kExStyle, windowClass.lpszClassName, caption, kStyle | WS_MAXIMIZEBOX, 0, 0, width,
                                height, nullptr, nullptr, hInstance, nullptr);
  if (!window) return 1;
  SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_MAXIMIZEBOX);
#else
  HWND window = CreateWindowExW(kExStyle, windowClass.lpszClassName, caption, kStyle, left, top, width, height,
                                nullptr, nullptr, hInstance, nullptr);
  if (!window) return 1;
#endif
#ifdef VELMOR_FLOOR_CONTROLS
  AddControls(window, hInstance);
#endif
#if VELMOR_FLOOR_STEP >= 2
  // The outcome as the launcher shows it: Start disabled, then enabled, the
  // home in the label.
  const Text home = FindJavaHome();
  const Text directory = ExecutableDirectory();
  if (HWND label = FindWindowExW(window, nullptr, L"STATIC", L"...")) SetWindowTextW(label, W(home));
  if (HWND start = FindWindowExW(window, nullptr, L"BUTTON", L"Start")) {
    EnableWindow(start, FALSE);
    EnableWindow(start, !home.empty() && !directory.empty());
  }
#endif
#if VELMOR_FLOOR_STEP >= 5
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
#endif
  ShowWindow(window, nShowCmd);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
#if VELMOR_FLOOR_STEP >= 1
  try {
    return Run(hInstance, nShowCmd);
  } catch (...) {
    MessageBoxW(nullptr, L"Failure", L"Velmor Floor", MB_OK | MB_ICONSTOP);
    return 1;
  }
#else
  return Run(hInstance, nShowCmd);
#endif
}
