// The text form of a form stream, as people edit and review it:
//
//   object Form1: TForm1
//     Caption = 'It''s'#13#10 +
//       'two lines'
//     Font.Style = [fsBold]
//     object Label1: TLabel ... end
//   end
//
// Strings are UTF-8 in the file; #nnn (or #$hex) adds one character by its
// code point, so any text can also be written in plain ASCII.
#include "form/FormText.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

#include "core/Exceptions.h"
#include "core/FormEncoding.h"
#include "core/FormStreamFormat.h"

namespace velmor::form {
namespace {

// End is also what Next returns once the input is used up.
enum class Tok { End, Ident, Integer, Float, String, Symbol };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (dotted), number text or the symbol
  Text string;       // decoded string
  // The line where the token starts, used in error messages.
  int line = 1;
};

// Identifiers start with a letter or '_', so '$' never starts one and can open a hex number
// instead.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {
    // A leading UTF-8 byte order mark is dropped so that it does not become the first token.
    if (s_.starts_with("\xEF\xBB\xBF")) s_.remove_prefix(3);
  }

  [[noreturn]] void Error(int line, std::string_view what) const {
    throw EReadError(u"Line " + Widen(std::to_string(line)) + u": " + DecodeWindows1252(what));
  }

  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    // At the end of the text the token stays Tok::End.
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (IsIdentStart(c)) {
      t.kind = Tok::Ident;
      while (true) {
        const auto start = pos_;
        while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        t.text.append(s_.substr(start, pos_ - start));
        // A dot joins the next part only when a letter or '_' follows, so "Font.Style" is one
        // token while "a.1" is "a", then '.' as a symbol, then a number.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsIdentStart(s_[pos_ + 1])) {
          t.text.push_back('.');
          ++pos_;
        } else {
          break;
        }
      }
    } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
                                          (IsDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$'))) {
      LexNumber(t);
    } else if (c == '\'' || c == '#') {
      t.kind = Tok::String;
      t.string = LexString();
    } else {
      t.kind = Tok::Symbol;
      t.text = std::string(1, c);
      ++pos_;
    }
    return t;
  }

  // The raw text up to the closing brace of a binary value.
  std::string_view UntilBrace(int line) {
    // Takes raw text, because hex digits such as "0A1B" would otherwise lex as numbers and
    // identifiers.
    const auto end = s_.find('}', pos_);
    if (end == std::string_view::npos) Error(line, "'}' expected");
    const auto body = s_.substr(pos_, end - pos_);
    // Newlines inside the braces still count, so later errors report the right line.
    for (const char c : body) line_ += c == '\n';
    pos_ = end + 1;
    return body;
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
      if (s_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  void LexNumber(Token& t) {
    const auto start = pos_;
    // "$1F" and "-$1F" both lex as Integer; ParseInteger converts the digits later.
    if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '$') {
      ++pos_;
      while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      t.kind = Tok::Integer;
    } else {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
      t.kind = Tok::Integer;
      // A dot counts only when a digit follows it, so "1." is the integer 1 followed by a '.'
      // symbol.
      if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
        t.kind = Tok::Float;
        ++pos_;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
      }
      if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
        t.kind = Tok::Float;
        ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        // Without digits the conversion would stop before the 'e' and take
        // "1e" for 1.
        if (pos_ >= s_.size() || !IsDigit(s_[pos_])) Error(line_, "malformed number");
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
      }
    }
    t.text = std::string(s_.substr(start, pos_ - start));
  }

  // Quoted pieces and #codes, joined directly or by '+' across lines.
  Text LexString() {
    Text out;
    // Errors inside a string report the line where the string began.
    const int line = line_;
    while (true) {
      if (pos_ < s_.size() && s_[pos_] == '\'') {
        std::string raw;
        ++pos_;
        while (true) {
          // A quoted piece cannot cross a line, so long text is split into pieces joined by '+'.
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Error(line, "unterminated string");
          if (s_[pos_] == '\'') {
            // Two quotes in a row stand for one, so 'It''s' gives It's.
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              raw.push_back('\'');
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          raw.push_back(s_[pos_++]);
        }
        // Each quoted piece is decoded on its own, so a multi-byte character cannot be split
        // across pieces.
        const auto decoded = DecodeUtf8(raw);
        if (!decoded) Error(line, "string is not valid UTF-8");
        out += *decoded;
      } else if (pos_ < s_.size() && s_[pos_] == '#') {
        ++pos_;
        const bool hex = pos_ < s_.size() && s_[pos_] == '$';
        if (hex) ++pos_;
        const auto start = pos_;
        // Decimal follows '#' and hex follows '#$', so #13 and #$0D give the same character.
        while (pos_ < s_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s_[pos_])) : IsDigit(s_[pos_])))
          ++pos_;
        std::uint32_t code = 0;
        const auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code, hex ? 16 : 10);
        // Rejects an empty code, overflow, values above the Unicode range and surrogate halves, so
        // AppendCodePoint receives only scalar values.
        if (start == pos_ || ec != std::errc{} || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
          Error(line, "bad character code");
        AppendCodePoint(out, code);
      } else {
        break;
      }
      // A '+' joins the next piece, possibly on the next line.
      const auto savePos = pos_;
      const auto saveLine = line_;
      SkipBlanks();
      if (pos_ < s_.size() && s_[pos_] == '+') {
        ++pos_;
        SkipBlanks();
        // A '+' must be followed by another piece, so a trailing "'a' +" is an error.
        if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#')) Error(line, "string expected after '+'");
      } else {
        pos_ = savePos;
        line_ = saveLine;
      }
    }
    return out;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Recursive descent with one token of lookahead: tok_ is always the next token not yet consumed.
class Parser {
 public:
  // Reads the first token so that tok_ is valid before Parse runs.
  explicit Parser(std::string_view text) : lex_(text) { Advance(); }

  Component Parse() {
    Component root = ParseObject(0);
    // Any text after the root object's end is an error.
    if (tok_.kind != Tok::End) Error("end of text expected");
    return root;
  }

 private:
  [[noreturn]] void Error(std::string_view what) const { lex_.Error(tok_.line, what); }

  void Advance() { tok_ = lex_.Next(); }

  // A symbol token always holds exactly one character.
  bool IsSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.text[0] == c; }
  bool IsWord(std::string_view w) const { return tok_.kind == Tok::Ident && tok_.text == w; }
  bool IsObjectStart() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }

  void Expect(char c) {
    if (!IsSymbol(c)) Error(std::string("'") + c + "' expected");
    Advance();
  }

  std::string ExpectIdent(std::string_view what) {
    if (tok_.kind != Tok::Ident) Error(std::string(what) + " expected");
    if (tok_.text.size() > 255) Error(std::string(what) + " longer than 255 characters");
    std::string name = tok_.text;
    Advance();
    return name;
  }

  // Strips the sign and '$', converts the magnitude, then applies the sign, so "-$FF" gives -255.
  std::int64_t ParseInteger() {
    std::string_view text = tok_.text;
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const bool hex = text.starts_with('$');
    if (hex) text.remove_prefix(1);
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
    // The negative limit is one larger, so -9223372036854775808 is accepted; 0 - magnitude then
    // wraps to the minimum int64 value.
    const std::uint64_t limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || magnitude > limit)
      Error("integer out of range");
    Advance();
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  // Accepts "object Name: Class", or "object Class" with no name. "inherited" or "inline" in place
  // of "object" sets the matching filer flag.
  Component ParseObject(int depth) {
    if (depth > kMaxDepth) Error("objects nested too deep");
    Component c;
    if (IsWord("inherited")) c.filerFlags = kFilerInherited;
    else if (IsWord("inline")) c.filerFlags = kFilerInline;
    else if (!IsWord("object")) Error("'object' expected");
    Advance();
    const std::string first = ExpectIdent("component name");
    if (IsSymbol(':')) {
      Advance();
      c.name = first;
      c.className = ExpectIdent("class name");
    } else {
      c.className = first;
    }
    // An optional "[n]" after the class sets the child position and its flag.
    if (IsSymbol('[')) {
      Advance();
      if (tok_.kind != Tok::Integer) Error("child position expected");
      c.filerFlags |= kFilerChildPos;
      c.childPosition = ParseInteger();
      Expect(']');
    }
    while (!IsWord("end")) {
      if (IsObjectStart()) {
        c.children.push_back(ParseObject(depth + 1));
      } else if (tok_.kind == Tok::Ident) {
        // Every property must come before the first child object.
        if (!c.children.empty()) Error("property after a child object");
        c.properties.push_back(ParseProperty(depth));
      } else {
        Error("'end' expected");
      }
    }
    // Consumes the "end" that closes this object.
    Advance();
    return c;
  }

  Property ParseProperty(int depth) {
    Property p;
    p.name = ExpectIdent("property name");
    Expect('=');
    p.value = ParseValue(depth);
    return p;
  }

  Value ParseValue(int depth) {
    // Lists recurse through this call with a deeper depth, so the limit also bounds nesting of
    // values.
    if (depth > kMaxDepth) Error("values nested too deep");
    switch (tok_.kind) {
      case Tok::Integer: return ParseInteger();
      case Tok::Float: {
        double v;
        try {
          // A value beyond the range of double, such as 1e999, makes stod throw and turns into a
          // read error.
          v = std::stod(tok_.text);
        } catch (const std::exception&) {
          Error("number out of range");
        }
        Advance();
        return v;
      }
      case Tok::String: {
        // Moved out of the token before Advance overwrites tok_.
        Text s = std::move(tok_.string);
        Advance();
        return s;
      }
      case Tok::Ident: {
        std::string name = tok_.text;
        Advance();
        // True, False and nil are keywords only in exactly this case; any other identifier, "true"
        // included, is kept as an Identifier.
        if (name == "True") return true;
        if (name == "False") return false;
        if (name == "nil") return std::monostate{};
        if (name.size() > 255) Error("identifier too long");
        return Identifier{std::move(name)};
      }
      // Error does not return, so End never falls through to the symbol switch.
      case Tok::End: Error("value expected");
      case Tok::Symbol: break;
    }
    switch (tok_.text[0]) {
      case '[': {
        Advance();
        Set set;
        while (!IsSymbol(']')) {
          // Elements are separated by commas, as in "[fsBold, fsItalic]", and "[]" gives an empty
          // set.
          if (!set.empty()) Expect(',');
          set.push_back(ExpectIdent("set element"));
        }
        Advance();
        return set;
      }
      case '(': {
        Advance();
        List list;
        while (!IsSymbol(')')) list.items.push_back(ParseValue(depth + 1));
        Advance();
        return list;
      }
      case '{': return ParseBinary();
      case '<': {
        Advance();
        Collection collection;
        // Each item is "item", an optional "[n]" order, its properties and then "end"; '>' closes
        // the whole collection.
        while (!IsSymbol('>')) {
          if (!IsWord("item")) Error("'item' expected");
          Advance();
          CollectionItem item;
          if (IsSymbol('[')) {
            Advance();
            if (tok_.kind != Tok::Integer) Error("item index expected");
            item.order = ParseInteger();
            Expect(']');
          }
          while (!IsWord("end")) item.properties.push_back(ParseProperty(depth + 1));
          Advance();
          collection.items.push_back(std::move(item));
        }
        Advance();
        return collection;
      }
      default: Error("value expected");
    }
  }

  Binary ParseBinary() {
    // The lexer is positioned right after '{'; the current token is the brace.
    const int line = tok_.line;
    Binary data;
    int high = -1;
    // Blanks may appear anywhere, even between the two digits of one byte: "{0 A 1b}" gives 0x0A
    // and 0x1B.
    for (const char c : lex_.UntilBrace(line)) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      if (!std::isxdigit(static_cast<unsigned char>(c))) lex_.Error(line, "hexadecimal digit expected");
      const int nibble = IsDigit(c) ? c - '0' : (std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
      if (high < 0) {
        high = nibble;
      } else {
        // The first digit of each pair is the high nibble.
        data.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
        high = -1;
      }
    }
    if (high >= 0) lex_.Error(line, "odd number of hexadecimal digits");
    // UntilBrace has already consumed the '}', so this reads the token after the binary value.
    Advance();
    return data;
  }

  Lexer lex_;
  Token tok_;
};

}  // namespace

// Throws EReadError with a line number on any malformed input.
Component ParseText(std::string_view text) { return Parser(text).Parse(); }

}  // namespace velmor::form
