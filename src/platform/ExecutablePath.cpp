#include "platform/ExecutablePath.h"

#include <windows.h>

#include <vector>

#include "platform/WideText.h"

namespace velmor {

Text ExecutablePath() {
  // GetModuleFileNameW truncates silently (on older systems even without a
  // terminating null) and returns the buffer size when the path did not fit,
  // so grow until the path plus its null fits with room to spare. Paths with
  // the \\?\ prefix can be far longer than MAX_PATH.
  constexpr DWORD kLimit = 1 << 20;
  for (DWORD size = MAX_PATH; size <= kLimit; size *= 2) {
    std::vector<wchar_t> buffer(size);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return Text();
    if (length < size) return ToText(buffer.data(), length);
  }
  return Text();
}

}  // namespace velmor
