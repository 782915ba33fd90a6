#pragma once
// The bytes of the binary form stream that its reader (here) and its writer
// (tools/form) agree on.
#include <array>
#include <cstdint>

namespace velmor::form {

// The type byte in front of every value.
enum Kind : std::uint8_t {
  kNull = 0, kList = 1, kInt8 = 2, kInt16 = 3, kInt32 = 4, kExtended = 5, kString = 6, kIdent = 7,
  kFalse = 8, kTrue = 9, kBinary = 10, kSet = 11, kLString = 12, kNil = 13, kCollection = 14,
  kSingle = 15, kCurrency = 16, kDate = 17, kWString = 18, kInt64 = 19, kUtf8String = 20, kDouble = 21,
};

inline constexpr std::array<std::uint8_t, 4> kSignature = {'T', 'P', 'F', '0'};

// Components, lists and collections nest; a hostile stream must not be able
// to recurse the reader off the stack. The text parser keeps the same limit.
inline constexpr int kMaxDepth = 64;

}  // namespace velmor::form
