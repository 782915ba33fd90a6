#pragma once
// A form: a top-level window whose layout, controls and event bindings come
// from a form resource named after its class.
#include <windows.h>

#include <memory>
#include <vector>

#include "core/FormStream.h"
#include "platform/Controls.h"
#include "platform/Property.h"
#include "platform/Published.h"
#include "platform/Window.h"

namespace velmor {

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poDesktopCenter };

class TForm : public Window, public TComponent {
 public:
  explicit TForm(Text className);
  ~TForm() override;

  const Text& ClassName() const { return className_; }

  Property<Text> Caption;
  ReadOnlyProperty<HWND> Handle;
  TNotifyEvent OnCreate;

  // Asks the form to close. The main form ends the application by posting
  // the quit request; the window itself is neither hidden nor destroyed.
  void Close();
  void Show();

  // Building, in the order the application runs these: read the
  // description, create the window (hidden), run OnCreate, show it if the
  // description sets Visible.
  void Load() { ReadComponent(ReadDescription()); }
  void ReadComponent(const form::Component& root);
  void CreateHandle(HWND owner, bool ownsTaskbarButton);
  void DoCreate();
  // Destroys the window and with it the controls' windows. The owner calls
  // it before freeing the form, so every message sent meanwhile finds the
  // form and its controls whole.
  void DestroyHandle();
  bool VisibleWhenCreated() const { return visible_; }

  bool Owns(HWND hwnd) const;
  // Keyboard navigation for messages to this form: Tab and Shift+Tab move
  // between the buttons, Enter clicks the focused one. True when handled.
  bool PreTranslateMessage(const MSG& message);
  void ControlFocused(TControl& control);

 protected:
  virtual void DeclarePublished(Published&) {}
  // By default the form resource named after the class, upper-cased.
  virtual form::Component ReadDescription() const;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadFormProperty(const form::PropertyReader& property, const Published& published);
  void ScaleToScreen();
  DWORD WindowStyle() const;
  void PlaceOnFirstShow();
  std::vector<TButton*> TabOrderButtons() const;
  TButton* FocusedButton() const;
  TButton* FirstFocusable() const;
  void FocusNext(bool forward);
  void RestoreFocus();
  TControl* ControlOf(HWND hwnd) const;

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
  TButton* activeButton_ = nullptr;
  UniqueFont fontHandle_;
  UniqueBrush brush_;
};

}  // namespace velmor
