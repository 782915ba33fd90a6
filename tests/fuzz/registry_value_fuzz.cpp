// Reading a string value against a registry that answers anything: any type
// and size, data that differs from what the size query said (grown, shrunk,
// changed type), a read that fails, and a source that claims to have written
// more than the buffer holds. The text must be exactly the whole UTF-16 code
// units of the bytes read up to the first null; every failure must be the
// registry message for what failed.
//
// Input: one line of words, then the value's bytes at the time of the read:
//   NAME INFO SIZE TYPE [fail] [claim N]
//   NAME  J (JavaHome) or anything else (CurrentVersion)
//   INFO  the type the size query reports: sz, expand, a number; absent
//         makes the query fail (no such value)
//   SIZE  the size it reports: a number, or =, +N, -N for the data's size,
//         more or less (the value shrank or grew before the read)
//   TYPE  the type the read reports: sz, expand or a number
//   fail  the read fails; claim N: the read reports N bytes more than it wrote
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "core/Exceptions.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"

using namespace velmor;

namespace {

// Far above any string value a runtime's installer writes, and small enough
// for a quick run.
constexpr std::int64_t kMaxReportedSize = 1 << 16;

class ScriptedSource : public reg::ValueSource {
 public:
  std::optional<Info> info;
  bool readFails = false;
  std::uint32_t dataType = reg::kRegSz;
  std::vector<std::uint8_t> data;  // the value at the time of the read
  std::uint32_t claimedExtra = 0;

  int dataQueries = 0;
  std::size_t bufferSize = 0;
  std::vector<std::uint8_t> filled;  // the buffer as the read left it

  std::optional<Info> QueryInfo(const Text&) override { return info; }

  std::optional<Data> QueryData(const Text&, std::span<std::uint8_t> buffer) override {
    ++dataQueries;
    bufferSize = buffer.size();
    // A value that grew since the size query does not fit: the read fails.
    if (readFails || data.size() > buffer.size()) return std::nullopt;
    std::copy(data.begin(), data.end(), buffer.begin());
    filled.assign(buffer.begin(), buffer.end());
    return Data{dataType, static_cast<std::uint32_t>(data.size()) + claimedExtra};
  }
};

std::optional<std::uint32_t> Type(std::string_view word) {
  if (word == "sz") return reg::kRegSz;
  if (word == "expand") return reg::kRegExpandSz;
  if (const auto n = fuzz::Number(word)) return static_cast<std::uint32_t>(*n);
  return std::nullopt;
}

Text ExpectedText(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  Text text;
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::Lines lines(bytes, size);
  std::string_view words = lines.Next();
  ScriptedSource source;
  const std::string_view rest = lines.Rest();
  source.data.assign(rest.begin(), rest.end());

  const Text name = fuzz::Cut(words, ' ') == "J" ? Text(u"JavaHome") : Text(u"CurrentVersion");
  const auto infoType = Type(fuzz::Cut(words, ' '));
  const std::string_view sizeWord = fuzz::Cut(words, ' ');
  if (const auto readType = Type(fuzz::Cut(words, ' '))) source.dataType = *readType;
  while (!words.empty()) {
    const std::string_view word = fuzz::Cut(words, ' ');
    if (word == "fail") source.readFails = true;
    if (word == "claim") {
      const auto extra = fuzz::Number(fuzz::Cut(words, ' ')).value_or(1);
      source.claimedExtra = static_cast<std::uint32_t>(std::clamp<std::int64_t>(extra, 0, 1 << 20));
    }
  }
  if (infoType) {
    const auto dataSize = static_cast<std::int64_t>(source.data.size());
    std::int64_t reported = dataSize;
    if (sizeWord.starts_with('+') || sizeWord.starts_with('-')) reported += fuzz::Number(sizeWord).value_or(0);
    else if (sizeWord != "=") reported = fuzz::Number(sizeWord).value_or(dataSize);
    reported = std::clamp<std::int64_t>(reported, 0, kMaxReportedSize);
    source.info = reg::ValueSource::Info{*infoType, static_cast<std::uint32_t>(reported)};
  }

  const bool queried = source.info && source.info->size != 0;
  try {
    const Text text = reg::ReadStringValue(source, name);
    if (!queried) {
      fuzz::Check(text.empty(), "an absent or empty value gave text");
      fuzz::Check(source.dataQueries == 0, "an absent or empty value was read");
      return 0;
    }
    fuzz::Check(source.dataQueries == 1, "the data was not read exactly once");
    fuzz::Check(source.bufferSize == source.info->size, "the buffer is not the reported size");
    fuzz::Check(!source.readFails && source.data.size() <= source.bufferSize, "a failed read gave text");
    fuzz::Check(source.dataType == reg::kRegSz || source.dataType == reg::kRegExpandSz,
                "a value of another type gave text");
    const std::size_t used = std::min<std::size_t>(source.data.size() + source.claimedExtra, source.bufferSize);
    fuzz::Check(text == ExpectedText(source.filled, used), "the text is not the code units read");
  } catch (const ERegistryException& e) {
    fuzz::Check(queried && source.dataQueries == 1, "a failure without a read");
    const bool readFailed = source.readFails || source.data.size() > source.bufferSize;
    fuzz::Check(e.Message() == FormatText(readFailed ? reg::kFailedToGetData : reg::kInvalidDataType, name),
                "the failure message is not the one for what failed");
  }
  return 0;
}
