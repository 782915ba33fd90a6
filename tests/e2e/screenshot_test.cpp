// Pictures of the window as a user sees it, frame included, with a Java home
// found and with none, at 96 and 144 dpi. Wine draws window frames only in a
// virtual desktop, so the test makes one for its own thread and starts the
// launchers there. tests/e2e/screenshots.sh runs these (VELMOR_SCREENSHOTS
// set) and turns the pictures left in VELMOR_ARTIFACTS_DIR into PNG files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/Scenario.h"
#include "platform/UniqueHandle.h"
#include "support/Environment.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace e2e {
namespace {

using velmor::test::EnvironmentVariable;

constexpr wchar_t kDesktop[] = L"VelmorShots";
constexpr wchar_t kDesktopsKey[] = L"Software\\Wine\\Explorer\\Desktops";
constexpr wchar_t kDesktopSize[] = L"800x600";
constexpr DWORD kPaintTimeoutMs = 10000;

using Rgb = std::uint32_t;  // 0xRRGGBB

int Distance(Rgb a, Rgb b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8)
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return sum;
}

// Text and glyph strokes stand out from what they are drawn on by far more
// than this; shading and gradients do not.
constexpr int kInk = 96;

std::string Describe(const RECT& r) {
  std::ostringstream out;
  out << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
  return out.str();
}

// The screen of the thread's desktop as it is drawn.
class Picture {
 public:
  static Picture OfScreen() {
    Picture picture;
    HDC screen = GetDC(nullptr);
    picture.width_ = GetDeviceCaps(screen, HORZRES);
    picture.height_ = GetDeviceCaps(screen, VERTRES);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width_;
    info.bmiHeader.biHeight = -picture.height_;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    if (bitmap && memory) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      BitBlt(memory, 0, 0, picture.width_, picture.height_, screen, 0, 0, SRCCOPY);
      GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      picture.pixels_.assign(pixels, pixels + static_cast<size_t>(picture.width_) * picture.height_);
      for (auto& p : picture.pixels_) p &= 0xFFFFFF;
      SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return picture;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  Rgb At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // The colour that covers most of the rectangle.
  Rgb Dominant(const RECT& r) const {
    std::map<Rgb, int> counts;
    ForEach(r, [&](Rgb p) { ++counts[p]; });
    Rgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
      if (count > most) best = colour, most = count;
    return best;
  }

  // Pixels of the rectangle that stand out from colour.
  int Ink(const RECT& r, Rgb colour) const {
    int n = 0;
    ForEach(r, [&](Rgb p) { n += Distance(p, colour) > kInk; });
    return n;
  }

  // Pixels of the rectangle that have exactly this colour.
  int Matching(const RECT& r, Rgb colour) const {
    int n = 0;
    ForEach(r, [&](Rgb p) { n += p == colour; });
    return n;
  }

  // The smallest rectangle holding every pixel of another colour than background.
  RECT Extent(Rgb background) const {
    RECT r{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y) != background) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }

  // 24-bit BMP, which every viewer and ImageMagick read.
  bool Save(const std::wstring& path) const {
    const int stride = (width_ * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width_;
    info.biHeight = height_;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * height_;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    std::string row(stride, '\0');
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Rgb p = At(x, y);
        row[x * 3] = static_cast<char>(p & 0xFF);
        row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
      }
      bytes += row;
    }
    return velmor::test::WriteFile(path, bytes);
  }

 private:
  template <class F>
  void ForEach(const RECT& r, F f) const {
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height_); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, width_); ++x) f(At(x, y));
  }

  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

RECT ScreenRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

RECT ClientScreenRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT Inset(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// Where the window must be drawn: its client area as big as the layout at
// this resolution, its frame as Windows makes one for its style, centred in
// the work area.
RECT ExpectedFrame(HWND window, int dpi) {
  const int textHeight = FormTextHeightAt(dpi);
  RECT r{0, 0, MulDiv(433, textHeight, 13), MulDiv(108, textHeight, 13)};
  // The frame grows with the resolution too; this program's own metrics are
  // those of the resolution it started at, hence the explicit one.
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjust = reinterpret_cast<AdjustForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (!adjust || !adjust(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), static_cast<UINT>(dpi)))
    ADD_FAILURE() << "AdjustWindowRectExForDpi is missing or failed";
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  const LONG left = work.left + (work.right - work.left - width) / 2;
  const LONG top = work.top + (work.bottom - work.top - height) / 2;
  return {left, top, left + width, top + height};
}

// What is wrong with the picture, one line each; empty when it shows the
// window as a user should see it.
std::string Problems(const Picture& picture, const MainWindow& main, const RECT& expected, int tolerance) {
  std::ostringstream problems;
  if (picture.Empty()) return "nothing could be read from the screen\n";
  const Rgb background = picture.At(0, 0);
  const int w = picture.Width() - 1, h = picture.Height() - 1;
  if (picture.At(w, 0) != background || picture.At(0, h) != background || picture.At(w, h) != background)
    problems << "the desktop's corners differ: something else is on the screen\n";

  // The frame: everything drawn lies within it, and its edges are whole lines.
  const RECT drawn = picture.Extent(background);
  if (std::abs(drawn.left - expected.left) > tolerance || std::abs(drawn.top - expected.top) > tolerance ||
      std::abs(drawn.right - expected.right) > tolerance || std::abs(drawn.bottom - expected.bottom) > tolerance)
    problems << "the window is drawn at " << Describe(drawn) << ", expected " << Describe(expected) << "\n";
  const RECT edges[] = {{drawn.left, drawn.top, drawn.right, drawn.top + 1},
                        {drawn.left, drawn.bottom - 1, drawn.right, drawn.bottom},
                        {drawn.left, drawn.top, drawn.left + 1, drawn.bottom},
                        {drawn.right - 1, drawn.top, drawn.right, drawn.bottom}};
  for (const RECT& edge : edges) {
    const int length = (edge.right - edge.left) * (edge.bottom - edge.top);
    if (picture.Matching(edge, background) > length / 10)
      problems << "the frame's edge " << Describe(edge) << " is not a whole line\n";
  }

  // The caption bar above the client area: a colour of its own, with the
  // title, icon and frame buttons on it.
  const RECT client = ClientScreenRect(main.window);
  const Rgb face = picture.Dominant(client);
  const RECT caption{client.left, drawn.top + 2, client.right, client.top - 2};
  if (caption.bottom - caption.top < 10) {
    problems << "no caption bar above the client area (" << Describe(caption) << ")\n";
  } else {
    const Rgb bar = picture.Dominant(caption);
    if (Distance(bar, background) < kInk / 2 || Distance(bar, face) < kInk / 2)
      problems << "the caption bar has the colour of the desktop or of the client area\n";
    if (picture.Ink(caption, bar) < 40) problems << "the caption bar is blank\n";
  }

  // The controls: text on both buttons and both labels.
  const struct {
    const char* name;
    HWND control;
  } controls[] = {{"Start", main.start}, {"Exit", main.exit}, {"Label1", main.label1}, {"lbJavaHome", main.javaHome}};
  for (const auto& c : controls) {
    const RECT r = ScreenRectOf(c.control);
    const RECT middle = Inset(r, (r.right - r.left) / 5, (r.bottom - r.top) / 5);
    const bool label = c.control == main.label1 || c.control == main.javaHome;
    const RECT area = label ? r : middle;  // a label's text starts at its left edge
    if (picture.Ink(area, picture.Dominant(r)) < 15) problems << c.name << " at " << Describe(r) << " shows no text\n";
  }
  return problems.str();
}

struct ShotCase {
  const char* name;  // of the picture and the test
  int dpi;
  bool found;
};

const ShotCase kShots[] = {
    {"launcher-found-96dpi", 96, true},
    {"launcher-missing-96dpi", 96, false},
    {"launcher-found-144dpi", 144, true},
    {"launcher-missing-144dpi", 144, false},
};

struct DesktopTraits {
  using Handle = HDESK;
  static Handle Empty() { return nullptr; }
  static void Release(Handle desktop) { CloseDesktop(desktop); }
};

class Screenshot : public testing::TestWithParam<ShotCase> {
 protected:
  // Wine makes a desktop a virtual one, drawn in a window of its own with
  // the frames of the windows on it, when a size is registered for its name.
  static void SetUpTestSuite() {
    if (EnvironmentVariable(L"VELMOR_SCREENSHOTS").empty()) return;
    previous_ = GetThreadDesktop(GetCurrentThreadId());
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopsKey, kDesktop, REG_SZ, kDesktopSize, sizeof kDesktopSize),
              ERROR_SUCCESS);
    desktop_.reset(CreateDesktopW(kDesktop, nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    ASSERT_TRUE(desktop_) << "CreateDesktopW failed: " << GetLastError();
    ASSERT_TRUE(SetThreadDesktop(desktop_.get())) << "SetThreadDesktop failed: " << GetLastError();
  }
  static void TearDownTestSuite() {
    if (!desktop_) return;
    SetThreadDesktop(previous_);
    desktop_.reset();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopsKey, kDesktop);
  }
  void SetUp() override {
    if (EnvironmentVariable(L"VELMOR_SCREENSHOTS").empty())
      GTEST_SKIP() << "run by tests/e2e/screenshots.sh, which sets VELMOR_SCREENSHOTS";
    ASSERT_TRUE(desktop_) << "no virtual desktop";
  }

  static inline velmor::UniqueHandle<DesktopTraits> desktop_;
  static inline HDESK previous_ = nullptr;
};

TEST_P(Screenshot, ShowsTheWindowAsAUserSeesIt) {
  const ShotCase& c = GetParam();
  const std::wstring artifacts = EnvironmentVariable(L"VELMOR_ARTIFACTS_DIR");
  ASSERT_FALSE(artifacts.empty()) << "VELMOR_ARTIFACTS_DIR is not set";

  ScreenResolution dpi(c.dpi);
  Scenario run;
  if (c.found)
    run.registry.Write({StringValue(View::Bits32, L"", L"CurrentVersion", L"1.8"),
                        StringValue(View::Bits32, L"1.8", L"JavaHome", L"C:\\Program Files\\Java\\jre1.8.0_401")});
  const MainWindow main = run.StartAndFindWindow(kDesktop);
  ASSERT_TRUE(main.Complete());

  // Painting comes last among the window's messages: look until the picture
  // is right or the time is up, and keep the last one either way.
  const RECT expected = ExpectedFrame(main.window, c.dpi);
  const int tolerance = c.dpi == 96 ? 2 : 4;
  Picture picture;
  std::string problems;
  const ULONGLONG deadline = GetTickCount64() + kPaintTimeoutMs;
  do {
    Sleep(100);
    picture = Picture::OfScreen();
    problems = Problems(picture, main, expected, tolerance);
  } while (!problems.empty() && GetTickCount64() < deadline);

  std::wstring path = artifacts;
  if (path.back() != L'\\') path += L'\\';
  path += std::wstring(c.name, c.name + std::char_traits<char>::length(c.name)) + L".bmp";
  EXPECT_TRUE(picture.Save(path)) << "cannot write " << velmor::test::Narrow(path);
  EXPECT_EQ(problems, "") << "in " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Window, Screenshot, testing::ValuesIn(kShots),
                         [](const testing::TestParamInfo<ShotCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (*p != '-') name += *p;
                           return name;
                         });

}  // namespace
}  // namespace e2e
