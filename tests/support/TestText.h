#pragma once
// The tests' own strings against the core's UTF-16 Text: one place for every
// test program. No windows.h here: the native unit tests include it too.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Text.h"

namespace velmor::test {

namespace detail {
template <class Char>
std::string Narrow(std::basic_string_view<Char> text) {
  std::string out;
  out.reserve(text.size());
  for (const Char c : text) out.push_back(static_cast<std::uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

template <class Char>
std::vector<std::uint8_t> Utf16Bytes(std::basic_string_view<Char> text, bool terminated) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (const Char c : text) {
    // Through the unsigned type of the same width: the host's wchar_t is signed.
    const auto unit = static_cast<std::uint16_t>(static_cast<std::make_unsigned_t<Char>>(c));
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  if (terminated) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}
}  // namespace detail

// For failure messages and traces: ASCII as it is, anything else as '?'.
inline std::string Narrow(std::u16string_view text) { return detail::Narrow(text); }
inline std::string Narrow(std::wstring_view text) { return detail::Narrow(text); }

// A Windows wide string as a Text, code unit by code unit, embedded nulls kept.
inline Text ToText(std::wstring_view text) {
  Text out;
  out.reserve(text.size());
  for (const wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Little-endian UTF-16 bytes, as the registry stores a string value, with a
// terminating null unless told not.
inline std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text, bool terminated = true) {
  return detail::Utf16Bytes(text, terminated);
}
inline std::vector<std::uint8_t> Utf16Bytes(std::wstring_view text, bool terminated = true) {
  return detail::Utf16Bytes(text, terminated);
}

}  // namespace velmor::test
