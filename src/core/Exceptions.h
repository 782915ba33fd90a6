#pragma once
// Failures raised by the platform layer. They travel as C++ exceptions to the
// application object, which shows their message in the exception dialog.
#include <exception>

#include "core/Text.h"

namespace velmor {

class Exception : public std::exception {
 public:
  explicit Exception(Text message) : message_(std::move(message)) {}
  const Text& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return "velmor::Exception"; }

 private:
  Text message_;
};

// A registry read that failed or met a value of a non-string type.
class ERegistryException : public Exception {
  using Exception::Exception;
};

// A malformed form resource.
class EReadError : public Exception {
  using Exception::Exception;
};

// The text the exception dialog shows for a failure message: a full stop is
// appended unless the message is empty or ends in a character at or below
// '.' in code unit order.
Text ExceptionDialogText(TextView message);

// The message shown for memory exhaustion.
inline constexpr char16_t kOutOfMemoryMessage[] = u"Out of memory";

}  // namespace velmor
