#pragma once
// Character set conversions used by the form stream reader, writer and text
// parser. 8-bit form text is Windows-1252, as the form designer stored it.
#include <optional>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace velmor::form {

Text DecodeWindows1252(std::string_view bytes);

// nullopt when some character has no Windows-1252 byte.
std::optional<std::string> EncodeWindows1252(TextView text);

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and
// cut-off sequences give nullopt.
std::optional<Text> DecodeUtf8(std::string_view bytes);

// Appends a code point as one or two UTF-16 code units.
void AppendCodePoint(Text& out, char32_t codePoint);

// ASCII-only widening for diagnostic texts.
Text Widen(std::string_view ascii);

}  // namespace velmor::form
