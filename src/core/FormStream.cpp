#include "core/FormStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Exceptions.h"
#include "core/FormEncoding.h"

namespace velmor::form {
namespace {

enum Kind : std::uint8_t {
  kNull = 0, kList = 1, kInt8 = 2, kInt16 = 3, kInt32 = 4, kExtended = 5, kString = 6, kIdent = 7,
  kFalse = 8, kTrue = 9, kBinary = 10, kSet = 11, kLString = 12, kNil = 13, kCollection = 14,
  kSingle = 15, kCurrency = 16, kDate = 17, kWString = 18, kInt64 = 19, kUtf8String = 20, kDouble = 21,
};

constexpr std::array<std::uint8_t, 4> kSignature = {'T', 'P', 'F', '0'};

// Components, lists and collections nest; a hostile stream must not be able
// to recurse the reader off the stack.
constexpr int kMaxDepth = 64;

[[noreturn]] void Fail(const char* message) { throw EReadError(Widen(message)); }

[[noreturn]] void FailUnknownKind(std::uint8_t kind) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text message = u"Unknown value kind 0x";
  message.push_back(static_cast<char16_t>(kHex[kind >> 4]));
  message.push_back(static_cast<char16_t>(kHex[kind & 15]));
  throw EReadError(message);
}

// Extended (x87, 80-bit) <-> double. The 64-bit mantissa has an explicit
// integer bit, so ldexp on it gives the value directly.
double ExtendedToDouble(const std::uint8_t* p) {
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | p[i];
  const unsigned signExp = p[8] | (p[9] << 8);
  const bool negative = (signExp & 0x8000) != 0;
  const int exponent = signExp & 0x7FFF;
  double value;
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
  } else {
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

std::array<std::uint8_t, 10> DoubleToExtended(double value) {
  std::array<std::uint8_t, 10> out{};
  std::uint64_t mantissa = 0;
  unsigned signExp = std::signbit(value) ? 0x8000 : 0;
  if (std::isnan(value)) {
    signExp |= 0x7FFF, mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    signExp |= 0x7FFF, mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    signExp |= static_cast<unsigned>(exponent - 1 + 16383);
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  out[8] = static_cast<std::uint8_t>(signExp);
  out[9] = static_cast<std::uint8_t>(signExp >> 8);
  return out;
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
    Need(static_cast<std::size_t>(count) * elementSize);
    return static_cast<std::size_t>(count);
  }

 private:
  void Need(std::size_t count) const {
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
    if ((in_.Peek() & 0xF0) == 0xF0) {
      c.filerFlags = in_.Byte() & 0x0F;
      if (c.filerFlags & ~(kFilerInherited | kFilerChildPos | kFilerInline)) Fail("Invalid stream format");
      if (c.filerFlags & kFilerChildPos) {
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
      case kInt8: return std::int64_t{in_.Little<std::int8_t>()};
      case kInt16: return std::int64_t{in_.Little<std::int16_t>()};
      case kInt32: return std::int64_t{in_.Little<std::int32_t>()};
      case kInt64: return in_.Little<std::int64_t>();
      case kExtended: return ExtendedToDouble(in_.Take(10));
      case kSingle: return static_cast<double>(std::bit_cast<float>(in_.Little<std::uint32_t>()));
      case kDouble:
      case kDate: return std::bit_cast<double>(in_.Little<std::uint64_t>());
      case kCurrency: return static_cast<double>(in_.Little<std::int64_t>()) / 10000.0;
      case kString: return Chars8(in_.Byte());
      case kLString: return Chars8(in_.Count(1));
      case kWString: {
        const std::size_t count = in_.Count(2);
        const auto* p = in_.Take(count * 2);
        Text text(count, u'\0');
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
        Set set;
        for (std::string element = in_.ShortString(); !element.empty(); element = in_.ShortString())
          set.push_back(std::move(element));
        return set;
      }
      case kCollection: {
        Collection collection;
        while (in_.Peek() != kNull) {
          CollectionItem item;
          const std::uint8_t next = in_.Peek();
          if (next == kInt8 || next == kInt16 || next == kInt32 || next == kInt64) item.order = std::get<std::int64_t>(ReadValue(depth + 1));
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

class StreamWriter {
 public:
  std::vector<std::uint8_t> Write(const Component& root) {
    out_.assign(kSignature.begin(), kSignature.end());
    WriteComponent(root);
    return std::move(out_);
  }

 private:
  void Byte(std::uint8_t b) { out_.push_back(b); }

  template <typename T>
  void Little(T value) {
    const auto v = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void Bytes(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

  void ShortString(std::string_view s) {
    if (s.size() > 255) throw Exception(u"Name longer than 255 characters: " + DecodeWindows1252(s.substr(0, 40)));
    Byte(static_cast<std::uint8_t>(s.size()));
    Bytes(s);
  }

  void Count(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw Exception(u"Value too large for a form stream");
    Little(static_cast<std::int32_t>(count));
  }

  void Integer(std::int64_t v) {
    if (v >= INT8_MIN && v <= INT8_MAX) {
      Byte(kInt8), Little(static_cast<std::int8_t>(v));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
      Byte(kInt16), Little(static_cast<std::int16_t>(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
      Byte(kInt32), Little(static_cast<std::int32_t>(v));
    } else {
      Byte(kInt64), Little(v);
    }
  }

  void String(const Text& text) {
    if (const auto bytes = EncodeWindows1252(text)) {
      if (bytes->size() <= 255) {
        Byte(kString), ShortString(*bytes);
      } else {
        Byte(kLString), Count(bytes->size()), Bytes(*bytes);
      }
      return;
    }
    Byte(kWString), Count(text.size());
    for (const char16_t c : text) Little(static_cast<std::uint16_t>(c));
  }

  void WriteProperties(const std::vector<Property>& properties) {
    for (const auto& p : properties) {
      ShortString(p.name);
      WriteValue(p.value);
    }
    Byte(kNull);
  }

  void WriteValue(const Value& value) {
    struct Visitor {
      StreamWriter& w;
      void operator()(std::monostate) { w.Byte(kNil); }
      void operator()(std::int64_t v) { w.Integer(v); }
      void operator()(double v) {
        w.Byte(kExtended);
        for (auto b : DoubleToExtended(v)) w.Byte(b);
      }
      void operator()(const Text& v) { w.String(v); }
      void operator()(const Identifier& v) { w.Byte(kIdent), w.ShortString(v.name); }
      void operator()(bool v) { w.Byte(v ? kTrue : kFalse); }
      void operator()(const Set& v) {
        w.Byte(kSet);
        for (const auto& e : v) w.ShortString(e);
        w.Byte(0);
      }
      void operator()(const Binary& v) {
        w.Byte(kBinary), w.Count(v.size());
        w.out_.insert(w.out_.end(), v.begin(), v.end());
      }
      void operator()(const List& v) {
        w.Byte(kList);
        for (const auto& item : v.items) w.WriteValue(item);
        w.Byte(kNull);
      }
      void operator()(const Collection& v) {
        w.Byte(kCollection);
        for (const auto& item : v.items) {
          if (item.order) w.Integer(*item.order);
          w.Byte(kList);
          w.WriteProperties(item.properties);
        }
        w.Byte(kNull);
      }
    };
    std::visit(Visitor{*this}, value);
  }

  void WriteComponent(const Component& c) {
    if (c.filerFlags != 0) {
      Byte(static_cast<std::uint8_t>(0xF0 | (c.filerFlags & 0x0F)));
      if (c.filerFlags & kFilerChildPos) Integer(c.childPosition);
    }
    ShortString(c.className);
    ShortString(c.name);
    WriteProperties(c.properties);
    for (const auto& child : c.children) WriteComponent(child);
    Byte(kNull);
  }

  std::vector<std::uint8_t> out_;
};

}  // namespace

const Value* Component::Find(std::string_view propertyName) const {
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if (it->name == propertyName) return &it->value;
  return nullptr;
}

Component ReadBinary(std::span<const std::uint8_t> data) { return StreamReader(data).Read(); }

std::vector<std::uint8_t> WriteBinary(const Component& root) { return StreamWriter().Write(root); }

}  // namespace velmor::form
