#pragma once
// Reading a string value, the part every registry reader shares: ask for the
// size first, read exactly that many bytes, then decide by the value's type.
#include <cstdint>
#include <optional>
#include <span>

#include "core/Text.h"

namespace velmor::reg {

inline constexpr char16_t kFailedToGetData[] = u"Failed to get data for '%s'";
inline constexpr char16_t kInvalidDataType[] = u"Invalid data type for '%s'";

// One value of the open key, as the registry answers for it.
class ValueSource {
 public:
  struct Info {
    std::uint32_t type = 0;
    std::uint32_t size = 0;  // bytes
  };
  struct Data {
    std::uint32_t type = 0;
    std::uint32_t size = 0;  // bytes written, never more than the buffer
  };

  virtual ~ValueSource() = default;
  // Type and size without the data; nullopt when there is no such value. Any
  // other refusal throws: it says nothing about whether the value exists.
  virtual std::optional<Info> QueryInfo(const Text& name) = 0;
  // Fills at most buffer.size() bytes; nullopt when the read fails (also when
  // the value has grown since QueryInfo).
  virtual std::optional<Data> QueryData(const Text& name, std::span<std::uint8_t> buffer) = 0;
};

// An absent value or one of size 0 gives empty text. REG_SZ and REG_EXPAND_SZ
// give their text up to the first null, unexpanded; an odd last byte is
// dropped. Throws ERegistryException when the data read fails or the type is
// not a string type.
Text ReadStringValue(ValueSource& source, const Text& name);

// The whole UTF-16 code units (little-endian) of bytes, up to the first null.
Text DecodeRegistryText(std::span<const std::uint8_t> bytes);

}  // namespace velmor::reg
