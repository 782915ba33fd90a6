#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "TestForm.h"
#include "platform/ExecutablePath.h"
#include "platform/WideText.h"
#include "support/StandIn.h"

namespace velmor::test {
namespace {

TEST(ApplicationTitle, IsTheExecutableNameUpToItsFirstFullStopLowerCasedAfterTheFirstCharacter) {
  const struct {
    Text path;
    Text title;
  } cases[] = {
      {u"C:\\Program Files\\Velmor\\VelmorLauncher.exe", u"Velmorlauncher"},
      {u"C:\\x\\ABC.DEF.exe", u"Abc"},
      {u"D:LAUNCHER", u"Launcher"},
      {u"C:\\x\\aBC.exe", u"abc"},
      {u"C:\\x\\\u00C9COLE.exe", u"\u00C9cole"},
      {u"C:\\x\\.hidden.exe", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultTitle(c.path), c.title) << std::string(c.path.begin(), c.path.end());
}

// The program's own path, whole, however deep its folder: cut at a buffer's
// size, it would put the launcher's folder, and the jar in it, elsewhere.
// The build runs this suite once more from a folder whose path is longer
// than 260 characters (deep-folder.sh).
TEST(ExecutablePath, IsTheWholePathOfTheRunningProgram) {
  const std::wstring expected = BinDir() + L"GuiTests.exe";
  const std::wstring path = W(ExecutablePath());
  EXPECT_EQ(CompareStringOrdinal(path.c_str(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
      << "expected " << expected.size() << " characters, got " << path.size() << ":\n"
      << std::string(path.begin(), path.end());
}

TEST_F(GuiTest, MainFormIsCreatedHiddenThenShownCentredWithAFixedFrameAndItsOwnTaskbarButton) {
  application_.MainFormOnTaskBar = true;
  TTestForm* form = CreateTestForm(kButtonsForm);
  EXPECT_TRUE(form->createHadHandle);
  EXPECT_FALSE(form->visibleDuringCreate);
  EXPECT_EQ(application_.MainForm(), form);

  const HWND hwnd = form->Handle();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 100);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);

  RECT area{}, window{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(hwnd, &window);
  EXPECT_NEAR(window.left - area.left, area.right - window.right, 1);
  EXPECT_NEAR(window.top - area.top, area.bottom - window.bottom, 1);

  EXPECT_EQ(GetWindowTextLengthW(application_.Handle()), 0);
  EXPECT_TRUE(GetWindowLongW(application_.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(IsWindowVisible(application_.Handle()));
}

// Presses a key as the message loop would receive it, with Shift up or down.
void Press(WPARAM key, bool shift = false) {
  BYTE keys[256]{};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
  Application->ProcessMessages();
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

TEST_F(GuiTest, TabMovesBetweenEnabledButtonsInTabOrderAndEnterClicksTheFocusedOne) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  application_.ProcessMessages();
  // btnB is disabled: the order is A, C.
  EXPECT_EQ(GetFocus(), form->btnA->Handle());
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), form->btnC->Handle());
  EXPECT_EQ(GetWindowLongW(form->btnC->Handle(), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(form->btnA->Handle(), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), form->btnA->Handle());
  Press(VK_TAB, true);
  EXPECT_EQ(GetFocus(), form->btnC->Handle());
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnC"});

  // Activation away and back returns the focus to the button that had it.
  const HWND other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  application_.ProcessMessages();
  EXPECT_NE(GetFocus(), form->btnC->Handle());
  SetActiveWindow(form->Handle());
  application_.ProcessMessages();
  EXPECT_EQ(GetFocus(), form->btnC->Handle());
  DestroyWindow(other);
}

TEST_F(GuiTest, APressOfTheMouseMovesTheFocusAndTheDefaultLookToTheButton) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  application_.ProcessMessages();
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), form->btnC->Handle());
  const LPARAM inside = MAKELPARAM(5, 5);
  PostMessageW(form->btnA->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
  application_.ProcessMessages();
  EXPECT_EQ(GetFocus(), form->btnA->Handle());
  EXPECT_EQ(GetWindowLongW(form->btnA->Handle(), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(form->btnC->Handle(), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
  EXPECT_TRUE(form->clicks.empty()) << "the button clicks when released";
  PostMessageW(form->btnA->Handle(), WM_LBUTTONUP, 0, inside);
  application_.ProcessMessages();
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnA"});
}

TEST_F(GuiTest, ProcessMessagesMarksTheQuitRequestAndHandlesTheMessagesAfterIt) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  application_.ProcessMessages();
  PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
  PostMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(form->btnA->Handle()));
  application_.ProcessMessages();
  EXPECT_TRUE(application_.Terminated());
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnA"});
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

// Watches for the process's message box from another thread, notes what it
// shows and whether the form is visible meanwhile, and dismisses it.
class DialogWatcher {
 public:
  explicit DialogWatcher(const wchar_t* formClass) : thread_([this, formClass] { Watch(formClass); }) {}
  ~DialogWatcher() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::atomic<bool> seen{false};
  std::atomic<bool> formVisible{true};
  std::atomic<bool> formEnabled{true};
  std::wstring caption;
  std::wstring text;
  HWND owner = nullptr;
  LONG exStyle = 0;
  // The other top-level windows of the box's thread that still took input.
  std::vector<HWND> enabledOthers;

 private:
  void Watch(const wchar_t* formClass) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const HWND box = FindOwnDialog();
      if (box && IsWindowVisible(box)) {
        wchar_t buffer[256]{};
        GetWindowTextW(box, buffer, 256);
        caption = buffer;
        for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
             child = FindWindowExW(box, child, L"Static", nullptr)) {
          GetWindowTextW(child, buffer, 256);
          if (buffer[0]) text = buffer;
        }
        const HWND form = FindWindowW(formClass, nullptr);
        formVisible = IsWindowVisible(form);
        formEnabled = IsWindowEnabled(form);
        owner = GetWindow(box, GW_OWNER);
        exStyle = GetWindowLongW(box, GWL_EXSTYLE);
        const std::pair<HWND, std::vector<HWND>*> state{box, &enabledOthers};
        EnumThreadWindows(GetWindowThreadProcessId(box, nullptr), &DialogWatcher::NoteEnabled,
                          reinterpret_cast<LPARAM>(&state));
        seen = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  }

  static BOOL CALLBACK NoteEnabled(HWND window, LPARAM param) {
    const auto& [box, enabled] = *reinterpret_cast<const std::pair<HWND, std::vector<HWND>*>*>(param);
    if (window != box && IsWindowEnabled(window)) enabled->push_back(window);
    return TRUE;
  }

  static HWND FindOwnDialog() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == GetCurrentProcessId()) return w;
    }
    return nullptr;
  }

  std::thread thread_;
};

TEST_F(GuiTest, FailureInOnCreateIsShownBeforeTheWindowAppearsAndCreationGoesOn) {
  gCreateFailure = u"Registry broken";
  DialogWatcher watcher(L"TTestForm");
  TTestForm* form = CreateTestForm(kButtonsForm);
  watcher.Join();
  ASSERT_TRUE(watcher.seen);
  EXPECT_FALSE(watcher.formVisible);
  EXPECT_EQ(watcher.caption, W(application_.Title));
  EXPECT_EQ(watcher.text, L"Registry broken.");
  // No form is shown yet: the hidden application window owns the box, so
  // that it gets no taskbar button, and the form takes no input meanwhile.
  EXPECT_EQ(watcher.owner, application_.Handle());
  EXPECT_EQ(watcher.exStyle & WS_EX_APPWINDOW, 0);
  EXPECT_FALSE(watcher.formEnabled);
  EXPECT_TRUE(watcher.enabledOthers.empty()) << watcher.enabledOthers.size() << " window(s) took input";
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_TRUE(IsWindowEnabled(application_.Handle()));
  EXPECT_EQ(application_.MainForm(), form);
}

TEST_F(GuiTest, FailureInAClickIsShownWhileTheWindowTakesNoInputAndTheLoopGoesOn) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  form->btnB->SetEnabled(true);
  const HWND other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(form->Handle());
  application_.ProcessMessages();
  DialogWatcher watcher(L"TTestForm");
  PostMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(form->btnB->Handle()));
  PostMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(form->btnA->Handle()));
  application_.ProcessMessages();
  watcher.Join();
  ASSERT_TRUE(watcher.seen);
  EXPECT_FALSE(watcher.formEnabled);
  EXPECT_EQ(watcher.text, L"Invalid data type for 'JavaHome'");
  // Owned by the form the user sees, so that it stays in front of it and
  // gets no taskbar button; no other window of the thread takes input.
  EXPECT_EQ(watcher.owner, form->Handle());
  EXPECT_EQ(watcher.exStyle & WS_EX_APPWINDOW, 0);
  EXPECT_TRUE(watcher.enabledOthers.empty()) << watcher.enabledOthers.size() << " window(s) took input";
  application_.ProcessMessages();
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnA"});
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_TRUE(IsWindowEnabled(application_.Handle()));
  DestroyWindow(other);
}

// The end destroys every window while all that their window procedures reach
// is whole. The focused button is not the first control, so freeing the
// controls one by one under a live window would meet it; a failure raised
// while the form's window goes is shown with the application's title.
TEST(ApplicationEnd, DestroysTheWindowsBeforeTheObjectsTheyReach) {
  for (const bool failWhileDestroyed : {false, true}) {
    SCOPED_TRACE(failWhileDestroyed ? "failure while destroyed" : "orderly");
    HWND form = nullptr;
    HWND focused = nullptr;
    Text title;
    std::optional<DialogWatcher> watcher;
    {
      TApplication application;
      ASSERT_EQ(Application, &application);
      TTestForm* testForm = CreateTestForm(application, kButtonsForm);
      application.ProcessMessages();
      form = testForm->Handle();
      focused = testForm->btnA->Handle();
      ASSERT_EQ(GetFocus(), focused);
      title = application.Title;
      if (failWhileDestroyed) {
        gDestroyFailure = u"Failed while closing";
        watcher.emplace(L"TTestForm");
      }
    }
    gDestroyFailure.clear();
    EXPECT_EQ(Application, nullptr);
    EXPECT_FALSE(IsWindow(form));
    EXPECT_FALSE(IsWindow(focused));
    if (watcher) {
      watcher->Join();
      ASSERT_TRUE(watcher->seen);
      EXPECT_EQ(watcher->caption, W(title));
      EXPECT_EQ(watcher->text, L"Failed while closing.");
    }
  }
}

}  // namespace
}  // namespace velmor::test
