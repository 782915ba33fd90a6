// The launcher's own definitions of the standard library's throw helpers
// (src/app/LibraryFailures.cpp), linked as the launcher links them: the
// failures of the standard containers reach the launcher's handlers as the
// launcher's own exception, with its text, or as std::bad_alloc. Should the
// library's definitions win the link, its std::logic_error family arrives
// instead and the check names it. With them, the launcher's exception
// allocation and per-thread exception state (ExceptionAllocation.cpp,
// ExceptionState.cpp): exceptions nested in flight keep their contents, and
// each thread counts only its own.
//
// A plain program, not GoogleTest (which the launcher's compilers cannot
// build): it prints one line per case and ends with the number of failures.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <exception>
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

// What a destructor saw that ran while an exception unwound past it.
struct {
  int inFlight = -1;
  int insideSecond = -1;
  int otherThread = -1;
  std::u16string secondMessage;
} gNested;

DWORD WINAPI CountOnOtherThread(void* count) {
  *static_cast<int*>(count) = std::uncaught_exceptions();
  try {
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

// Throws and catches a second exception while the first unwinds, and asks
// another thread meanwhile for its own count.
struct ThrowsWhileUnwinding {
  ThrowsWhileUnwinding() = default;
  ThrowsWhileUnwinding(const ThrowsWhileUnwinding&) = delete;
  ThrowsWhileUnwinding& operator=(const ThrowsWhileUnwinding&) = delete;
  ~ThrowsWhileUnwinding() {
    gNested.inFlight = std::uncaught_exceptions();
    try {
      throw velmor::Exception(std::u16string(200, u'n'));
    } catch (const velmor::Exception& e) {
      gNested.insideSecond = std::uncaught_exceptions();
      gNested.secondMessage = e.Message();
    }
    if (const HANDLE thread = CreateThread(nullptr, 0, CountOnOtherThread, &gNested.otherThread, 0, nullptr)) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
};

void CheckExceptionsInFlight() {
  std::u16string first;
  try {
    const ThrowsWhileUnwinding unwound;
    throw velmor::Exception(std::u16string(100, u'f'));
  } catch (const velmor::Exception& e) {
    first = e.Message();
  }
  Report(first == std::u16string(100, u'f') && gNested.secondMessage == std::u16string(200, u'n'),
         "two exceptions in flight keep their messages", "a message changed");
  Report(gNested.inFlight == 1 && gNested.insideSecond == 1, "uncaught exceptions counted while one unwinds",
         "another count than 1");
  Report(gNested.otherThread == 0, "another thread counts only its own uncaught exceptions",
         "it saw the unwinding thread's");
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

  CheckExceptionsInFlight();

  std::printf("%d of the checks failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
