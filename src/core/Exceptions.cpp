/*
 * Builds the exception dialog's text: "Disk full" becomes "Disk full.".
 */
#include "core/Exceptions.h"

namespace velmor {

Text ExceptionDialogText(TextView message) {
  Text text(message);
  if (!text.empty() && text.back() > u'.') text.push_back(u'.');
  return text;
}

}  // namespace velmor
