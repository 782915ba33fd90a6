#include "main/Main.h"

#include <windows.h>

#include "core/JavaLookup.h"
#include "core/Launch.h"
#include "platform/Application.h"
#include "platform/Launch.h"
#include "platform/Registry.h"
#include "platform/UniqueHandle.h"

namespace velmor {

TForm1* Form1 = nullptr;

namespace {

class FormLookupView final : public LookupView {
 public:
  explicit FormLookupView(TForm1& form) : form_(form) {}
  void SetStartEnabled(bool enabled) override { form_.btnStart->SetEnabled(enabled); }
  void SetJavaHomeCaption(const Text& caption) override { form_.lbJavaHome->SetCaption(caption); }

 private:
  TForm1& form_;
};

constexpr FormField kFields[] = {
    Field("btnStart", &TForm1::btnStart),
    Field("Label1", &TForm1::Label1),
    Field("lbJavaHome", &TForm1::lbJavaHome),
    Field("btnExit", &TForm1::btnExit),
};
constexpr FormHandler kHandlers[] = {
    Handler<&TForm1::FormCreate>("FormCreate"),
    Handler<&TForm1::btnExitClick>("btnExitClick"),
    Handler<&TForm1::btnStartClick>("btnStartClick"),
};

}  // namespace

NameTable TForm1::Names() const { return {kFields, kHandlers}; }

void TForm1::FormCreate(TObject*) {
  // The maximize box goes; the frame is deliberately not refreshed.
  SetWindowLongW(Handle(), GWL_STYLE, GetWindowLongW(Handle(), GWL_STYLE) & ~WS_MAXIMIZEBOX);

  TRegistryFactory registry;
  FormLookupView view(*this);
  // The probe order asks twice; a process's WOW64 state never changes, so
  // the second answer is the first. Asked again, a query that fails only
  // then would skip every probe and show a registered runtime as not found.
  int wow64 = -1;
  const auto isWow64 = [&wow64] {
    if (wow64 < 0) wow64 = IsWow64() ? 1 : 0;
    return wow64 == 1;
  };
  RunJavaLookupOn(*this, view, {registry, isWow64, [] { return Application->ExeName; }});
}

void TForm1::btnStartClick(TObject*) {
  Win32LaunchPlatform platform([] { Application->ProcessMessages(); });
  StartApplication(JavaHome, HomeDir, platform);
}

void TForm1::btnExitClick(TObject*) {
  Close();
  // Ends the process here, with exit code 0, even inside a launch's wait:
  // the handle goes with the process. Should the end be refused, the quit
  // request ends the launcher and the handle is closed on the way.
  const UniqueKernelHandle self(OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId()));
  if (self) TerminateProcess(self.get(), 0);
}

}  // namespace velmor
