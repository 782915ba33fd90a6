// The real TForm1, from the launcher's form resource, created again and again
// with the n-th allocation of its creation handler failing, for every n until
// a run meets no failure; once for each registry outcome of the prefix: a
// runtime found, none found, a value of the wrong type. Each run must show
// the exception dialog with "Out of memory." (or, where the registry failure
// came first, its own message) and nothing else, and then the window, in a
// state the run without failure also passes through; it must leak nothing
// and never end in std::terminate.
//
// A plain program, not GoogleTest (which the launcher's compilers cannot
// build): it prints one line per outcome and ends with the number of
// failures.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "FailingAllocator.h"
#include "SweepSupport.h"
#include "core/JavaLookup.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/ExecutablePath.h"
#include "platform/WideText.h"

namespace {

namespace alloc = velmor::test::alloc;
namespace sweep = velmor::test::sweep;
using velmor::Text;

std::size_t gFailAt = 0;
const char* gOutcome = "";
int gFailures = 0;

[[noreturn]] void ReportTerminate() {
  std::printf("FAIL %s: std::terminate with allocation %u failing\n", gOutcome, static_cast<unsigned>(gFailAt));
  std::fflush(stdout);
  std::_Exit(3);
}

// The real form, with its creation handler armed to fail at gFailAt.
class TSweptForm : public velmor::TForm1 {
 public:
  void SweptFormCreate(velmor::TObject* sender) {
    const alloc::FailingNth failing(gFailAt);
    FormCreate(sender);
  }

 protected:
  velmor::NameTable Names() const override {
    static constexpr velmor::FormField fields[] = {
        velmor::Field("btnStart", &TForm1::btnStart),
        velmor::Field("Label1", &TForm1::Label1),
        velmor::Field("lbJavaHome", &TForm1::lbJavaHome),
        velmor::Field("btnExit", &TForm1::btnExit),
    };
    static constexpr velmor::FormHandler handlers[] = {
        velmor::Handler<&TSweptForm::SweptFormCreate>("FormCreate"),
        velmor::Handler<&TForm1::btnExitClick>("btnExitClick"),
        velmor::Handler<&TForm1::btnStartClick>("btnStartClick"),
    };
    return {fields, handlers};
  }
};

// What a run leaves: the launcher state and the window.
struct Reached {
  Text javaVer, javaHome, homeDir;
  bool startEnabled = false;
  Text caption;
  bool operator==(const Reached&) const = default;
};

struct Run {
  Reached reached;
  std::vector<std::wstring> dialogs;
  bool visible = false;
  bool maximizeBox = true;
  bool failed = false;
};

Run CreateOnce(std::size_t failAt) {
  gFailAt = failAt;
  sweep::ForgetBoxes();
  Run run;
  velmor::TApplication application;
  application.MainFormOnTaskBar = true;
  TSweptForm* form = nullptr;
  application.CreateForm(form);
  run.failed = alloc::Failed();
  for (int i = 0; i < sweep::Boxes() && i < sweep::kMaxBoxes; ++i) run.dialogs.emplace_back(sweep::BoxAt(i).text);
  run.reached = {form->JavaVER, form->JavaHome, form->HomeDir, IsWindowEnabled(form->btnStart->Handle()) != FALSE,
                 form->lbJavaHome->Caption()};
  run.visible = IsWindowVisible(form->Handle()) != FALSE;
  run.maximizeBox = (GetWindowLongW(form->Handle(), GWL_STYLE) & WS_MAXIMIZEBOX) != 0;
  return run;
}

void Print(const wchar_t* label, const Text& text) {
  std::printf(", %ls '%ls'", label, velmor::W(text));
}
void Check(bool ok, const char* what, std::size_t n, const Run& run) {
  if (ok) return;
  std::printf("FAIL %s: %s, allocation %u failing", gOutcome, what, static_cast<unsigned>(n));
  Print(L"JavaVER", run.reached.javaVer);
  Print(L"JavaHome", run.reached.javaHome);
  Print(L"HomeDir", run.reached.homeDir);
  Print(L"caption", run.reached.caption);
  std::printf(", Start %s, dialogs:", run.reached.startEnabled ? "on" : "off");
  for (const auto& d : run.dialogs) std::printf(" '%ls'", d.c_str());
  std::printf("\n");
  ++gFailures;
}

struct Outcome {
  const char* name;
  void (*setup)();
  // The states the creation handler passes through, in order, and the
  // dialog of the run without failure (empty: none).
  std::vector<Reached> passes;
  std::wstring failure;
};

void Sweep(const Outcome& outcome) {
  gOutcome = outcome.name;
  sweep::ClearRegistry();
  outcome.setup();
  const Run clean = CreateOnce(0);
  const bool cleanOk = clean.reached == outcome.passes.back() &&
                       clean.dialogs == (outcome.failure.empty() ? std::vector<std::wstring>{}
                                                                 : std::vector<std::wstring>{outcome.failure});
  Check(cleanOk, "the run without failure ends elsewhere", 0, clean);

  std::size_t n = 1;
  for (;; ++n) {
    const long live = alloc::LiveBlocks();
    bool failed = false;
    {
      const Run run = CreateOnce(n);
      failed = run.failed;
      Check(run.visible, "the window is not shown", n, run);
      Check(!run.maximizeBox, "the maximize box is still there", n, run);
      if (!failed) {
        Check(run.reached == clean.reached && run.dialogs == clean.dialogs, "the run ends elsewhere", n, run);
      } else {
        // A failure ends the handler with its dialog; only the read that
        // fails in the wrong-type outcome may come before memory does.
        const bool outOfMemory = run.dialogs == std::vector<std::wstring>{L"Out of memory."};
        Check(outOfMemory || run.dialogs == clean.dialogs, "not one dialog saying Out of memory.", n, run);
        bool passed = false;
        for (const auto& state : outcome.passes) passed = passed || run.reached == state;
        Check(passed, "the window shows a state the handler never passes", n, run);
      }
    }
    Check(alloc::LiveBlocks() == live, "blocks leaked", n, Run{});
    if (!failed) break;
  }
  std::printf("ok   %s: %u failure points\n", outcome.name, static_cast<unsigned>(n - 1));
}

}  // namespace

int main() {
  std::set_terminate(ReportTerminate);
  if (!sweep::WatchBoxes()) {
    std::printf("FAIL no hook to read the dialogs\n");
    return 1;
  }
  const Text dir = velmor::ExtractFilePath(velmor::ExecutablePath());
  const Text home = u"C:\\Java\\jre8";
  const Text notFound = velmor::kNotFoundText;
  // Before the handler, what the form resource sets: Start enabled, "...".
  const Reached start{u"", u"", u"", true, u"..."};
  const Reached disabled{u"", u"", u"", false, u"..."};
  const Reached marker{u"", u"none", u"", false, u"..."};

  const Outcome outcomes[] = {
      {"a runtime registered",
       [] {
         sweep::SetString(sweep::kVersionKey, L"CurrentVersion", L"1.8");
         sweep::SetString(L"Software\\JavaSoft\\Java Runtime Environment\\1.8", L"JavaHome", L"C:\\Java\\jre8");
       },
       {start, disabled, marker, {u"1.8", u"none", u"", false, u"..."}, {u"1.8", home, u"", false, u"..."},
        {u"1.8", home, u"", true, u"..."}, {u"1.8", home, u"", true, home}, {u"1.8", home, dir, true, home}},
       L""},
      {"no runtime registered", [] {},
       {start, disabled, marker, {u"", u"none", u"", false, notFound}}, L""},
      {"CurrentVersion of the wrong type",
       [] {
         const DWORD version = 8;
         sweep::SetValue(sweep::kVersionKey, L"CurrentVersion", REG_DWORD, &version, sizeof version);
       },
       {start, disabled, marker}, L"Invalid data type for 'CurrentVersion'"},
  };
  for (const auto& outcome : outcomes) Sweep(outcome);
  sweep::ClearRegistry();
  sweep::StopWatchingBoxes();
  std::printf("%d of the checks failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
