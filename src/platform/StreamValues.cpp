/*
 * PropertyReader reads one property of a stream as a typed value. Each read checks the value's
 * variant alternative and its range. Any mismatch goes to Invalid, which throws EReadError naming
 * owner and property, so a caller never sees a wrong value. Colours and charsets take either a
 * number or a name looked up in a fixed table.
 */
#include "platform/StreamValues.h"

#include <windows.h>

#include <array>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "platform/Controls.h"
#include "platform/WideText.h"

namespace velmor::form {

namespace {

// The named colours are COLORREF values, 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 9> kColors = {{
    {"clBtnFace", clBtnFace},
    {"clWindowText", clWindowText},
    {"clWindow", clWindow},
    {"clBtnText", clBtnText},
    {"clBlack", 0x000000},
    {"clWhite", 0xFFFFFF},
    {"clRed", 0x0000FF},
    {"clGreen", 0x008000},
    {"clBlue", 0xFF0000},
}};

constexpr std::array<std::pair<std::string_view, int>, 5> kCharsets = {{
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
}};

// A linear scan where the first matching key wins; out is left untouched on a miss.
template <class Table>
bool Lookup(const Table& table, std::string_view name, auto& out) {
  for (const auto& [key, value] : table) {
    if (key == name) {
      out = value;
      return true;
    }
  }
  return false;
}

}  // namespace

// For owner Button1 and property Left: "Error reading Button1.Left: Invalid property value".
void PropertyReader::Invalid() const {
  throw EReadError(u"Error reading " + Latin1ToText(owner_) + u"." + Latin1ToText(property_.name) +
                   u": Invalid property value");
}

void PropertyReader::Unknown() const {
  throw EReadError(u"Error reading " + Latin1ToText(owner_) + u"." + Latin1ToText(property_.name) +
                   u": Property " + Latin1ToText(property_.name) + u" does not exist");
}

int PropertyReader::Int() const {
  const auto* value = std::get_if<std::int64_t>(&property_.value);
  // Invalid never returns, so the dereference and cast below run only for a stored integer that
  // fits an int.
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) Invalid();
  return static_cast<int>(*value);
}

bool PropertyReader::Bool() const {
  const auto* value = std::get_if<bool>(&property_.value);
  if (!value) Invalid();
  return *value;
}

Text PropertyReader::String() const {
  const auto* value = std::get_if<Text>(&property_.value);
  if (!value) Invalid();
  return *value;
}

const std::string& PropertyReader::Ident() const {
  const auto* value = std::get_if<Identifier>(&property_.value);
  if (!value) Invalid();
  return value->name;
}

const Set& PropertyReader::SetValue() const {
  const auto* value = std::get_if<Set>(&property_.value);
  if (!value) Invalid();
  return *value;
}

std::int32_t PropertyReader::Color() const {
  if (const auto* number = std::get_if<std::int64_t>(&property_.value)) {
    // Both signed and unsigned 32-bit forms are accepted: 4294967295 becomes 0xFFFFFFFF as
    // uint32_t, then -1, the same as a stored -1.
    if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::uint32_t>::max())
      Invalid();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
  }
  std::int32_t color = 0;
  // Ident throws unless the value is an identifier, and a name missing from kColors throws too.
  if (!Lookup(kColors, Ident(), color)) Invalid();
  return color;
}

int PropertyReader::Charset() const {
  if (std::holds_alternative<std::int64_t>(property_.value)) {
    // Int has already rejected numbers outside int, so only the 0 to 255 test remains.
    const int charset = Int();
    if (charset < 0 || charset > 255) Invalid();
    return charset;
  }
  int charset = 0;
  if (!Lookup(kCharsets, Ident(), charset)) Invalid();
  return charset;
}

}  // namespace velmor::form
