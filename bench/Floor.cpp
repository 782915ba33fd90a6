// The floor: one window with the launcher's client size and styles, and a
// message loop. Nothing else, so that it shows what the platform itself costs.
// Built a second time with VELMOR_FLOOR_CONTROLS, a visual-style manifest and
// the launcher's icon group, it also carries the launcher's two labels and two
// buttons and shows that icon: what any version of the launcher's window
// costs, apart from any code of the launcher's own.
#include <windows.h>

namespace {

constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;
constexpr int kClientWidth = 433;
constexpr int kClientHeight = 108;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

#ifdef VELMOR_FLOOR_CONTROLS
void AddControls(HWND window, HINSTANCE instance) {
  HFONT plain = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HFONT bold = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  struct Control {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    int left, top, width, height;
    HFONT font;
  };
  const Control controls[] = {
      {L"STATIC", L"Java Home:", 0, 8, 8, 66, 13, bold},
      {L"STATIC", L"C:\\Program Files\\Java\\jre", 0, 80, 8, 335, 30, plain},
      {L"BUTTON", L"Start", WS_TABSTOP, 8, 44, 201, 45, bold},
      {L"BUTTON", L"Exit", WS_TABSTOP, 215, 44, 201, 45, bold},
  };
  for (const Control& c : controls) {
    HWND control = CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.left, c.top, c.width,
                                   c.height, window, nullptr, instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  }
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = hInstance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"VelmorFloor";
#ifdef VELMOR_FLOOR_CONTROLS
  windowClass.hIcon = LoadIconW(hInstance, L"MAINICON");
  windowClass.hIconSm = windowClass.hIcon;
#endif
  if (!RegisterClassExW(&windowClass)) return 1;

  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;

  HWND window = CreateWindowExW(kExStyle, windowClass.lpszClassName, L"Velmor Floor", kStyle,
                                left, top, width, height, nullptr, nullptr, hInstance, nullptr);
  if (!window) return 1;
#ifdef VELMOR_FLOOR_CONTROLS
  AddControls(window, hInstance);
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
