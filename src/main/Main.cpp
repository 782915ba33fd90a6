#include "main/Main.h"

#include <windows.h>

#include "core/JavaLookup.h"
#include "core/Launch.h"
#include "platform/Application.h"
#include "platform/ExecutablePath.h"
#include "platform/Launch.h"
#include "platform/Registry.h"

namespace velmor {

TForm1* Form1 = nullptr;

namespace {

class FormLookupView final : public LookupView {
 public:
  explicit FormLookupView(TForm1& form) : form_(form) {}
  void SetStartEnabled(bool enabled) override { form_.btnStart->Enabled = enabled; }
  void SetJavaHomeCaption(const Text& caption) override { form_.lbJavaHome->Caption = caption; }

 private:
  TForm1& form_;
};

}  // namespace

void TForm1::DeclarePublished(Published& published) {
  published.Field("btnStart", btnStart);
  published.Field("Label1", Label1);
  published.Field("lbJavaHome", lbJavaHome);
  published.Field("btnExit", btnExit);
  published.Method("FormCreate", this, &TForm1::FormCreate);
  published.Method("btnExitClick", this, &TForm1::btnExitClick);
  published.Method("btnStartClick", this, &TForm1::btnStartClick);
}

void TForm1::FormCreate(TObject*) {
  // The maximize box goes; the frame is deliberately not refreshed.
  const LONG style = GetWindowLongW(Handle, GWL_STYLE) & static_cast<LONG>(0xFFFEFFFF);
  SetWindowLongW(Handle, GWL_STYLE, style);

  TRegistryFactory registry;
  FormLookupView view(*this);
  LauncherState state{JavaVER, JavaHome, HomeDir};
  struct Store {
    TForm1& form;
    LauncherState& state;
    // The fields keep what the lookup reached, also when it fails midway.
    ~Store() {
      form.JavaVER = state.JavaVER;
      form.JavaHome = state.JavaHome;
      form.HomeDir = state.HomeDir;
    }
  } store{*this, state};
  RunJavaLookup(state, view, {registry, [] { return IsWow64(); }, [] { return ExecutablePath(); }});
}

void TForm1::btnStartClick(TObject*) {
  Win32LaunchPlatform platform([] { Application->ProcessMessages(); });
  StartApplication(JavaHome, HomeDir, platform);
}

void TForm1::btnExitClick(TObject*) {
  Close();
  // Ends the process here, with exit code 0, even inside a launch's wait.
  // The handle stays open: the process ends with it.
  const HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
  if (self) TerminateProcess(self, 0);
}

}  // namespace velmor
