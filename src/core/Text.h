#pragma once
// The system's texts are UTF-16 and are compared code unit by code unit.
// On Windows wchar_t is 16-bit, so the Win32 edge only reinterprets.
#include <string>
#include <string_view>

namespace velmor {

using Text = std::u16string;
using TextView = std::u16string_view;

// Appends a backslash unless the last character already is one. Only a
// backslash counts: "C:/jre/" becomes "C:/jre/\" and "" becomes "\".
Text IncludeTrailingPathDelimiter(TextView path);

// The path up to and including its last backslash or colon; empty when it
// holds neither.
Text ExtractFilePath(TextView path);

// The part after the last backslash or colon.
Text ExtractFileName(TextView path);

// Replaces the first "%s" of pattern with argument.
Text FormatText(TextView pattern, TextView argument);

}  // namespace velmor
