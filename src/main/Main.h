#pragma once
// The Main unit: the launcher's one form and IsWow64. The Start handler
// reaches the core's StartApplication, whose RunAndWait(cmd, dir, platform)
// waits with this application's message processing.
#include "core/Text.h"
#include "platform/Forms.h"

namespace velmor {

class TForm1;
extern TForm1* Form1;

class TForm1 : public TForm {
 public:
  TForm1() : TForm(u"TForm1") {}
  // Form1 names the form only while it lives.
  ~TForm1() override {
    if (Form1 == this) Form1 = nullptr;
  }

  // Set from the form resource; the form owns the controls.
  TButton* btnStart = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* lbJavaHome = nullptr;
  TButton* btnExit = nullptr;

  // The launcher state: filled by the lookup, read by a launch.
  Text JavaVER;
  Text JavaHome;
  Text HomeDir;

  void FormCreate(TObject* Sender);
  void btnExitClick(TObject* Sender);
  void btnStartClick(TObject* Sender);

 protected:
  NameTable Names() const override;
};

// True when this 32-bit process runs under WOW64 on 64-bit Windows. Looks
// IsWow64Process up at run time on every call.
bool IsWow64();

}  // namespace velmor
