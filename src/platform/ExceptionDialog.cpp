/*
 * Turns the exception being handled into a message and shows it in a task-modal stop box.
 * CurrentExceptionMessage rethrows the current exception to sort it by type, so it runs only
 * inside a catch. ShowCurrentException falls back to a fixed text when building the message
 * throws.
 */
#include "platform/ExceptionDialog.h"

#include <windows.h>

#include <exception>
#include <new>

#include "core/Exceptions.h"
#include "platform/WideText.h"

namespace velmor {

Text CurrentExceptionMessage() {
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryMessage;
  } catch (const std::exception& e) {
    return Latin1ToText(e.what());
  } catch (...) {
    return u"Unknown failure";
  }
}

void ShowExceptionDialog(const Text& caption, const Text& message) {
  const Text text = ExceptionDialogText(message);
  MessageBoxW(nullptr, W(text), W(caption), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

void ShowCurrentException(const Text& caption) noexcept {
  try {
    ShowExceptionDialog(caption, CurrentExceptionMessage());
  } catch (...) {
    MessageBoxW(nullptr, L"Out of memory.", W(caption), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
}

}  // namespace velmor
