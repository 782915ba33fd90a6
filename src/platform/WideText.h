#pragma once
// The Win32 edge of the core's UTF-16 texts: wchar_t is 16-bit on Windows, so
// a text only needs reinterpreting, never converting.
#include <string>
#include <string_view>

#include "core/Text.h"

namespace velmor {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");

inline const wchar_t* W(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline wchar_t* W(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
inline const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

inline Text ToText(const wchar_t* text) { return text ? Text(reinterpret_cast<const char16_t*>(text)) : Text(); }
inline Text ToText(const wchar_t* text, std::size_t length) {
  return Text(reinterpret_cast<const char16_t*>(text), length);
}

// 8-bit texts of our own (names, std::exception messages) taken byte by byte.
inline Text Latin1ToText(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  for (const char c : bytes) text.push_back(static_cast<unsigned char>(c));
  return text;
}

}  // namespace velmor
