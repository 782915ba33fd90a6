// Allocation-failure sweeps: the lookup and the Start click are run again
// and again, the n-th allocation failing in run n, until a run meets no
// failure. Each run must end either normally or with std::bad_alloc passed
// to the caller (never std::terminate), leak nothing, and leave a state the
// run without failure also passes through: what was reached stays, nothing
// else appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "FailingAllocator.h"
#include "FakeLaunchPlatform.h"
#include "FakeRegistry.h"
#include "LookupCases.h"
#include "core/Exceptions.h"
#include "core/JavaLookup.h"
#include "core/Launch.h"

namespace velmor {
namespace {

namespace alloc = test::alloc;
using namespace lookup_cases;

const char* gRunning = "";
std::size_t gRunningN = 0;

// A terminate ends the program; this says where.
[[noreturn]] void ReportTerminate() {
  std::fprintf(stderr, "std::terminate in \"%s\" with allocation %zu failing\n", gRunning, gRunningN);
  std::fflush(stderr);
  std::abort();
}

class AllocationSweep : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = std::set_terminate(ReportTerminate); }
  void TearDown() override { std::set_terminate(previous_); }

 private:
  std::terminate_handler previous_ = nullptr;
};

// Runs run(n) for n = 1, 2, ... until a run in which no allocation failed;
// prints and returns the number of failure points tried.
std::size_t Sweep(const char* name, const std::function<void(std::size_t)>& run) {
  gRunning = name;
  std::size_t n = 1;
  for (;; ++n) {
    gRunningN = n;
    const long live = alloc::LiveBlocks();
    run(n);
    EXPECT_EQ(alloc::LiveBlocks(), live) << name << ", allocation " << n << " failing: blocks leaked";
    if (!alloc::Failed()) break;
  }
  std::printf("[ sweep    ] %s: %zu failure points\n", name, n - 1);
  EXPECT_GT(n, 1u) << name << ": nothing allocated, so nothing was tried";
  return n - 1;
}

// ---------------------------------------------------------------------------
// The lookup, run on a form's fields as the creation handler runs it.

struct FormFields {
  Text JavaVER;
  Text JavaHome;
  Text HomeDir;
};

// What the lookup leaves behind: the launcher state and what the window
// was told.
struct Reached {
  Text javaVer, javaHome, homeDir;
  std::vector<bool> startEnabled;
  std::optional<Text> caption;
  bool operator==(const Reached&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reached& r) {
  os << "{JavaVER " << test::Narrow(r.javaVer) << ", JavaHome " << test::Narrow(r.javaHome) << ", HomeDir "
     << test::Narrow(r.homeDir) << ", Start";
  for (const bool e : r.startEnabled) os << (e ? " on" : " off");
  return os << ", caption " << (r.caption ? test::Narrow(*r.caption) : "(unset)") << '}';
}

// Takes a snapshot before every call the lookup makes out of itself, while
// snapshots are wanted: the states the lookup passes through.
class Observer {
 public:
  std::function<Reached()> reached;
  std::vector<Reached> snapshots;
  void Note() {
    if (!reached) return;
    const alloc::Paused paused;
    snapshots.push_back(reached());
  }
};

class ObservedView : public LookupView {
 public:
  explicit ObservedView(Observer& observer) : observer_(observer) {}
  void SetStartEnabled(bool enabled) override {
    observer_.Note();
    startEnabled.push_back(enabled);
  }
  void SetJavaHomeCaption(const Text& text) override {
    observer_.Note();
    caption = text;
  }
  std::vector<bool> startEnabled;
  std::optional<Text> caption;

 private:
  Observer& observer_;
};

class ObservedReader : public reg::RegistryReader {
 public:
  ObservedReader(std::unique_ptr<reg::RegistryReader> inner, Observer& observer)
      : inner_(std::move(inner)), observer_(observer) {}
  ~ObservedReader() override { observer_.Note(); }
  void SetRootKey(std::uint32_t rootKey) override {
    observer_.Note();
    inner_->SetRootKey(rootKey);
  }
  bool OpenKeyReadOnly(const Text& key) override {
    observer_.Note();
    return inner_->OpenKeyReadOnly(key);
  }
  Text ReadString(const Text& name) override {
    observer_.Note();
    return inner_->ReadString(name);
  }
  void CloseKey() override {
    observer_.Note();
    inner_->CloseKey();
  }

 private:
  std::unique_ptr<reg::RegistryReader> inner_;
  Observer& observer_;
};

class ObservedRegistry : public reg::RegistryReaderFactory {
 public:
  ObservedRegistry(FakeRegistry& inner, Observer& observer) : inner_(inner), observer_(observer) {}
  std::unique_ptr<reg::RegistryReader> Create(std::uint32_t access) override {
    observer_.Note();
    return std::make_unique<ObservedReader>(inner_.Create(access), observer_);
  }

 private:
  FakeRegistry& inner_;
  Observer& observer_;
};

struct LookupOutcome {
  Reached reached;
  std::optional<Text> registryFailure;  // the message of an ERegistryException
  bool outOfMemory = false;
  int readersLeft = 0;
};

// One lookup of a fresh registry, with the n-th allocation failing (0: none).
// With snapshots, it runs on a LauncherState of its own, so that the
// snapshots can see the fields while the lookup writes them.
LookupOutcome RunLookup(Machine machine, const std::function<void(FakeRegistry&)>& setup, std::size_t n,
                        std::vector<Reached>* snapshots) {
  FakeRegistry registry(machine);
  setup(registry);
  Observer observer;
  ObservedRegistry observed(registry, observer);
  ObservedView view(observer);
  const bool wow64 = machine == Machine::Bits64;
  const LookupEnvironment env{observed, [&] { return observer.Note(), wow64; },
                              [&] { return observer.Note(), Text(kExe); }};
  FormFields form;
  LauncherState state;
  const auto reached = [&] {
    if (snapshots) return Reached{state.JavaVER, state.JavaHome, state.HomeDir, view.startEnabled, view.caption};
    return Reached{form.JavaVER, form.JavaHome, form.HomeDir, view.startEnabled, view.caption};
  };
  if (snapshots) observer.reached = reached;

  LookupOutcome outcome;
  try {
    const alloc::FailingNth failing(n);
    if (snapshots) {
      RunJavaLookup(state, view, env);
    } else {
      RunJavaLookupOn(form, view, env);
    }
  } catch (const ERegistryException& e) {
    outcome.registryFailure = e.Message();
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
  }
  outcome.reached = reached();
  if (snapshots) {
    observer.Note();
    *snapshots = std::move(observer.snapshots);
  }
  outcome.readersLeft = registry.live;
  return outcome;
}

void SweepLookup(const char* name, Machine machine, const std::function<void(FakeRegistry&)>& setup) {
  SCOPED_TRACE(name);
  std::vector<Reached> passedThrough;
  const LookupOutcome clean = RunLookup(machine, setup, 0, &passedThrough);
  ASSERT_FALSE(clean.outOfMemory);

  Sweep(name, [&](std::size_t n) {
    const LookupOutcome run = RunLookup(machine, setup, n, nullptr);
    EXPECT_EQ(run.readersLeft, 0) << "allocation " << n;
    if (!alloc::Failed()) {
      EXPECT_EQ(run.reached, clean.reached);
      EXPECT_EQ(run.registryFailure, clean.registryFailure);
      return;
    }
    if (run.outOfMemory) {
      EXPECT_NE(std::find(passedThrough.begin(), passedThrough.end(), run.reached), passedThrough.end())
          << "allocation " << n << " failing left " << run.reached << ", a state the lookup never passes";
    } else {
      // The failed allocation was not the lookup's to see (a reader's own):
      // then it must end as without it.
      EXPECT_EQ(run.reached, clean.reached) << "allocation " << n;
      EXPECT_EQ(run.registryFailure, clean.registryFailure) << "allocation " << n;
    }
  });
}

TEST_F(AllocationSweep, LookupInEveryOutcomeOfTheRegistry) {
  for (const auto& c : ProbeCases()) SweepLookup(c.name, c.machine, c.setup);
}

TEST_F(AllocationSweep, LookupInEveryReadFailure) {
  for (const auto& c : FailureCases()) SweepLookup(c.name, Machine::Bits64, c.setup);
}

// ---------------------------------------------------------------------------
// The Start click.

// Closing a handle allocates nothing on Windows; the fake's log of it would.
class SweptPlatform : public test::FakeLaunchPlatform {
 public:
  void CloseHandle(ProcessHandle handle) override {
    const alloc::Paused paused;
    FakeLaunchPlatform::CloseHandle(handle);
  }
};

constexpr char16_t kJavaHome[] = u"C:\\Program Files\\Java\\jre6";
constexpr char16_t kHomeDir[] = u"D:\\My Apps\\";
constexpr char16_t kRuntime[] = u"C:\\Program Files\\Java\\jre6\\bin/javaw.exe";
constexpr char16_t kJar[] = u"D:\\My Apps\\Velmor.jar";

struct LaunchCase {
  const char* name;
  bool runtime, jar, startFails;
  std::deque<std::uint32_t> waits;  // of the started process
};

struct LaunchOutcome {
  std::vector<std::string> calls;
  bool outOfMemory = false;
};

LaunchOutcome RunLaunch(const LaunchCase& c, std::size_t n) {
  SweptPlatform platform;
  if (c.runtime) platform.existingFiles.insert(kRuntime);
  if (c.jar) platform.existingFiles.insert(kJar);
  platform.startFails = c.startFails;
  platform.waitResults[test::FakeLaunchPlatform::ProcessOf(1)] = c.waits;
  const Text javaHome = kJavaHome;
  const Text homeDir = kHomeDir;
  LaunchOutcome outcome;
  try {
    const alloc::FailingNth failing(n);
    StartApplication(javaHome, homeDir, platform);
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
  }
  outcome.calls = std::move(platform.calls);
  return outcome;
}

bool IsClose(const std::string& call) { return call.starts_with("close "); }

TEST_F(AllocationSweep, StartInEveryOutcome) {
  const LaunchCase cases[] = {
      {"runtime missing", false, true, false, {}},
      {"jar missing", true, false, false, {}},
      {"both present, the process ends after two waits", true, true, false, {kWaitTimeout, kWaitTimeout}},
      {"both present, the start fails", true, true, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaunchOutcome clean = RunLaunch(c, 0);
    ASSERT_FALSE(clean.outOfMemory);
    std::vector<std::string> cleanWork;
    std::copy_if(clean.calls.begin(), clean.calls.end(), std::back_inserter(cleanWork),
                 [](const std::string& call) { return !IsClose(call); });

    Sweep(c.name, [&](std::size_t n) {
      const LaunchOutcome run = RunLaunch(c, n);
      if (!alloc::Failed()) {
        EXPECT_EQ(run.calls, clean.calls);
        return;
      }
      EXPECT_TRUE(run.outOfMemory) << "allocation " << n << " failed, and the click went on";
      // What the click did is what it does without the failure, cut short;
      // a process it started has both handles closed, last.
      std::vector<std::string> work = run.calls;
      const auto closes = std::stable_partition(work.begin(), work.end(), [](const std::string& call) {
        return !IsClose(call);
      });
      const std::vector<std::string> closed(closes, work.end());
      work.erase(closes, work.end());
      EXPECT_LE(work.size(), cleanWork.size()) << "allocation " << n;
      EXPECT_TRUE(std::equal(work.begin(), work.end(), cleanWork.begin())) << "allocation " << n;
      const bool started = !c.startFails && std::any_of(work.begin(), work.end(), [](const std::string& call) {
        return call.starts_with("start ");
      });
      const std::vector<std::string> bothHandles{"close 11", "close 12"};
      EXPECT_EQ(closed, started ? bothHandles : std::vector<std::string>{}) << "allocation " << n;
      EXPECT_TRUE(std::is_partitioned(run.calls.begin(), run.calls.end(), [](const std::string& call) {
        return !IsClose(call);
      })) << "allocation " << n;
    });
  }
}

// The texts of a launch are built in turn, each after the check before it:
// a click that ends at a missing file never needs memory for the others.
// Long texts make each visible to the allocator.
constexpr std::size_t kLong = 8192;

class MeteredPlatform : public test::FakeLaunchPlatform {
 public:
  std::vector<int> longTextsAtChecks;
  bool FileExists(const Text& path) override {
    longTextsAtChecks.push_back(alloc::LiveBlocksOfAtLeast(kLong * sizeof(char16_t)));
    const alloc::Paused paused;
    return FakeLaunchPlatform::FileExists(path);
  }
};

TEST_F(AllocationSweep, StartBuildsEachTextOnlyAfterTheCheckBeforeIt) {
  const Text homeDir = u"D:\\" + Text(kLong, u'd') + u"\\";
  MeteredPlatform platform;
  platform.existingFiles = {kRuntime, homeDir + u"Velmor.jar"};
  alloc::FailLargerThan(static_cast<std::size_t>(-1));
  StartApplication(kJavaHome, homeDir, platform);
  alloc::Disarm();
  // At the runtime check no text holds the launcher's directory; at the jar
  // check only the jar path does.
  EXPECT_EQ(platform.longTextsAtChecks, (std::vector<int>{0, 1}));
}

TEST_F(AllocationSweep, StartWithTheRuntimeMissingEndsSilentlyWhenMemoryIsShort) {
  const Text homeDir = u"D:\\" + Text(kLong, u'd') + u"\\";
  MeteredPlatform platform;
  alloc::FailLargerThan(kLong);
  try {
    StartApplication(kJavaHome, homeDir, platform);
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "out of memory, for a text the click does not need";
  }
  alloc::Disarm();
  EXPECT_EQ(platform.longTextsAtChecks.size(), 1u);
}

// The sweep's own guard: an allocator that never fails would let every sweep
// pass after one run.
TEST_F(AllocationSweep, CanaryTheAllocatorFailsWhereAsked) {
  // Called directly: a new-expression whose block is freed unused may be
  // left out by the compiler.
  alloc::FailNth(2);
  void* const first = ::operator new(sizeof(int));
  bool threw = false;
  try {
    ::operator delete(::operator new(sizeof(int)));
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  alloc::FailNth(1);
  void* const none = ::operator new[](sizeof(int), std::nothrow);
  alloc::Disarm();
  ::operator delete(first);
  EXPECT_TRUE(threw);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(alloc::Failed());
}

}  // namespace
}  // namespace velmor
