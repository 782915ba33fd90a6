#pragma once
// Finding the installed Java runtime: the probes of the creation handler and
// the outcome the window shows.
#include <functional>
#include <type_traits>
#include <utility>

#include "core/Registry.h"
#include "core/Text.h"

namespace velmor {

// The launcher state, public fields of the main form.
struct LauncherState {
  Text JavaVER;
  Text JavaHome;
  Text HomeDir;
};

// Held in JavaHome while no Java home is known; compared exactly.
inline constexpr char16_t kNotFoundMarker[] = u"none";
inline constexpr char16_t kNotFoundText[] =
    u"Java not found. Please, download and install JRE (or JDK) from https://www.java.com/download/";

// What the lookup changes on the window.
class LookupView {
 public:
  virtual ~LookupView() = default;
  virtual void SetStartEnabled(bool enabled) = 0;
  virtual void SetJavaHomeCaption(const Text& caption) = 0;
};

struct LookupEnvironment {
  reg::RegistryReaderFactory& registry;
  std::function<bool()> isWow64;          // asked once or twice, as the probe order says
  std::function<Text()> executablePath;   // the launcher's own full path
};

// Disables Start, sets the marker, runs the probes and shows the outcome.
// Registry failures leave it as ERegistryException, after the running
// probe's reader has been released.
void RunJavaLookup(LauncherState& state, LookupView& view, const LookupEnvironment& env);

// The lookup on a form that holds the launcher state as its fields JavaVER,
// JavaHome and HomeDir. The fields are lent to the lookup and given back by
// moving, which cannot fail: whatever the lookup reached stays in them, also
// when a failure (out of memory included) unwinds it.
template <class Form>
void RunJavaLookupOn(Form& form, LookupView& view, const LookupEnvironment& env) {
  static_assert(std::is_nothrow_move_constructible_v<Text> && std::is_nothrow_move_assignable_v<Text>);
  struct Loan {
    Form& form;
    LauncherState state;
    explicit Loan(Form& f) noexcept
        : form(f), state{std::move(f.JavaVER), std::move(f.JavaHome), std::move(f.HomeDir)} {}
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
    ~Loan() noexcept {
      form.JavaVER = std::move(state.JavaVER);
      form.JavaHome = std::move(state.JavaHome);
      form.HomeDir = std::move(state.HomeDir);
    }
  } loan(form);
  RunJavaLookup(loan.state, view, env);
}

}  // namespace velmor
