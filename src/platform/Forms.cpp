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

bool CanFocus(HWND button) { return button && IsWindowEnabled(button) && IsWindowVisible(button); }

// Tab and the first focus visit only the buttons that are tab stops.
bool TakesTab(const TButton& button) { return button.TabStop && CanFocus(button.Handle()); }

}  // namespace

void TForm::DestroyHandle() {
  DestroyWindowHandle();
  for (auto& control : controls_) control->HandleDestroyed();
  focused_ = nullptr;
}

void TForm::SetCaption(const Text& caption) {
  caption_ = caption;
  if (Handle()) SetWindowTextW(Handle(), W(caption_));
}

form::Component TForm::ReadDescription() const {
  return form::ReadBinary(LoadRawResource(ResourceName(className_)));
}

TNotifyEvent TForm::FindHandler(const std::string& name) const {
  for (const FormHandler& entry : Names().handlers) {
    if (entry.name == name) return entry.handler;
  }
  throw EReadError(u"Invalid property value: no handler named " + Latin1ToText(name));
}

void TForm::Load() {
  const form::Component root = ReadDescription();
  if (Latin1ToText(root.className) != className_)
    throw EReadError(u"Resource of " + className_ + u" describes class " + Latin1ToText(root.className));
  Name = root.name;
  for (const form::Property& property : root.properties) ReadFormProperty(form::PropertyReader(Name, property));
  for (const form::Component& child : root.children) ReadControl(child);
  // The form's code reaches its fields without checking them: a field left
  // null would fault there, where no handler can catch it.
  for (const FormField& field : Names().fields) {
    if (field.button ? !(this->*field.button) : !(this->*field.label))
      throw EReadError(u"Field " + Latin1ToText(field.name) + u" has no control");
  }
  ScaleToScreen();
}

void TForm::ReadControl(const form::Component& child) {
  if (!child.children.empty()) throw EReadError(u"Control " + Latin1ToText(child.name) + u" cannot hold controls");
  TButton* button = nullptr;
  TLabel* label = nullptr;
  auto add = [this](auto control) {
    auto* added = control.get();
    controls_.push_back(std::move(control));
    return added;
  };
  if (child.className == "TButton") button = add(std::make_unique<TButton>(*this));
  else if (child.className == "TLabel") label = add(std::make_unique<TLabel>(*this));
  else throw EReadError(u"Class " + Latin1ToText(child.className) + u" not found");

  TControl& control = *controls_.back();
  control.Name = child.name;
  for (const form::Property& property : child.properties)
    control.ReadProperty(form::PropertyReader(child.name, property));
  // Buttons go in tab order; those with the same TabOrder stay in stream order.
  if (button) {
    const auto byTabOrder = [](const TButton* a, const TButton* b) { return a->TabOrder < b->TabOrder; };
    buttons_.insert(std::upper_bound(buttons_.begin(), buttons_.end(), button, byTabOrder), button);
  }
  for (const FormField& field : Names().fields) {
    if (field.name != child.name) continue;
    if (button && field.button) this->*field.button = button;
    else if (label && field.label) this->*field.label = label;
    else throw EReadError(u"Field " + Latin1ToText(child.name) + u" has another type than its control");
  }
}

void TForm::ReadFormProperty(const form::PropertyReader& property) {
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
  else if (name == "OnCreate") OnCreate = FindHandler(property.Ident());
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
  // 0: the screen could not be asked (no device context to be had); the
  // designed sizes are then the best guess, not a font of height 0.
  const int dpi = ScreenPixelsPerInch();
  if (pixelsPerInch_ <= 0 || textHeight_ <= 0 || dpi <= 0 || dpi == pixelsPerInch_) return;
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
  if (!IsSystemColor(color_)) brush_ = UniqueBrush(CreateSolidBrush(ColorToRGB(color_)));
  fontHandle_ = font_.CreateHandle();
  CreateWindowHandle(W(className_), Application->Icon(), caption_, style, exStyle, bounds,
                     ownsTaskbarButton ? nullptr : owner);
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_.get()), FALSE);
  for (auto& control : controls_) control->CreateHandle(Handle(), font_);
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  try {
    (this->*OnCreate)(this);
  } catch (...) {
    Application->HandleException();
  }
}

void TForm::Show() {
  if (!Handle()) return;
  PlaceOnFirstShow();
  visible_ = true;
  if (!IsWindowVisible(Handle())) ShowWindow(Handle(), SW_SHOWNORMAL);
}

void TForm::PlaceOnFirstShow() {
  if (std::exchange(shown_, true) || position_ == TPosition::poDesigned) return;
  RECT area{};
  // Without a work area the whole screen will do: an empty rectangle would
  // put the window's middle at the screen's corner.
  if (position_ != TPosition::poScreenCenter || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT window{};
  GetWindowRect(Handle(), &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Close() {
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (Handle()) {
    ShowWindow(Handle(), SW_HIDE);
  }
}

// A system colour is looked up at every paint: the user may switch schemes
// (high contrast) while the launcher runs. The system owns those brushes.
HBRUSH TForm::BackgroundBrush() const {
  return IsSystemColor(color_) ? GetSysColorBrush(color_ & 0xFF) : brush_.get();
}

bool TForm::Owns(HWND hwnd) const { return Handle() && hwnd && (hwnd == Handle() || IsChild(Handle(), hwnd)); }

TControl* TForm::ControlOf(HWND hwnd) const {
  for (const auto& control : controls_) {
    if (hwnd && control->Handle() == hwnd) return control.get();
  }
  return nullptr;
}

TButton* TForm::ButtonOf(HWND hwnd) const {
  for (TButton* button : buttons_) {
    if (hwnd && button->Handle() == hwnd) return button;
  }
  return nullptr;
}

// Called after every message the application handles and at deactivation,
// when the focus is still where the user left it, as the dialog manager
// keeps it. A click moves the focus inside the button's own window
// procedure; learning of it here spares subclassing every button.
void TForm::NoteFocus() {
  const HWND focus = GetFocus();
  if (focus == focused_ || !ButtonOf(focus)) return;
  focused_ = focus;
  for (TButton* button : buttons_) button->SetDefaultLook(button->Handle() == focus);
}

void TForm::Focus(HWND button) {
  SetFocus(button);
  NoteFocus();
}

void TForm::FocusNext(bool forward) {
  const auto count = static_cast<std::ptrdiff_t>(buttons_.size());
  const auto current = std::find(buttons_.begin(), buttons_.end(), ButtonOf(GetFocus()));
  std::ptrdiff_t index = current == buttons_.end() ? (forward ? -1 : count) : current - buttons_.begin();
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    index = ((forward ? index + 1 : index - 1) % count + count) % count;
    if (TakesTab(*buttons_[index])) {
      Focus(buttons_[index]->Handle());
      return;
    }
  }
}

// Focus goes back to the button that had it before the window lost the
// activation, or to the first button that can take it. Left to
// DefWindowProc, activation would put the focus on the form itself, where
// Enter does nothing.
void TForm::RestoreFocus() {
  HWND target = CanFocus(focused_) ? focused_ : nullptr;
  for (auto button = buttons_.begin(); !target && button != buttons_.end(); ++button) {
    if (TakesTab(**button)) target = (*button)->Handle();
  }
  if (target) Focus(target);
}

// A window opened with the mouse starts with its focus rectangles and
// access-key underlines hidden; once the keyboard is in use they show, as in
// a dialog. Told to the top-level window, DefWindowProc passes the change on
// to every control.
void TForm::ShowKeyboardCues(WORD cues) {
  SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, cues), 0);
}

bool TForm::PreTranslateMessage(const MSG& message) {
  if (message.message == WM_SYSKEYDOWN && message.wParam == VK_MENU) {
    ShowKeyboardCues(UISF_HIDEACCEL);
    return false;
  }
  if (message.message != WM_KEYDOWN) return false;
  switch (message.wParam) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      ShowKeyboardCues(UISF_HIDEFOCUS);
      FocusNext(GetKeyState(VK_SHIFT) >= 0);
      return true;
    case VK_RETURN:
      if (TButton* button = ButtonOf(GetFocus()); button && CanFocus(button->Handle())) {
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
        if (TButton* button = ButtonOf(reinterpret_cast<HWND>(lParam))) button->Click();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        NoteFocus();
      } else if (!HIWORD(wParam)) {
        RestoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (!IsIconic(Handle())) RestoreFocus();
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(Handle(), &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, BackgroundBrush());
      return 1;
    }
    case WM_SYSCOLORCHANGE:
      // Sent to top-level windows only; the controls draw with system colours too.
      for (const auto& control : controls_) {
        if (control->Handle()) SendMessageW(control->Handle(), WM_SYSCOLORCHANGE, wParam, lParam);
      }
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      auto* const dc = reinterpret_cast<HDC>(wParam);
      if (const TControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
        SetTextColor(dc, ColorToRGB(control->TextColor()));
      SetBkColor(dc, ColorToRGB(color_));
      return reinterpret_cast<LRESULT>(BackgroundBrush());
    }
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

}  // namespace velmor
