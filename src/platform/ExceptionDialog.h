#pragma once
// The standard exception dialog and the message of a failure in flight.
#include "core/Text.h"

namespace velmor {

// The message of the exception being handled; call only inside a catch.
Text CurrentExceptionMessage();

// A modal message box with the stop icon and one OK button. It is task
// modal, so every window of the thread refuses input while it is up.
void ShowExceptionDialog(const Text& caption, const Text& message);

// Shows the exception being handled in that dialog; call only inside a
// catch. When even the message cannot be built, memory is what ran out.
void ShowCurrentException(const Text& caption) noexcept;

// Caption of the box for a failure that ends the program during start-up.
inline constexpr char16_t kApplicationErrorCaption[] = u"Application Error";

}  // namespace velmor
