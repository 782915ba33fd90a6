#pragma once
// The binary form stream ("TPF0") that describes a window and its controls,
// and its reader. The launcher only reads it; the writer and the text form
// that the build turns into the stream live in tools/form.
#include <cstdint>
#include <optional>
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
struct Value;
struct Property;

// Lists and collections nest values, so they hold them through std::vector,
// the one standard container that may name an element type before it is
// complete; a variant's alternatives must be complete where it is defined.
struct List {
  std::vector<Value> items;
  bool operator==(const List&) const;
};

// A collection property (Items = < item ... end >): each item is a property
// list of its own, optionally tagged with its original index.
struct CollectionItem {
  std::optional<std::int64_t> order;
  std::vector<Property> properties;
  bool operator==(const CollectionItem&) const;
};

struct Collection {
  std::vector<CollectionItem> items;
  bool operator==(const Collection&) const;
};

// Integers of any width, floats, strings of any kind (as UTF-16), identifiers,
// booleans, sets, binary data, nil (monostate), lists and collections.
struct Value : std::variant<std::monostate, std::int64_t, double, Text, Identifier, bool, Set, Binary, List, Collection> {
  using variant::variant;
  using variant::operator=;
};

struct Property {
  std::string name;  // may be dotted: Font.Height
  Value value;
  bool operator==(const Property&) const = default;
};

// Written out: these compare values, which are complete only from here on.
inline bool List::operator==(const List& other) const { return items == other.items; }
inline bool CollectionItem::operator==(const CollectionItem& other) const {
  return order == other.order && properties == other.properties;
}
inline bool Collection::operator==(const Collection& other) const { return items == other.items; }

// Filer flags carried by the optional component prefix.
inline constexpr std::uint8_t kFilerInherited = 1;
inline constexpr std::uint8_t kFilerChildPos = 2;
inline constexpr std::uint8_t kFilerInline = 4;

struct Component {
  std::string className;
  std::string name;
  std::vector<Property> properties;
  std::vector<Component> children;
  std::uint8_t filerFlags = 0;     // 0 for a plain form and its controls
  std::int64_t childPosition = 0;  // meaningful with kFilerChildPos only

  // The value of the named property (the last one if it is stored twice), or
  // nullptr when the component does not store it.
  const Value* Find(std::string_view propertyName) const;
  bool operator==(const Component&) const = default;
};

// Throws EReadError with a clear message on anything malformed or unknown;
// never reads past the end of data.
Component ReadBinary(std::span<const std::uint8_t> data);

}  // namespace velmor::form
