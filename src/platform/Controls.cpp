/*
 * Implements the font, label and button controls that a form reads from its resource and then
 * turns into child windows. Properties arrive one at a time through ReadProperty: each subclass
 * handles its own names and passes the rest down to TControl, which hands font names to
 * TFont::Apply and reports anything left through property.Unknown(). ScaleBy adjusts the stored
 * geometry before CreateHandle builds the window and its font. TextChanged then runs after
 * creation and after each caption change, and that is where a label with AutoSize measures itself.
 * A button's click calls a member function of its owning form.
 */
#include "platform/Controls.h"

#include <new>

#include "core/Exceptions.h"
#include "platform/Forms.h"
#include "platform/WideText.h"

namespace velmor {

COLORREF ColorToRGB(TColor color) {
  // A system colour keeps its index in the low byte, so clBtnFace becomes
  // GetSysColor(COLOR_BTNFACE); any other value keeps only its low three bytes as RGB.
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

UniqueFont TFont::CreateHandle() const {
  // Width 0 lets the system derive the width from the height, and a negative Height such as the
  // default -11 asks for a character height of 11 pixels.
  HFONT font = CreateFontW(Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, Underline, StrikeOut,
                           static_cast<BYTE>(Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, W(Name));
  if (!font) throw Exception(u"Cannot create the font " + Name);
  return UniqueFont(font);
}

bool TFont::Apply(const form::PropertyReader& property) {
  const std::string& name = property.Name();
  if (name == "Font.Name") {
    Name = property.String();
    // LF_FACESIZE counts the terminating null, so a name of LF_FACESIZE characters or more cannot
    // be a face name and is reported invalid.
    if (Name.size() >= LF_FACESIZE) property.Invalid();
  } else if (name == "Font.Height") {
    Height = property.Int();
  } else if (name == "Font.Charset") {
    Charset = property.Charset();
  } else if (name == "Font.Color") {
    Color = property.Color();
  } else if (name == "Font.Style") {
    // The set replaces all four styles, so an empty set gives a plain font and any unknown member
    // is reported invalid.
    Bold = Italic = Underline = StrikeOut = false;
    for (const std::string& style : property.SetValue()) {
      if (style == "fsBold") Bold = true;
      else if (style == "fsItalic") Italic = true;
      else if (style == "fsUnderline") Underline = true;
      else if (style == "fsStrikeOut") StrikeOut = true;
      else property.Invalid();
    }
  } else {
    // False lets the caller try its own property names or report the name as unknown.
    return false;
  }
  return true;
}

void TControl::SetCaption(const Text& caption) {
  caption_ = caption;
  // The window keeps its own copy of the text; the system refuses it only
  // when it has no room for it. A label still showing its old text would
  // tell the user something false, so the failure is reported instead.
  if (hwnd_ && !SetWindowTextW(hwnd_, W(caption_))) throw std::bad_alloc();
  // This runs even without a window, and the label's override then returns early.
  TextChanged();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Without a window only enabled_ changes, and CreateHandle later turns it into WS_DISABLED.
  if (hwnd_) EnableWindow(hwnd_, enabled);
}

void TControl::ReadProperty(const form::PropertyReader& property) {
  const std::string& name = property.Name();
  if (name == "Left") Left = property.Int();
  else if (name == "Top") Top = property.Int();
  else if (name == "Width") Width = property.Int();
  else if (name == "Height") Height = property.Int();
  else if (name == "Caption") caption_ = property.String();
  else if (name == "Enabled") enabled_ = property.Bool();
  else if (name == "Visible") Visible = property.Bool();
  else if (name == "ParentFont") ParentFont = property.Bool();
  else if (Font.Apply(property)) ParentFont = false;
  else property.Unknown();
}

void TControl::ScaleBy(int multiplier, int divider) {
  Left = MulDiv(Left, multiplier, divider);
  Top = MulDiv(Top, multiplier, divider);
  Width = MulDiv(Width, multiplier, divider);
  Height = MulDiv(Height, multiplier, divider);
  // MulDiv rounds, for example a Width of 75 with 16/13 gives 92. A control on the parent font
  // leaves its own Font alone, because the form scales that font.
  if (!ParentFont) Font.Height = MulDiv(Font.Height, multiplier, divider);
}

void TControl::CreateHandle(HWND parent, const TFont& parentFont) {
  const TFont& font = ParentFont ? parentFont : Font;
  font_ = font.CreateHandle();
  // The colour is fixed here, and the form reads it through TextColor when the control asks for
  // its colours.
  textColor_ = font.Color;
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (Visible ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED) |
                      WindowStyle();
  hwnd_ = CreateWindowExW(0, WindowClass(), W(caption_), style, Left, Top, Width, Height, parent, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) throw Exception(u"Error creating control " + Latin1ToText(Name));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  TextChanged();
}

DWORD TLabel::WindowStyle() const {
  return (WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | (ShowAccelChar ? 0 : SS_NOPREFIX);
}

void TLabel::ReadProperty(const form::PropertyReader& property) {
  const std::string& name = property.Name();
  if (name == "AutoSize") AutoSize = property.Bool();
  else if (name == "WordWrap") WordWrap = property.Bool();
  else if (name == "ShowAccelChar") ShowAccelChar = property.Bool();
  else TControl::ReadProperty(property);
}

void TLabel::TextChanged() {
  if (!AutoSize || !Handle()) return;
  Text text = Caption();
  // An empty label keeps the height of one line.
  if (text.empty() || (ShowAccelChar && text == u"&")) text += u' ';
  // With WordWrap the width stays fixed and DT_CALCRECT finds the height. Width 0 lets it widen
  // the rectangle to the longest line.
  RECT rect{0, 0, WordWrap ? Width : 0, 0};
  const UINT format = DT_CALCRECT | DT_EXPANDTABS | (WordWrap ? DT_WORDBREAK : 0) | (ShowAccelChar ? 0 : DT_NOPREFIX);
  {
    // Unmeasured, the label keeps the size the form gave it, which shows its
    // text at the designed font; a size made of a failed measure would hide it.
    ScreenTextDC dc(FontHandle());
    if (!dc.get() || !DrawTextW(dc.get(), W(text), static_cast<int>(text.size()), &rect, format)) return;
  }
  Width = rect.right - rect.left;
  Height = rect.bottom - rect.top;
  SetWindowPos(Handle(), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TButton::ReadProperty(const form::PropertyReader& property) {
  const std::string& name = property.Name();
  if (name == "TabOrder") TabOrder = property.Int();
  else if (name == "TabStop") TabStop = property.Bool();
  else if (name == "OnClick") OnClick = Owner().FindHandler(property.Ident());
  else TControl::ReadProperty(property);
}

void TButton::Click() {
  // OnClick stays null when the stream named no handler; otherwise the handler runs on the owning
  // form with this button as Sender.
  if (OnClick) (Owner().*OnClick)(this);
}

void TButton::SetDefaultLook(bool isDefault) {
  if (Handle()) SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace velmor
