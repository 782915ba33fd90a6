#pragma once
// The structured fuzz targets read their input as short lines of text, so
// that seeds can be written by hand from the unit tests' tables and the
// dictionaries' words splice in where they mean something.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FormEncoding.h"
#include "core/Text.h"

namespace velmor::fuzz {

class Lines {
 public:
  Lines(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool AtEnd() const { return rest_.empty(); }

  // The next line without its '\n'; the last line may lack one.
  std::string_view Next() {
    const auto end = rest_.find('\n');
    const auto line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return line;
  }

  // Whatever the lines have not used.
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// UTF-8 as text; anything that is not UTF-8 byte by byte (Latin-1), so that
// every code unit up to U+00FF is one byte away. Nulls are dropped: no text
// the launcher reads (registry strings, its own path) can hold one.
inline Text ToText(std::string_view bytes) {
  Text text;
  if (auto decoded = form::DecodeUtf8(bytes)) {
    text = std::move(*decoded);
  } else {
    for (const char c : bytes) text.push_back(static_cast<unsigned char>(c));
  }
  std::erase(text, u'\0');
  return text;
}

// Splits at the first separator: the part before, and the rest after it.
inline std::string_view Cut(std::string_view& text, char separator) {
  const auto at = text.find(separator);
  const auto head = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  return head;
}

// A decimal number, or nullopt.
inline std::optional<std::int64_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace velmor::fuzz
