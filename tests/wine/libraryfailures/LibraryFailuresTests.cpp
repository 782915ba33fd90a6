// The launcher's own definitions of the standard library's throw helpers
// (src/app/LibraryFailures.cpp), linked as the launcher links them: the
// failures of the standard containers reach the launcher's handlers as the
// launcher's own exception, with its text, or as std::bad_alloc. Should the
// library's definitions win the link, its std::logic_error family arrives
// instead and the check names it.
//
// A plain program, not GoogleTest (which the launcher's compilers cannot
// build): it prints one line per case and ends with the number of failures.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/Exceptions.h"

namespace {

// Read at run time, so that the compiler sees no constant to fold.
volatile std::size_t gThree = 3;
const char16_t* volatile gNoText = nullptr;

int gFailures = 0;

void Report(bool ok, const char* what, const char* detail) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, ok ? "" : ": ", ok ? "" : detail);
  if (!ok) ++gFailures;
}

template <class Action>
void ExpectLauncherException(const char* what, Action action, std::u16string_view message) {
  try {
    action();
    Report(false, what, "nothing was thrown");
  } catch (const velmor::Exception& e) {
    Report(e.Message() == message, what, "velmor::Exception with another message");
  } catch (const std::bad_alloc&) {
    Report(false, what, "std::bad_alloc instead of velmor::Exception");
  } catch (const std::exception& e) {
    Report(false, what, e.what());
  } catch (...) {
    Report(false, what, "an exception of an unknown type");
  }
}

template <class Action>
void ExpectBadAlloc(const char* what, Action action) {
  try {
    action();
    Report(false, what, "nothing was thrown");
  } catch (const std::bad_alloc&) {
    Report(true, what, "");
  } catch (const velmor::Exception&) {
    Report(false, what, "velmor::Exception instead of std::bad_alloc");
  } catch (const std::exception& e) {
    Report(false, what, e.what());
  } catch (...) {
    Report(false, what, "an exception of an unknown type");
  }
}

}  // namespace

int main() {
  const std::u16string text(gThree, u'x');
  std::vector<int> numbers(gThree);

  ExpectLauncherException("vector::at past the end", [&] { numbers.at(gThree) = 1; }, u"Index out of range");
  ExpectLauncherException("u16string::at past the end", [&] { (void)text.at(gThree); }, u"Index out of range");
  ExpectLauncherException("u16string::substr from past the end", [&] { (void)text.substr(gThree + 1); },
                          u"Index out of range");
  ExpectLauncherException("u16string from a null pointer", [] { std::u16string none(gNoText); },
                          u"Invalid operation");
  ExpectLauncherException("empty std::function called", [] { std::function<void()>()(); },
                          u"Empty function called");

  ExpectBadAlloc("vector::reserve beyond max_size", [] {
    std::vector<int> v;
    v.reserve(v.max_size() + gThree);
  });
  ExpectBadAlloc("u16string::resize beyond max_size", [] {
    std::u16string s;
    s.resize(s.max_size() + gThree);
  });
  ExpectBadAlloc("allocator<int>::allocate of more bytes than addresses", [] {
    std::allocator<int> allocator;
    int* volatile memory = allocator.allocate(static_cast<std::size_t>(-1) / gThree);
    allocator.deallocate(memory, 1);
  });

  std::printf("%d of the checks failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
