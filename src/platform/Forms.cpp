#include "platform/Forms.h"

#include <algorithm>
#include <span>

#include "core/Exceptions.h"
#include "platform/Application.h"
#include "platform/WideText.h"

namespace velmor {

namespace {

// The resource of a form class is named after the class, upper-cased.
Text ResourceName(const Text& className) {
  Text name = className;
  for (char16_t& c : name) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return name;
}

std::span<const std::uint8_t> LoadRawResource(const Text& name) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC info = FindResourceW(module, W(name), RT_RCDATA);
  const HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EReadError(u"Resource " + name + u" not found");
  return {static_cast<const std::uint8_t*>(data), SizeofResource(module, info)};
}

std::unique_ptr<TControl> MakeControl(const std::string& className, TForm& owner) {
  if (className == "TLabel") return std::make_unique<TLabel>(owner);
  if (className == "TButton") return std::make_unique<TButton>(owner);
  throw EReadError(u"Class " + Latin1ToText(className) + u" not found");
}

}  // namespace

TForm::TForm(Text className)
    : Caption([this] { return caption_; },
              [this](const Text& text) {
                caption_ = text;
                if (HandleAllocated()) SetWindowTextW(WindowHandle(), W(caption_));
              }),
      Handle([this] { return WindowHandle(); }),
      className_(std::move(className)) {}

TForm::~TForm() { DestroyHandle(); }

void TForm::DestroyHandle() {
  DestroyWindowHandle();  // the controls' windows go with it
  for (auto& control : controls_) control->HandleDestroyed();
  activeButton_ = nullptr;
}

form::Component TForm::ReadDescription() const {
  return form::ReadBinary(LoadRawResource(ResourceName(className_)));
}

void TForm::ReadComponent(const form::Component& root) {
  if (Latin1ToText(root.className) != className_)
    throw EReadError(u"Resource of " + className_ + u" describes class " + Latin1ToText(root.className));
  Name = root.name;
  Published published;
  DeclarePublished(published);
  for (const form::Property& property : root.properties)
    ReadFormProperty(form::PropertyReader(Name, property), published);
  for (const form::Component& child : root.children) {
    if (!child.children.empty()) throw EReadError(u"Control " + Latin1ToText(child.name) + u" cannot hold controls");
    auto control = MakeControl(child.className, *this);
    control->Name = child.name;
    for (const form::Property& property : child.properties)
      control->ReadProperty(form::PropertyReader(child.name, property), published);
    published.AssignField(*control);
    controls_.push_back(std::move(control));
  }
  ScaleToScreen();
}

void TForm::ReadFormProperty(const form::PropertyReader& property, const Published& published) {
  const std::string& name = property.Name();
  if (name == "Left") left_ = property.Int();
  else if (name == "Top") top_ = property.Int();
  else if (name == "Width") width_ = property.Int();
  else if (name == "Height") height_ = property.Int();
  else if (name == "ClientWidth") clientWidth_ = property.Int();
  else if (name == "ClientHeight") clientHeight_ = property.Int();
  else if (name == "Caption") caption_ = property.String();
  else if (name == "Color") color_ = property.Color();
  else if (name == "Visible") visible_ = property.Bool();
  else if (name == "OldCreateOrder") property.Bool();  // OnCreate always runs after loading
  else if (name == "PixelsPerInch") pixelsPerInch_ = property.Int();
  else if (name == "TextHeight") textHeight_ = property.Int();
  else if (name == "OnCreate") OnCreate = published.FindMethod(property.Ident());
  else if (name == "BorderStyle") {
    const std::string& style = property.Ident();
    if (style == "bsSingle") borderStyle_ = TBorderStyle::bsSingle;
    else if (style == "bsSizeable") borderStyle_ = TBorderStyle::bsSizeable;
    else if (style == "bsDialog") borderStyle_ = TBorderStyle::bsDialog;
    else if (style == "bsNone") borderStyle_ = TBorderStyle::bsNone;
    else property.Invalid();
  } else if (name == "Position") {
    const std::string& position = property.Ident();
    if (position == "poDesigned") position_ = TPosition::poDesigned;
    else if (position == "poScreenCenter") position_ = TPosition::poScreenCenter;
    else if (position == "poDesktopCenter") position_ = TPosition::poDesktopCenter;
    else property.Invalid();
  } else if (!font_.Apply(property)) {
    property.Unknown();
  }
}

// The resource holds sizes for the resolution it was designed at. On a
// screen with another resolution the form's font grows with it, and then
// every size grows in the ratio of the font's new text height to the old.
void TForm::ScaleToScreen() {
  const int dpi = ScreenPixelsPerInch();
  if (pixelsPerInch_ <= 0 || textHeight_ <= 0 || dpi == pixelsPerInch_) return;
  font_.Height = MulDiv(font_.Height, dpi, pixelsPerInch_);
  const UniqueFont font = font_.CreateHandle();
  SIZE size{};
  {
    ScreenTextDC dc(font.get());
    GetTextExtentPoint32W(dc.get(), L"0", 1, &size);
  }
  const int multiplier = size.cy;
  const int divider = textHeight_;
  if (multiplier <= 0 || multiplier == divider) return;
  left_ = MulDiv(left_, multiplier, divider);
  top_ = MulDiv(top_, multiplier, divider);
  width_ = MulDiv(width_, multiplier, divider);
  height_ = MulDiv(height_, multiplier, divider);
  if (clientWidth_ >= 0) clientWidth_ = MulDiv(clientWidth_, multiplier, divider);
  if (clientHeight_ >= 0) clientHeight_ = MulDiv(clientHeight_, multiplier, divider);
  for (auto& control : controls_) control->ScaleBy(multiplier, divider);
  textHeight_ = multiplier;
}

DWORD TForm::WindowStyle() const {
  constexpr DWORD kIcons = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  switch (borderStyle_) {
    case TBorderStyle::bsNone: return WS_POPUP;
    case TBorderStyle::bsSingle: return WS_CAPTION | kIcons;
    case TBorderStyle::bsDialog: return WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    case TBorderStyle::bsSizeable: break;
  }
  return WS_CAPTION | WS_THICKFRAME | kIcons;
}

void TForm::CreateHandle(HWND owner, bool ownsTaskbarButton) {
  const DWORD style = WindowStyle() | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  const DWORD exStyle = (ownsTaskbarButton ? WS_EX_APPWINDOW : 0) |
                        (borderStyle_ == TBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0);
  RECT bounds{left_, top_, left_ + width_, top_ + height_};
  if (clientWidth_ >= 0 || clientHeight_ >= 0) {
    RECT client{0, 0, std::max(clientWidth_, 0), std::max(clientHeight_, 0)};
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
    if (clientWidth_ >= 0) bounds.right = left_ + (client.right - client.left);
    if (clientHeight_ >= 0) bounds.bottom = top_ + (client.bottom - client.top);
  }
  brush_ = UniqueBrush(CreateSolidBrush(ColorToRGB(color_)));
  fontHandle_ = font_.CreateHandle();
  const HICON icon = Application->Icon();
  CreateWindowHandle({W(className_.c_str()), icon, icon}, caption_, style, exStyle, bounds,
                     ownsTaskbarButton ? nullptr : owner);
  SendMessageW(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_.get()), FALSE);
  for (auto& control : controls_) control->CreateHandle(WindowHandle(), font_);
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (...) {
    Application->HandleException();
  }
}

void TForm::Show() {
  if (!HandleAllocated()) return;
  PlaceOnFirstShow();
  visible_ = true;
  if (!IsWindowVisible(WindowHandle())) ShowWindow(WindowHandle(), SW_SHOWNORMAL);
}

void TForm::PlaceOnFirstShow() {
  if (std::exchange(shown_, true) || position_ == TPosition::poDesigned) return;
  RECT area{};
  if (position_ == TPosition::poDesktopCenter)
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT window{};
  GetWindowRect(WindowHandle(), &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  SetWindowPos(WindowHandle(), nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Close() {
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (HandleAllocated()) {
    ShowWindow(WindowHandle(), SW_HIDE);
  }
}

bool TForm::Owns(HWND hwnd) const {
  return HandleAllocated() && hwnd && (hwnd == WindowHandle() || IsChild(WindowHandle(), hwnd));
}

TControl* TForm::ControlOf(HWND hwnd) const {
  for (const auto& control : controls_) {
    if (control->Handle() == hwnd) return control.get();
  }
  return nullptr;
}

std::vector<TButton*> TForm::TabOrderButtons() const {
  std::vector<TButton*> buttons;
  for (const auto& control : controls_) {
    if (auto* button = dynamic_cast<TButton*>(control.get()); button && button->TabStop) buttons.push_back(button);
  }
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const TButton* a, const TButton* b) { return a->TabOrder < b->TabOrder; });
  return buttons;
}

static bool CanFocus(const TButton& button) {
  return button.Handle() && IsWindowEnabled(button.Handle()) && IsWindowVisible(button.Handle());
}

TButton* TForm::FocusedButton() const { return dynamic_cast<TButton*>(ControlOf(GetFocus())); }

TButton* TForm::FirstFocusable() const {
  for (TButton* button : TabOrderButtons()) {
    if (CanFocus(*button)) return button;
  }
  return nullptr;
}

void TForm::FocusNext(bool forward) {
  const auto buttons = TabOrderButtons();
  if (buttons.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(buttons.size());
  const auto current = std::find(buttons.begin(), buttons.end(), FocusedButton());
  std::ptrdiff_t index = current == buttons.end() ? (forward ? -1 : count) : current - buttons.begin();
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    index = ((forward ? index + 1 : index - 1) % count + count) % count;
    if (CanFocus(*buttons[index])) {
      SetFocus(buttons[index]->Handle());
      return;
    }
  }
}

// Focus goes back to the button that had it before the window lost the
// activation, or to the first button that can take it. Left to
// DefWindowProc, activation would put the focus on the form itself, where
// Enter does nothing.
void TForm::RestoreFocus() {
  TButton* target = activeButton_ && CanFocus(*activeButton_) ? activeButton_ : FirstFocusable();
  if (target) SetFocus(target->Handle());
}

void TForm::ControlFocused(TControl& control) {
  auto* focused = dynamic_cast<TButton*>(&control);
  if (!focused) return;
  activeButton_ = focused;
  for (TButton* button : TabOrderButtons()) button->SetDefaultLook(button == focused);
}

bool TForm::PreTranslateMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  switch (message.wParam) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      FocusNext(GetKeyState(VK_SHIFT) >= 0);
      return true;
    case VK_RETURN:
      if (TButton* button = FocusedButton(); button && CanFocus(*button)) {
        button->Click();
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (auto* button = dynamic_cast<TButton*>(ControlOf(reinterpret_cast<HWND>(lParam)))) button->Click();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (!IsIconic(WindowHandle())) RestoreFocus();
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(WindowHandle(), &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush_.get());
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      if (const TControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
        SetTextColor(dc, ColorToRGB(control->TextColor()));
      SetBkColor(dc, ColorToRGB(color_));
      return reinterpret_cast<LRESULT>(brush_.get());
    }
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

}  // namespace velmor
