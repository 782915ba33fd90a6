/*
 * Serialises a Component tree into the binary form stream. WriteBinary builds a fresh
 * StreamWriter, which starts the buffer with kSignature and then writes the root depth first: an
 * optional flags prefix, the class name, the name, a kNull-ended property list, then the children
 * and a closing kNull. Every value goes out behind a type byte, in the smallest integer width and
 * the narrowest string encoding that hold it.
 */
#include "form/FormWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/Exceptions.h"
#include "core/FormEncoding.h"
#include "core/FormStreamFormat.h"

namespace velmor::form {
namespace {

// nullopt when some character has no Windows-1252 byte.
std::optional<std::string> EncodeWindows1252(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    // Below 0x80, and from 0xA0 to 0xFF, a character's value is its Windows-1252 byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Any other character is searched for linearly in kWindows1252High, and the index i where it
    // is found becomes byte 0x80 + i. A miss makes the whole text unencodable.
    std::size_t i = 0;
    while (i < kWindows1252High.size() && kWindows1252High[i] != c) ++i;
    if (i == kWindows1252High.size()) return std::nullopt;
    out.push_back(static_cast<char>(0x80 + i));
  }
  return out;
}

// Double to extended (x87, 80-bit).
std::array<std::uint8_t, 10> DoubleToExtended(double value) {
  std::array<std::uint8_t, 10> out{};
  std::uint64_t mantissa = 0;
  // The top two bytes hold the sign in bit 15 with the biased exponent below it, and the mantissa
  // keeps its leading 1 as an explicit bit 63.
  unsigned signExp = std::signbit(value) ? 0x8000 : 0;
  if (std::isnan(value)) {
    signExp |= 0x7FFF, mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    signExp |= 0x7FFF, mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // Scaling the fraction by 2^64 puts its leading bit at bit 63. For 1.0, frexp gives 0.5 and
    // exponent 1, so the mantissa is 0x8000000000000000 and the exponent field is 1 - 1 + 16383 =
    // 0x3FFF.
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    signExp |= static_cast<unsigned>(exponent - 1 + 16383);
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  out[8] = static_cast<std::uint8_t>(signExp);
  out[9] = static_cast<std::uint8_t>(signExp >> 8);
  return out;
}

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
    // Going through the unsigned type of the same width stops sign extension. An int8 of -1 is
    // written as the single byte 0xFF, and only sizeof(T) bytes are written, little-endian.
    const auto v = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void Bytes(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

  void ShortString(std::string_view s) {
    if (s.size() > 255) throw Exception(u"Name longer than 255 characters: " + DecodeWindows1252(s.substr(0, 40)));
    Byte(static_cast<std::uint8_t>(s.size()));
    Bytes(s);
  }

  // Lengths go out as a signed 32-bit count, so anything above INT32_MAX throws instead of
  // wrapping.
  void Count(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw Exception(u"Value too large for a form stream");
    Little(static_cast<std::int32_t>(count));
  }

  // Picks the narrowest signed width that holds v. For example, 100 goes as kInt8, 200 and -129 as
  // kInt16, and 70000 as kInt32; only values outside 32 bits use kInt64.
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

  // Windows-1252 text of up to 255 bytes goes as kString, and longer text as kLString with a
  // 32-bit count. Text with an unmappable character goes as kWString, whose count is in UTF-16
  // code units of two bytes each.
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
          // An item's order, when present, comes before its kList marker as a tagged integer. Each
          // item's properties end with kNull, and a final kNull closes the collection.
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
    // The reader takes a first byte of 0xF0 or more for the prefix, so a
    // class name of 240 characters or more, whose length byte would be one,
    // gets a prefix too, without flags if it has none.
    if (c.filerFlags != 0 || c.className.size() >= 0xF0) {
      // Only the low four bits of filerFlags fit beside the 0xF0 marker. childPosition follows
      // only when kFilerChildPos is among them.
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

std::vector<std::uint8_t> WriteBinary(const Component& root) { return StreamWriter().Write(root); }

}  // namespace velmor::form
