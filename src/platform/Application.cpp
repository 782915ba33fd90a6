#include "platform/Application.h"

#include <cstddef>
#include <exception>
#include <iterator>
#include <new>

#include "core/Exceptions.h"
#include "platform/ExecutablePath.h"
#include "platform/WideText.h"

namespace velmor {

TApplication* Application = nullptr;

namespace {

Text CurrentExceptionMessage() {
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryMessage;
  } catch (const std::exception& e) {
    return Latin1ToText(e.what());
  } catch (...) {
    return u"Unknown failure";
  }
}

// Every top-level window of the thread but one, disabled while an object of
// this type lives and enabled again afterwards, as far as it was enabled.
class ThreadWindowsDisabled {
 public:
  explicit ThreadWindowsDisabled(HWND spared) : spared_(spared) {
    EnumThreadWindows(GetCurrentThreadId(), &ThreadWindowsDisabled::Disable, reinterpret_cast<LPARAM>(this));
  }
  ~ThreadWindowsDisabled() {
    for (std::size_t i = count_; i-- > 0;) EnableWindow(disabled_[i], TRUE);
  }
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    auto& state = *reinterpret_cast<ThreadWindowsDisabled*>(self);
    if (window == state.spared_ || !IsWindowEnabled(window)) return TRUE;
    // A fixed table: the dialog reports a failure, memory may be what ran out.
    if (state.count_ == std::size(state.disabled_)) return FALSE;
    EnableWindow(window, FALSE);
    state.disabled_[state.count_++] = window;
    return TRUE;
  }

  HWND spared_;
  HWND disabled_[32]{};
  std::size_t count_ = 0;
};

// The exception dialog: a message box with the stop icon and one OK button.
// It is owned by one of the launcher's windows, which never gets a taskbar
// button of its own: an unowned box would get one, showing the title. The
// system disables the owner while the box is up and enables it before the box
// goes, so that the activation returns to it; with an owner, task modality
// disables nothing else, so the thread's other windows are disabled here.
// Shows the exception in flight; when even its message cannot be built,
// memory is what ran out.
void ShowCurrentException(HWND owner, const Text& caption) noexcept {
  constexpr UINT kStyle = MB_OK | MB_ICONSTOP | MB_TASKMODAL;
  const ThreadWindowsDisabled others(owner);
  try {
    MessageBoxW(owner, W(ExceptionDialogText(CurrentExceptionMessage())), W(caption), kStyle);
  } catch (...) {
    MessageBoxW(owner, L"Out of memory.", W(caption), kStyle);
  }
}

// The launcher looks for Velmor.jar beside itself; without its own path it
// could only show a Start that does nothing.
Text OwnPath() {
  Text path = ExecutablePath();
  if (path.empty()) throw Exception(u"The launcher cannot find its own folder");
  return path;
}

bool ShownAndUsable(HWND window) { return window && IsWindowVisible(window) && !IsIconic(window); }

}  // namespace

Text DefaultTitle(const Text& executablePath) {
  Text title = ExtractFileName(executablePath);
  if (const auto dot = title.find(u'.'); dot != Text::npos) title.resize(dot);
  if (title.size() > 1) CharLowerBuffW(W(title.data() + 1), static_cast<DWORD>(title.size() - 1));
  return title;
}

TApplication::TApplication() : ExeName(OwnPath()), Title(DefaultTitle(ExeName)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  icon_ = LoadIconW(instance, L"MAINICON");
  if (!icon_) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  CreateWindowHandle(L"TApplication", icon_, Title, WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                     0, {x, y, x, y}, nullptr);
  Application = this;
}

TApplication::~TApplication() {
  // The end goes in one order. First the whole window tree: the forms'
  // windows with their controls, newest first, then the application window,
  // while the application, the forms and their controls (all that a window
  // procedure reaches) are whole. Only then are the forms freed, and
  // Application is cleared last.
  for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) (*form)->DestroyHandle();
  DestroyWindowHandle();
  mainForm_ = nullptr;
  forms_.clear();
  if (Application == this) Application = nullptr;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> owned) {
  forms_.push_back(std::move(owned));
  TForm& form = *forms_.back();
  const bool isMain = mainForm_ == nullptr;
  const bool ownsTaskbarButton = isMain && MainFormOnTaskBar;
  if (ownsTaskbarButton) {
    // Out of the taskbar and the task switcher: a tool window with no caption.
    SetWindowTextW(Handle(), L"");
    SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  }
  try {
    form.Load();
    form.CreateHandle(Handle(), ownsTaskbarButton);
  } catch (...) {
    form.DestroyHandle();
    forms_.pop_back();
    throw;
  }
  form.DoCreate();
  if (form.visible_) form.Show();
  if (isMain) mainForm_ = &form;
}

void TApplication::Run() {
  if (mainForm_) {
    mainForm_->Show();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow == SW_SHOWMAXIMIZED)
      ShowWindow(mainForm_->Handle(), SW_SHOWMAXIMIZED);
  }
  while (!terminated_) {
    if (!ProcessMessage()) WaitMessage();
  }
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

bool TApplication::ProcessMessage() {
  MSG message{};
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  TForm* target = nullptr;
  for (const auto& form : forms_) {
    if (form->Owns(message.hwnd)) target = form.get();
  }
  bool handled = false;
  try {
    handled = target && target->PreTranslateMessage(message);
  } catch (...) {
    HandleException();
    handled = true;
  }
  if (!handled) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (const auto& form : forms_) form->NoteFocus();
  return true;
}

void TApplication::Terminate() { PostQuitMessage(0); }

// The box goes above the form the user sees: it then stays in front of it,
// and a click on the form, or on its taskbar button, brings the box forward.
// Before a form is shown (a failure in OnCreate) the hidden application
// window, a tool window never shown, owns it.
HWND TApplication::DialogOwner() const {
  const HWND active = GetActiveWindow();
  for (const auto& form : forms_) {
    if (form->Handle() == active && ShownAndUsable(active)) return active;
  }
  if (mainForm_ && ShownAndUsable(mainForm_->Handle())) return mainForm_->Handle();
  return Handle();
}

void TApplication::HandleException() noexcept { ShowCurrentException(DialogOwner(), Title); }

int RunProgram(void (*block)()) {
  try {
    TApplication application;
    block();
    return 0;
  } catch (...) {
    ShowCurrentException(nullptr, u"Application Error");
    return 1;
  }
}

}  // namespace velmor
