#pragma once
// The binary form stream ("TPF0") that describes a window and its controls,
// and its conventional text form. The build turns the text form under
// resources/ into the binary stream; the launcher reads the binary stream.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/Text.h"

namespace velmor::form {

struct Identifier {  // bsSingle, clBtnFace, FormCreate, ...
  std::string name;
  bool operator==(const Identifier&) const = default;
};
using Set = std::vector<std::string>;  // [fsBold]
using Binary = std::vector<std::uint8_t>;
struct List;

// Integers of any width, floats, strings of any kind (as UTF-16), identifiers,
// booleans, sets, binary data, nil (monostate) and lists/collections.
using Value = std::variant<std::monostate, std::int64_t, double, Text, Identifier, bool, Set, Binary, List>;

struct List {
  std::vector<Value> items;
  bool operator==(const List&) const = default;
};

struct Property {
  std::string name;  // may be dotted: Font.Height
  Value value;
};

struct Component {
  std::string className;
  std::string name;
  std::vector<Property> properties;
  std::vector<Component> children;

  const Value* Find(std::string_view propertyName) const;
};

// Throws EReadError with a clear message on anything malformed or unknown;
// never reads past the end of data.
Component ReadBinary(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> WriteBinary(const Component& root);

// The text form ("object Form1: TForm1 ... end"). Throws EReadError.
Component ParseText(std::string_view text);

}  // namespace velmor::form
