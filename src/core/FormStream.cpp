/*
 * Parses a binary form stream into a Component tree. ReadBinary hands the bytes to a StreamReader,
 * which checks the signature, reads the root component with its properties and children
 * recursively, and requires that nothing follows it. Beneath it, Reader keeps the only cursor and
 * checks each access against the bytes left, so malformed input ends in EReadError. Components and
 * values each pass their depth to CheckDepth, which bounds the recursion.
 */
#include "core/FormStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FormEncoding.h"
#include "core/FormStreamFormat.h"

namespace velmor::form {
namespace {

[[noreturn]] void Fail(const char* message) { throw EReadError(Widen(message)); }

// The kind is rendered as two uppercase hex digits, high nibble first: kind 0x2A gives "Unknown
// value kind 0x2A".
[[noreturn]] void FailUnknownKind(std::uint8_t kind) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text message = u"Unknown value kind 0x";
  message.push_back(static_cast<char16_t>(kHex[kind >> 4]));
  message.push_back(static_cast<char16_t>(kHex[kind & 15]));
  throw EReadError(message);
}

// Extended (x87, 80-bit) to double. The 64-bit mantissa has an explicit
// integer bit, so ldexp on it gives the value directly.
double ExtendedToDouble(const std::uint8_t* p) {
  std::uint64_t mantissa = 0;
  // Bytes 0..7 hold the mantissa little-endian, so reading from byte 7 down puts byte 7 at the
  // top.
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
  // Bytes 8 and 9 hold the sign bit above a 15-bit exponent biased by 16383.
  const unsigned signExp = p[8] | (p[9] << 8);
  const bool negative = (signExp & 0x8000) != 0;
  const int exponent = static_cast<int>(signExp & 0x7FFF);
  double value;
  if (exponent == 0x7FFF) {
    // Shifting out the integer bit leaves the fraction: zero there means infinity, and anything
    // else means NaN.
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
  } else {
    // The extra 63 treats the mantissa as an integer: 1.0 is mantissa 2^63 with exponent 16383,
    // giving 2^63 times 2^-63.
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

// Bounds-checked reading: every access first asks for the bytes it needs.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  bool AtEnd() const { return pos_ == data_.size(); }
  std::uint8_t Peek() const {
    Need(1);
    return data_[pos_];
  }
  const std::uint8_t* Take(std::size_t count) {
    Need(count);
    const auto* p = data_.data() + pos_;
    pos_ += count;
    return p;
  }
  std::uint8_t Byte() { return *Take(1); }

  template <typename T>
  T Little() {
    const auto* p = Take(sizeof(T));
    std::make_unsigned_t<T> v = 0;
    // The value is assembled from the highest byte down in the unsigned type, where the shifts are
    // well defined, then cast back: int16 bytes FE FF give 0xFFFE, which reads as -2.
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<decltype(v)>((v << 8) | p[i]);
    return static_cast<T>(v);
  }

  std::string ShortString() {
    const std::size_t length = Byte();
    const auto* p = Take(length);
    return std::string(reinterpret_cast<const char*>(p), length);
  }

  // A 32-bit count of elements of elementSize bytes; a negative count or
  // one larger than the rest of the stream is a read error.
  std::size_t Count(std::size_t elementSize) {
    const auto count = Little<std::int32_t>();
    if (count < 0) Fail("Invalid stream format");
    // The whole payload is checked up front: a count of 3 with 2-byte elements needs 6 bytes left,
    // so a huge count fails here before any buffer is sized from it.
    Need(static_cast<std::size_t>(count) * elementSize);
    return static_cast<std::size_t>(count);
  }

 private:
  void Need(std::size_t count) const {
    // This compares against the bytes left rather than computing pos_ + count, which could wrap;
    // pos_ never passes the end, so the subtraction cannot underflow.
    if (count > data_.size() - pos_) Fail("Stream read error");
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> data) : in_(data) {}

  Component Read() {
    if (!std::equal(kSignature.begin(), kSignature.end(), in_.Take(kSignature.size())))
      Fail("Invalid stream format");
    Component root = ReadComponent(0);
    if (!in_.AtEnd()) Fail("Invalid stream format: data after the end of the form");
    return root;
  }

 private:
  static void CheckDepth(int depth) {
    if (depth > kMaxDepth) Fail("Invalid stream format: nesting too deep");
  }

  Component ReadComponent(int depth) {
    CheckDepth(depth);
    Component c;
    // A byte whose high nibble is F opens the optional filer prefix. Its low nibble carries the
    // flags, and any bit outside the three known ones is rejected.
    if ((in_.Peek() & 0xF0) == 0xF0) {
      c.filerFlags = in_.Byte() & 0x0F;
      if (c.filerFlags & ~(kFilerInherited | kFilerChildPos | kFilerInline)) Fail("Invalid stream format");
      if (c.filerFlags & kFilerChildPos) {
        // The position is read as an ordinary value at this component's depth and must have been
        // stored as one of the integer kinds.
        const Value position = ReadValue(depth);
        const auto* number = std::get_if<std::int64_t>(&position);
        if (!number) Fail("Invalid stream format: child position is not an integer");
        c.childPosition = *number;
      }
    }
    c.className = in_.ShortString();
    if (c.className.empty()) Fail("Invalid stream format: empty class name");
    c.name = in_.ShortString();
    c.properties = ReadProperties(depth);
    while (in_.Peek() != kNull) c.children.push_back(ReadComponent(depth + 1));
    // This consumes the kNull that ends the child list. ReadProperties has already consumed the
    // one ending the properties, so each component closes with two.
    in_.Byte();
    return c;
  }

  std::vector<Property> ReadProperties(int depth) {
    std::vector<Property> properties;
    while (in_.Peek() != kNull) {
      Property p;
      p.name = in_.ShortString();
      if (p.name.empty()) Fail("Invalid stream format: empty property name");
      p.value = ReadValue(depth);
      properties.push_back(std::move(p));
    }
    in_.Byte();
    return properties;
  }

  Text Chars8(std::size_t length) {
    const auto* p = in_.Take(length);
    return DecodeWindows1252(std::string_view(reinterpret_cast<const char*>(p), length));
  }

  Value ReadValue(int depth) {
    CheckDepth(depth);
    const std::uint8_t kind = in_.Byte();
    switch (kind) {
      case kList: {
        List list;
        while (in_.Peek() != kNull) list.items.push_back(ReadValue(depth + 1));
        in_.Byte();
        return list;
      }
      // Each integer width widens to int64 with its sign, so the stored width is lost: an int8
      // byte 0xFF reads as -1.
      case kInt8: return std::int64_t{in_.Little<std::int8_t>()};
      case kInt16: return std::int64_t{in_.Little<std::int16_t>()};
      case kInt32: return std::int64_t{in_.Little<std::int32_t>()};
      case kInt64: return in_.Little<std::int64_t>();
      case kExtended: return ExtendedToDouble(in_.Take(10));
      case kSingle: return static_cast<double>(std::bit_cast<float>(in_.Little<std::uint32_t>()));
      case kDouble:
      // Dates share the 8-byte layout of doubles and come back as plain doubles, the same as
      // kDouble.
      case kDate: return std::bit_cast<double>(in_.Little<std::uint64_t>());
      // Currency is a fixed-point int64 in ten-thousandths: a stored 25000 reads as 2.5.
      case kCurrency: return static_cast<double>(in_.Little<std::int64_t>()) / 10000.0;
      case kString: return Chars8(in_.Byte());
      case kLString: return Chars8(in_.Count(1));
      case kWString: {
        const std::size_t count = in_.Count(2);
        const auto* p = in_.Take(count * 2);
        Text text(count, u'\0');
        // Each UTF-16 unit is two little-endian bytes, and units are copied as they stand, with no
        // pairing check.
        for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        return text;
      }
      case kUtf8String: {
        const std::size_t length = in_.Count(1);
        const auto* p = in_.Take(length);
        auto text = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(p), length));
        if (!text) Fail("Invalid stream format: malformed UTF-8 string");
        return std::move(*text);
      }
      case kIdent: {
        Identifier id{in_.ShortString()};
        if (id.name.empty()) Fail("Invalid stream format: empty identifier");
        return id;
      }
      case kFalse: return false;
      case kTrue: return true;
      case kNil: return std::monostate{};
      case kBinary: {
        const std::size_t length = in_.Count(1);
        const auto* p = in_.Take(length);
        return Binary(p, p + length);
      }
      case kSet: {
        // Set elements are short strings ended by the first empty one, so an empty set stores only
        // a zero length byte.
        Set set;
        for (std::string element = in_.ShortString(); !element.empty(); element = in_.ShortString())
          set.push_back(std::move(element));
        return set;
      }
      case kCollection: {
        Collection collection;
        while (in_.Peek() != kNull) {
          CollectionItem item;
          // The byte is peeked, not taken: an integer kind here is the item's index and is read
          // whole by ReadValue.
          const std::uint8_t next = in_.Peek();
          // The index is the item's header, not a value nested in it: it
          // counts at the collection's depth, as the text parser counts it.
          if (next == kInt8 || next == kInt16 || next == kInt32 || next == kInt64)
            item.order = std::get<std::int64_t>(ReadValue(depth));
          // Each item must then open with kList, and its properties sit one level deeper than the
          // collection.
          if (in_.Byte() != kList) Fail("Invalid stream format: collection item is not a list");
          item.properties = ReadProperties(depth + 1);
          collection.items.push_back(std::move(item));
        }
        in_.Byte();
        return collection;
      }
      case kNull: Fail("Invalid stream format: value expected");
      default: FailUnknownKind(kind);
    }
  }

  Reader in_;
};

}  // namespace

const Value* Component::Find(std::string_view propertyName) const {
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if (it->name == propertyName) return &it->value;
  return nullptr;
}

Component ReadBinary(std::span<const std::uint8_t> data) { return StreamReader(data).Read(); }

}  // namespace velmor::form
