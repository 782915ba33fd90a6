#pragma once
// Typed reads of property values from a form stream. A value of the wrong
// kind or out of range is a malformed resource: EReadError names the
// property.
#include <cstdint>
#include <string>

#include "core/FormStream.h"

namespace velmor::form {

class PropertyReader {
 public:
  PropertyReader(const std::string& owner, const Property& property) : owner_(owner), property_(property) {}

  const std::string& Name() const { return property_.name; }
  int Int() const;
  bool Bool() const;
  Text String() const;
  const std::string& Ident() const;
  const Set& SetValue() const;
  // A colour: a number or one of the colour identifiers.
  std::int32_t Color() const;
  // A font charset: a number or one of the charset identifiers.
  int Charset() const;

  [[noreturn]] void Invalid() const;
  [[noreturn]] void Unknown() const;

 private:
  const std::string& owner_;
  const Property& property_;
};

}  // namespace velmor::form
