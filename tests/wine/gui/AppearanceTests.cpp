// What the form looks like where Windows and a bare X server differ: colours
// that follow the system's, the small icon, mnemonic prefixes in labels and
// the place of the window on a screen with a taskbar.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SentMessages.h"
#include "TestForm.h"
#include "platform/UniqueHandle.h"
#include "support/Canvas.h"

namespace velmor::test {
namespace {

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// COLOR and TEXT stand for the form's colour and the label's text colour.
constexpr std::string_view kLookForm = R"(object Form1: TTestForm
  BorderStyle = bsSingle
  Caption = 'Look'
  ClientHeight = 80
  ClientWidth = 300
  Color = COLOR
  Position = poScreenCenter
  Visible = True
  object lbText: TLabel
    Left = 8
    Top = 8
    Width = 280
    Height = 30
    AutoSize = False
    Caption = 'W&W&&W'
    Font.Color = TEXT
    Font.Height = -16
    Font.Style = [fsBold]
  end
  object btnA: TButton
    Left = 8
    Top = 44
    Width = 60
    Height = 25
    Caption = 'A'
    TabOrder = 0
  end
  object btnB: TButton
    Left = 80
    Top = 44
    Width = 60
    Height = 25
    Caption = 'B'
    TabOrder = 1
  end
  object btnC: TButton
    Left = 152
    Top = 44
    Width = 60
    Height = 25
    Caption = 'C'
    TabOrder = 2
  end
end
)";

std::string LookForm(std::string_view color, std::string_view text) {
  return Replace(Replace(std::string(kLookForm), "COLOR", color), "TEXT", text);
}

struct IconTraits {
  using Handle = HICON;
  static Handle Empty() { return nullptr; }
  static void Release(Handle icon) { DestroyIcon(icon); }
};

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// The form's background as it erases it.
Pixels Background(HWND form) {
  const SIZE size = ClientSize(form);
  Canvas canvas(size.cx, size.cy);
  SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
  return canvas.Read();
}

// What a control paints, as it paints it on the screen.
struct Painted {
  Pixels pixels;
  int width = 0;
};
Painted Paint(HWND control) {
  const SIZE size = ClientSize(control);
  Canvas canvas(size.cx, size.cy);
  canvas.Fill(RGB(1, 2, 3));
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
  return {canvas.Read(), size.cx};
}

int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The colour of the text's strokes: of the pixels, the one most unlike the
// background (font smoothing blends the edges).
COLORREF InkColour(const Pixels& pixels, COLORREF background) {
  COLORREF ink = background;
  for (const COLORREF p : pixels) {
    if (Distance(p, background) > Distance(ink, background)) ink = p;
  }
  return ink;
}

std::string Hex(COLORREF colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return buffer;
}

// Two system colours changed for the life of the object and put back
// afterwards, whatever happens in between.
class SystemColours {
 public:
  SystemColours() : saved_{GetSysColor(kElements[0]), GetSysColor(kElements[1])} {}
  ~SystemColours() { SetSysColors(2, kElements, saved_); }
  SystemColours(const SystemColours&) = delete;
  SystemColours& operator=(const SystemColours&) = delete;

  // Windows then sends WM_SYSCOLORCHANGE to the top-level windows and
  // repaints them all.
  static bool Set(COLORREF buttonFace, COLORREF windowText) {
    const COLORREF colours[] = {buttonFace, windowText};
    return SetSysColors(2, kElements, colours) != 0;
  }
  COLORREF SavedButtonFace() const { return saved_[0]; }
  COLORREF SavedWindowText() const { return saved_[1]; }

 private:
  static constexpr INT kElements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
  COLORREF saved_[2];
};

struct LookCase {
  const char* name;
  const char* formColour;
  const char* textColour;
  bool followsSystem;
  COLORREF fixedBackground, fixedText;  // when the colours are fixed
};

TEST(SystemColours, TheFormAndItsLabelsFollowAChangeWhileFixedColoursStay) {
  const LookCase cases[] = {
      {"system colours", "clBtnFace", "clWindowText", true, 0, 0},
      {"fixed colours", "clWhite", "clBlue", false, RGB(255, 255, 255), RGB(0, 0, 255)},
  };
  const COLORREF newFace = RGB(0x20, 0x60, 0x30), newText = RGB(0xF0, 0xE0, 0x10);
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemColours restore;
    ASSERT_NE(restore.SavedButtonFace(), newFace);
    TApplication application;
    TTestForm* form = CreateTestForm(application, LookForm(c.formColour, c.textColour));
    application.ProcessMessages();

    ASSERT_TRUE(SystemColours::Set(newFace, newText));
    application.ProcessMessages();

    const COLORREF background = c.followsSystem ? newFace : c.fixedBackground;
    const COLORREF text = c.followsSystem ? newText : c.fixedText;
    const Pixels erased = Background(form->Handle());
    ASSERT_FALSE(erased.empty());
    EXPECT_EQ(Hex(erased.back()), Hex(background)) << "the form's background";

    const Painted label = Paint(form->lbText->Handle());
    ASSERT_FALSE(label.pixels.empty());
    // The label is far wider than its text: its last pixel is background.
    EXPECT_EQ(Hex(label.pixels.back()), Hex(background)) << "the label's background";
    EXPECT_EQ(Hex(InkColour(label.pixels, background)), Hex(text)) << "the label's text";
  }
}

// Windows sends WM_SYSCOLORCHANGE to top-level windows only, and the
// controls, which keep colours of their own, learn of a change from their
// form. Wine repaints its buttons either way: the test watches who is told.
TEST(SystemColours, EveryControlIsToldOfAChange) {
  const SystemColours restore;
  TApplication application;
  TTestForm* form = CreateTestForm(application, LookForm("clBtnFace", "clWindowText"));
  application.ProcessMessages();
  const SentMessages sent({WM_SYSCOLORCHANGE});
  ASSERT_TRUE(sent.Hooked());
  ASSERT_TRUE(SystemColours::Set(RGB(0x20, 0x60, 0x30), RGB(0xF0, 0xE0, 0x10)));
  application.ProcessMessages();
  ASSERT_TRUE(sent.Received(form->Handle(), WM_SYSCOLORCHANGE)) << "the form itself was not told";
  for (const TControl* control : std::initializer_list<const TControl*>{form->lbText, form->btnA, form->btnB, form->btnC})
    EXPECT_TRUE(sent.Received(control->Handle(), WM_SYSCOLORCHANGE)) << control->Name;
}

// The entries of the GDI handle table that Wine keeps in each process's own
// memory, as Wine lays them out.
struct WineGdiHandleEntry {
  std::uint64_t object;
  std::uint32_t owner;
  std::uint16_t unique;
  std::uint8_t type;  // 0 for a free entry
  std::uint8_t flags;
  std::uint64_t userPointer;
};
static_assert(sizeof(WineGdiHandleEntry) == 24);
constexpr std::size_t kWineGdiHandles = 0x10000;

template <class T>
T At(std::uintptr_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
  return value;
}

// The table's address is in the process environment block; a 32-bit process
// of a 64-bit prefix has it only in its 64-bit block, which Wine keeps below
// 4 GB and names in the 32-bit thread block's GdiBatchCount.
const WineGdiHandleEntry* WineGdiHandleTable() {
  static_assert(sizeof(void*) == 4, "the offsets below are those of 32-bit blocks");
  PROCESS_BASIC_INFORMATION process{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof process, nullptr))
    return nullptr;
  if (const auto table = At<std::uint32_t>(reinterpret_cast<std::uintptr_t>(process.PebBaseAddress) + 0x94))
    return reinterpret_cast<const WineGdiHandleEntry*>(static_cast<std::uintptr_t>(table));
  struct {
    LONG exitStatus;
    void* teb;
    CLIENT_ID clientId;
    ULONG_PTR affinityMask;
    LONG priority, basePriority;
  } thread{};
  if (NtQueryInformationThread(GetCurrentThread(), ThreadBasicInformation, &thread, sizeof thread, nullptr))
    return nullptr;
  const auto teb64 = At<std::uint32_t>(reinterpret_cast<std::uintptr_t>(thread.teb) + 0xF70);
  if (!teb64) return nullptr;
  const auto peb64 = At<std::uint64_t>(teb64 + 0x60);
  if (!peb64 || peb64 > 0xFFFFFFFFu) return nullptr;
  const auto table = At<std::uint64_t>(static_cast<std::uintptr_t>(peb64) + 0xF8);
  if (table > 0xFFFFFFFFu) return nullptr;
  return reinterpret_cast<const WineGdiHandleEntry*>(static_cast<std::uintptr_t>(table));
}

// The count of the process's GDI objects. Windows keeps one; Wine's
// GetGuiResources does not (ERROR_CALL_NOT_IMPLEMENTED), so there the entries
// in use in its handle table are counted.
DWORD GdiObjects() {
  if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return count;
  const WineGdiHandleEntry* table = WineGdiHandleTable();
  if (!table) return 0;
  DWORD count = 0;
  for (std::size_t i = 0; i < kWineGdiHandles; ++i) count += table[i].type != 0;
  return count;
}

// The count sees what the process makes and frees.
TEST(GdiObjectCount, SeesBrushesMadeAndFreed) {
  const DWORD before = GdiObjects();
  ASSERT_GT(before, 0u) << "no count of GDI objects";
  {
    std::vector<UniqueBrush> brushes;
    brushes.reserve(5);
    for (int i = 0; i < 5; ++i) brushes.emplace_back(CreateSolidBrush(RGB(i, 2, 3)));
    EXPECT_EQ(GdiObjects(), before + 5);
  }
  EXPECT_EQ(GdiObjects(), before);
}

TEST(SystemColours, ManyChangesLeaveNoGdiObjectBehind) {
  const SystemColours restore;
  TApplication application;
  TTestForm* form = CreateTestForm(application, LookForm("clBtnFace", "clWindowText"));
  const auto changeAndPaint = [&](int i) {
    const BYTE level = static_cast<BYTE>(i * 5);
    ASSERT_TRUE(SystemColours::Set(RGB(level, 128, 255 - level), RGB(255 - level, level, 0)));
    application.ProcessMessages();
    UpdateWindow(form->Handle());
    Background(form->Handle());
    Paint(form->lbText->Handle());
  };
  changeAndPaint(0);
  const DWORD before = GdiObjects();
  ASSERT_GT(before, 0u) << "no count of GDI objects to compare";
  for (int i = 1; i <= 40; ++i) changeAndPaint(i);
  EXPECT_EQ(GdiObjects(), before);
}

// The icon group holds images drawn for each size; the window's small icon
// is the one of the system's small size, not the big one shrunk.
TEST_F(GuiTest, TheSmallIconIsTheIconGroupsImageOfTheSmallSize) {
  TTestForm* form = CreateTestForm(LookForm("clBtnFace", "clWindowText"));
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  const UniqueHandle<IconTraits> drawnForSize(static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
  ASSERT_TRUE(drawnForSize) << "the test program carries no MAINICON";
  ASSERT_NE(application_.Icon(), nullptr);

  const auto draw = [cx, cy](HICON icon) {
    Pixels both;
    Canvas canvas(cx, cy);
    for (const COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
      canvas.Fill(background);
      DrawIconEx(canvas.Dc(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
      const Pixels pixels = canvas.Read();
      both.insert(both.end(), pixels.begin(), pixels.end());
    }
    return both;
  };
  const Pixels expected = draw(drawnForSize.get());
  ASSERT_NE(draw(application_.Icon()), expected) << "the big icon shrunk looks like the small image";

  for (const HWND window : {form->Handle(), application_.Handle()}) {
    auto* const small = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    ASSERT_NE(small, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    const UniqueHandle<GdiObjectTraits<HBITMAP>> colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    GetObjectW(colour ? colour.get() : mask.get(), sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, cx);
    EXPECT_TRUE(draw(small) == expected) << "the small icon's pixels are not those of the " << cx << " x " << cy
                                         << " image";
  }
}

// An ampersand in a label's text marks the next character as a mnemonic and
// is not drawn; two draw one. The label's ink ends where the text as shown
// ends, not where the text as stored would.
TEST_F(GuiTest, AnAmpersandInALabelIsAMnemonicPrefixAndTwoShowOne) {
  TTestForm* form = CreateTestForm(LookForm("clWhite", "clBlack"));
  application_.ProcessMessages();
  const HWND label = form->lbText->Handle();
  ASSERT_EQ(form->lbText->Caption(), u"W&W&&W");

  const auto width = [label](const wchar_t* text) {
    ScreenTextDC dc(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text, lstrlenW(text), &size);
    return static_cast<int>(size.cx);
  };
  const int shown = width(L"WW&W"), stored = width(L"W&W&&W");
  ASSERT_GT(stored - shown, 6);

  const Painted painted = Paint(label);
  const COLORREF white = RGB(255, 255, 255);
  int inkEnd = 0;
  for (std::size_t i = 0; i < painted.pixels.size(); ++i) {
    if (painted.pixels[i] != white) inkEnd = std::max(inkEnd, static_cast<int>(i % painted.width) + 1);
  }
  EXPECT_LE(inkEnd, shown + 1) << "the text as stored is " << stored << " pixels wide, as shown " << shown;
  EXPECT_GE(inkEnd, shown - 4) << "the text as stored is " << stored << " pixels wide, as shown " << shown;
}

// The weight of the font that a control draws with, as the system has it.
LONG FontWeight(HWND control) {
  LOGFONTW font{};
  auto* const handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (!handle || !GetObjectW(handle, sizeof font, &font)) return -1;
  return font.lfWeight;
}

TEST_F(GuiTest, ABoldFontDrawsBoldAndTheFormsFontRegular) {
  TTestForm* form = CreateTestForm(LookForm("clBtnFace", "clWindowText"));
  EXPECT_EQ(FontWeight(form->lbText->Handle()), FW_BOLD) << "Font.Style = [fsBold]";
  EXPECT_EQ(FontWeight(form->btnA->Handle()), FW_NORMAL) << "the form's font";
}

// A label that word-wraps breaks its text at blanks onto the next line; one
// that does not is cut off at its right edge. A word wider than the label
// is cut off too: Windows truncates it in a static control of the style
// SS_LEFT unless SS_EDITCONTROL asks for the breaks of an edit control
// (Wine breaks it regardless, so that case is read from the style).
TEST(LabelText, AWordWrappingLabelBreaksItsTextAtBlanks) {
  const std::string blanks = "C:\\Program Files\\Java\\jre 1.8.0 update 401 of the many machines";
  const struct {
    const char* name;
    bool wordWrap;
    DWORD style;
  } cases[] = {
      {"wrapping", true, SS_LEFT},
      {"not wrapping", false, SS_LEFTNOWORDWRAP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TApplication application;
    const std::string description =
        Replace(Replace(LookForm("clWhite", "clBlack"), "'W&W&&W'", "'" + blanks + "'"), "AutoSize = False",
                std::string("AutoSize = False\n    WordWrap = ") + (c.wordWrap ? "True" : "False"));
    TTestForm* form = CreateTestForm(application, description);
    application.ProcessMessages();
    const HWND label = form->lbText->Handle();
    const auto style = static_cast<DWORD>(GetWindowLongW(label, GWL_STYLE));
    EXPECT_EQ(style & SS_TYPEMASK, c.style);
    EXPECT_EQ(style & SS_EDITCONTROL, 0u);

    TEXTMETRICW metrics{};
    {
      ScreenTextDC dc(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
      GetTextMetricsW(dc.get(), &metrics);
    }
    const Painted painted = Paint(label);
    ASSERT_FALSE(painted.pixels.empty());
    const int height = static_cast<int>(painted.pixels.size()) / painted.width;
    ASSERT_GT(height, metrics.tmHeight + 4) << "the label has no room for a second line";
    const COLORREF white = RGB(255, 255, 255);
    bool inkBelowFirstLine = false;
    int inkEnd = 0;
    for (std::size_t i = 0; i < painted.pixels.size(); ++i) {
      if (painted.pixels[i] == white) continue;
      inkBelowFirstLine |= static_cast<int>(i) / painted.width >= metrics.tmHeight;
      inkEnd = std::max(inkEnd, static_cast<int>(i % painted.width) + 1);
    }
    EXPECT_EQ(inkBelowFirstLine, c.wordWrap) << "text on the second line";
    if (!c.wordWrap) {
      EXPECT_GE(inkEnd, painted.width - 8) << "the text stops short of the label's right edge";
    }
  }
}

// The work area set for the life of the object and put back afterwards.
class WorkArea {
 public:
  WorkArea() { SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0); }
  ~WorkArea() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  static bool Set(RECT area) { return SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0) != 0; }

 private:
  RECT saved_{};
};

// A taskbar takes its part of the screen: the window is centred on the rest.
TEST(Placement, TheWindowIsCentredOnTheWorkAreaNotOnTheWholeScreen) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const struct {
    const char* name;
    RECT area;
  } cases[] = {
      {"taskbar at the bottom", {0, 0, width, height - 120}},
      {"taskbar at the left", {260, 0, width, height}},
      {"taskbar at the top", {0, 90, width, height}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkArea restore;
    ASSERT_TRUE(WorkArea::Set(c.area));
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ASSERT_TRUE(EqualRect(&area, &c.area)) << "the work area did not change";

    TApplication application;
    TTestForm* form = CreateTestForm(application, LookForm("clBtnFace", "clWindowText"));
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    EXPECT_NEAR(window.left - area.left, area.right - window.right, 1);
    EXPECT_NEAR(window.top - area.top, area.bottom - window.bottom, 1);
  }
}

}  // namespace
}  // namespace velmor::test
