#pragma once
// The controls a form resource can hold: labels (STATIC windows, so their
// text can be read from outside) and push buttons.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/StreamValues.h"
#include "platform/UniqueHandle.h"

namespace velmor {

class TForm;

class TObject {
 public:
  virtual ~TObject() = default;
};

class TComponent : public TObject {
 public:
  std::string Name;
};

// An event handler: a member function of the form that owns the control.
using TNotifyEvent = void (TForm::*)(TObject* Sender);

// A colour: RGB, or a system colour index with the high byte 0xFF.
using TColor = std::int32_t;
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
inline constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr bool IsSystemColor(TColor color) { return (color & clSystemColor) == clSystemColor; }
// A system colour as the system defines it now.
COLORREF ColorToRGB(TColor color);

struct TFont {
  Text Name = u"Tahoma";
  int Height = -11;  // negative: character height in pixels
  int Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  UniqueFont CreateHandle() const;
  // Font.Name, Font.Height, ...; false when the name is no font property.
  bool Apply(const form::PropertyReader& property);
};

// A control's window is a child of its form's window: the form creates it and
// destroys it with its own window, before the control is freed.
class TControl : public TComponent {
 public:
  explicit TControl(TForm& owner) : owner_(owner) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const Text& Caption() const { return caption_; }
  void SetCaption(const Text& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  HWND Handle() const { return hwnd_; }
  TForm& Owner() const { return owner_; }

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  bool ParentFont = true;
  TFont Font;

  // Sets one stored property; throws EReadError for one it does not know.
  virtual void ReadProperty(const form::PropertyReader& property);
  void ScaleBy(int multiplier, int divider);
  // Creates the child window inside the form, with the form's font unless
  // the control has its own.
  void CreateHandle(HWND parent, const TFont& parentFont);
  void HandleDestroyed() { hwnd_ = nullptr; }
  TColor TextColor() const { return textColor_; }

 protected:
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD WindowStyle() const = 0;
  virtual void TextChanged() {}
  HFONT FontHandle() const { return font_.get(); }

 private:
  TForm& owner_;
  Text caption_;
  bool enabled_ = true;
  TColor textColor_ = clWindowText;
  UniqueFont font_;
  HWND hwnd_ = nullptr;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;

  bool AutoSize = true;
  bool WordWrap = false;
  bool ShowAccelChar = true;  // '&' marks a mnemonic and is not shown

  void ReadProperty(const form::PropertyReader& property) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Static"; }
  DWORD WindowStyle() const override;
  // With AutoSize the label takes the size of its text.
  void TextChanged() override;
};

class TButton : public TControl {
 public:
  using TControl::TControl;

  int TabOrder = -1;
  bool TabStop = true;
  TNotifyEvent OnClick = nullptr;

  void Click();
  // Drawn as the default button: the one Enter clicks.
  void SetDefaultLook(bool isDefault);
  void ReadProperty(const form::PropertyReader& property) override;

 protected:
  const wchar_t* WindowClass() const override { return L"Button"; }
  DWORD WindowStyle() const override { return BS_PUSHBUTTON | (TabStop ? WS_TABSTOP : 0); }
};

}  // namespace velmor
