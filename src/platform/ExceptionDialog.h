#pragma once
// The standard exception dialog and the message of a failure in flight.
#include "core/Text.h"

namespace velmor {

// The message of the exception being handled; call only inside a catch.
Text CurrentExceptionMessage();

// A modal message box with the stop icon and one OK button. It is task
// modal, so every window of the thread refuses input while it is up.
void ShowExceptionDialog(const Text& caption, const Text& message);

// Caption of the box for a failure that ends the program during start-up.
inline constexpr char16_t kApplicationErrorCaption[] = u"Application Error";

}  // namespace velmor
