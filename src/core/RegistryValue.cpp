#include "core/RegistryValue.h"

#include <algorithm>
#include <vector>

#include "core/Exceptions.h"
#include "core/Registry.h"

namespace velmor::reg {

Text DecodeRegistryText(std::span<const std::uint8_t> bytes) {
  Text text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

Text ReadStringValue(ValueSource& source, const Text& name) {
  const auto info = source.QueryInfo(name);
  if (!info || info->size == 0) return Text();

  // Exactly the size the registry reported: a value without a terminator, or
  // of odd length, can never make us read or write past its data.
  std::vector<std::uint8_t> buffer(info->size);
  const auto data = source.QueryData(name, buffer);
  if (!data) throw ERegistryException(FormatText(kFailedToGetData, name));

  if (data->type != kRegSz && data->type != kRegExpandSz)
    throw ERegistryException(FormatText(kInvalidDataType, name));
  const auto written = std::min<std::size_t>(data->size, buffer.size());
  return DecodeRegistryText(std::span(buffer).first(written));
}

}  // namespace velmor::reg
