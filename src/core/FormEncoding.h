#pragma once
// Character set conversions used by the form stream reader and by the
// writer and text parser in tools/form. 8-bit form text is Windows-1252, as
// the form designer stored it.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace velmor::form {

// The characters of the bytes 0x80..0x9F; the other bytes are their own code
// points. The five bytes the code page leaves undefined map to the C1 control
// with the same number, as the system's own conversion does.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

Text DecodeWindows1252(std::string_view bytes);

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and
// cut-off sequences give nullopt.
std::optional<Text> DecodeUtf8(std::string_view bytes);

// Appends a code point as one or two UTF-16 code units.
void AppendCodePoint(Text& out, char32_t cp);

// ASCII-only widening for diagnostic texts.
Text Widen(std::string_view ascii);

}  // namespace velmor::form
