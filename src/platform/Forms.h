#pragma once
// A form: a top-level window whose layout, controls and event bindings come
// from a form resource named after its class.
#include <windows.h>

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/FormStream.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace velmor {

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poDesktopCenter };

// What a form class offers its form resource by name: the fields that
// receive its controls and the handlers its events name. Looked up once,
// while the form is read; a resource without a control for every field
// cannot be read. Build the entries with Field and Handler below.
struct FormField {
  std::string_view name;
  TButton* TForm::*button;  // one of the two is set
  TLabel* TForm::*label;
};
struct FormHandler {
  std::string_view name;
  TNotifyEvent handler;
};
struct NameTable {
  std::span<const FormField> fields;
  std::span<const FormHandler> handlers;
};

class TForm : public Window, public TComponent {
 public:
  explicit TForm(Text className) : className_(std::move(className)) {}
  ~TForm() override { DestroyHandle(); }

  const Text& ClassName() const { return className_; }
  const Text& Caption() const { return caption_; }
  void SetCaption(const Text& caption);
  TNotifyEvent OnCreate = nullptr;

  // Asks the form to close. The main form ends the application by posting
  // the quit request; the window itself is neither hidden nor destroyed.
  void Close();
  void Show();

  // Throws EReadError when the class has no handler of that name.
  TNotifyEvent FindHandler(const std::string& name) const;

 protected:
  virtual NameTable Names() const { return {}; }
  // By default the form resource named after the class, upper-cased.
  virtual form::Component ReadDescription() const;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TApplication;
  // Building, in the order the application runs these: read the
  // description, create the window (hidden), run OnCreate, show it if the
  // description sets Visible.
  void Load();
  void CreateHandle(HWND owner, bool ownsTaskbarButton);
  void DoCreate();
  // The controls' windows go with the form's (see ~TApplication).
  void DestroyHandle();

  bool Owns(HWND hwnd) const;
  // Tab and Shift+Tab move between the buttons and show the focus, Enter
  // clicks the focused one, Alt shows the access keys. True when handled.
  bool PreTranslateMessage(const MSG& message);
  void ShowKeyboardCues(WORD cues);
  // Draws the button that has the focus as the default button and keeps it
  // to give the focus back on activation.
  void NoteFocus();

  void ReadFormProperty(const form::PropertyReader& property);
  void ReadControl(const form::Component& child);
  void ScaleToScreen();
  DWORD WindowStyle() const;
  void PlaceOnFirstShow();
  HBRUSH BackgroundBrush() const;
  TControl* ControlOf(HWND hwnd) const;
  TButton* ButtonOf(HWND hwnd) const;
  void Focus(HWND button);
  void FocusNext(bool forward);
  void RestoreFocus();

  Text className_;
  Text caption_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int clientWidth_ = -1;
  int clientHeight_ = -1;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  TColor color_ = clBtnFace;
  TFont font_;
  bool visible_ = false;
  int pixelsPerInch_ = 0;
  int textHeight_ = 0;
  bool shown_ = false;

  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<TButton*> buttons_;  // the buttons among controls_, in tab order
  HWND focused_ = nullptr;         // one of buttons_
  UniqueFont fontHandle_;
  UniqueBrush brush_;  // only for a fixed colour
};

template <class F>
constexpr FormField Field(std::string_view name, TButton* F::*member) {
  return {name, static_cast<TButton* TForm::*>(member), nullptr};
}

template <class F>
constexpr FormField Field(std::string_view name, TLabel* F::*member) {
  return {name, nullptr, static_cast<TLabel* TForm::*>(member)};
}

// The handler is a template argument: a member pointer converted from a
// constant, unlike one from a function parameter, stays a constant
// expression for every compiler, so a table of handlers needs no code run at
// start-up.
template <auto handler>
constexpr FormHandler Handler(std::string_view name) noexcept {
  return {name, static_cast<TNotifyEvent>(handler)};
}

}  // namespace velmor
