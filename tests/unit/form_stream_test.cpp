/*
 * Tests of the form code: parsing the text form, and writing and reading the binary stream that
 * starts with the "TPF0" signature. The checks cover the launcher's own Main.form layout, text to
 * binary to component round trips, the value kind the writer picks, the bytes of each kind the
 * reader accepts, the component prefix, and long class names. They also cover the errors raised
 * for malformed streams, for every truncation and for malformed text. StreamWithValue wraps one
 * value's bytes in the smallest complete stream, and ReadError turns a read into its message, so
 * that most cases are a byte table plus an expected result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Exceptions.h"
#include "core/FormStream.h"
#include "core/FormStreamFormat.h"
#include "form/FormText.h"
#include "form/FormWriter.h"
#include "support/TestText.h"

namespace velmor::form {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes. If the file cannot be opened, the expectation fails but an
// empty string is still returned, so the parse that follows fails as well.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using test::Narrow;

// Signature, component "TX" with no name, one property "P" holding the given
// value bytes, end of properties, end of children.
Bytes StreamWithValue(const Bytes& value) {
  // After the four signature bytes come the class name's length 2 and "TX", then the name's length
  // 0, then the property name's length 1 and 'P'. The value's kind byte therefore lands at index
  // 10.
  Bytes s = {'T', 'P', 'F', '0', 2, 'T', 'X', 0, 1, 'P'};
  s.insert(s.end(), value.begin(), value.end());
  s.insert(s.end(), {0, 0});
  return s;
}

// The EReadError message, or "" when the stream was accepted.
std::string ReadError(const Bytes& stream) {
  // Only EReadError is caught. Any other exception escapes to the test and fails it there.
  try {
    ReadBinary(stream);
  } catch (const EReadError& e) {
    return Narrow(e.Message());
  }
  return "";
}

// Returns the first child with that name. Throwing here makes gtest report a missing child instead
// of the test going on with no component.
const Component& Child(const Component& c, std::string_view name) {
  for (const auto& child : c.children)
    if (child.name == name) return child;
  throw std::runtime_error("no child " + std::string(name));
}

TEST(MainForm, HoldsTheWindowLayoutExactly) {
  // VELMOR_SOURCE_DIR is joined to the literal at compile time, so the form is read from the
  // source tree, not from the build output.
  const Component form = ParseText(ReadFile(VELMOR_SOURCE_DIR "/resources/Main.form"));
  EXPECT_EQ(form.className, "TForm1");
  EXPECT_EQ(form.name, "Form1");

  const Value tahoma = Text(u"Tahoma");
  const struct {
    const char* name;
    Value value;
  } formProperties[] = {
      {"Left", std::int64_t{0}},
      {"Top", std::int64_t{0}},
      {"BorderStyle", Identifier{"bsSingle"}},
      {"Caption", Text(u"Velmor Launcher")},
      {"ClientHeight", std::int64_t{108}},
      {"ClientWidth", std::int64_t{433}},
      {"Color", Identifier{"clBtnFace"}},
      {"Font.Charset", Identifier{"DEFAULT_CHARSET"}},
      {"Font.Color", Identifier{"clWindowText"}},
      {"Font.Height", std::int64_t{-11}},
      {"Font.Name", tahoma},
      {"Font.Style", Set{}},
      {"OldCreateOrder", false},
      {"Position", Identifier{"poScreenCenter"}},
      {"Visible", true},
      {"OnCreate", Identifier{"FormCreate"}},
      {"PixelsPerInch", std::int64_t{96}},
      {"TextHeight", std::int64_t{13}},
  };
  // ASSERT, not EXPECT: a missing property stops the test before the null pointer is dereferenced.
  for (const auto& p : formProperties) {
    const Value* v = form.Find(p.name);
    ASSERT_NE(v, nullptr) << p.name;
    EXPECT_EQ(*v, p.value) << p.name;
  }
  // Defaults the window relies on stay unstored.
  for (const char* absent : {"BorderIcons", "ActiveControl", "Scaled", "Icon"}) EXPECT_EQ(form.Find(absent), nullptr);

  // The size is asserted first because the loop below indexes the first four children directly.
  ASSERT_EQ(form.children.size(), 4u);
  const struct {
    const char* name;
    const char* className;
    std::int64_t left, top, width, height;
    Text caption;
    bool ownBoldFont;
  } controls[] = {
      {"Label1", "TLabel", 8, 8, 66, 13, u"Java Home:", true},
      {"lbJavaHome", "TLabel", 80, 8, 335, 30, u"...", false},
      {"btnStart", "TButton", 8, 44, 201, 45, u"Start Velmor", true},
      {"btnExit", "TButton", 215, 44, 201, 45, u"Exit", true},
  };
  // The children are compared by position, so their stored order (which is also their creation
  // order) must match the table.
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    const auto& want = controls[i];
    const Component& c = form.children[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(c.name, want.name);
    EXPECT_EQ(c.className, want.className);
    EXPECT_EQ(*c.Find("Left"), Value(want.left));
    EXPECT_EQ(*c.Find("Top"), Value(want.top));
    EXPECT_EQ(*c.Find("Width"), Value(want.width));
    EXPECT_EQ(*c.Find("Height"), Value(want.height));
    EXPECT_EQ(*c.Find("Caption"), Value(want.caption));
    // A control with its own bold font stores ParentFont = False and every font field. The others
    // store none and take the form's font.
    if (want.ownBoldFont) {
      EXPECT_EQ(*c.Find("ParentFont"), Value(false));
      EXPECT_EQ(*c.Find("Font.Style"), Value(Set{"fsBold"}));
      EXPECT_EQ(*c.Find("Font.Height"), Value(std::int64_t{-11}));
      EXPECT_EQ(*c.Find("Font.Name"), tahoma);
      EXPECT_EQ(*c.Find("Font.Charset"), Value(Identifier{"DEFAULT_CHARSET"}));
      EXPECT_EQ(*c.Find("Font.Color"), Value(Identifier{"clWindowText"}));
    } else {
      EXPECT_EQ(c.Find("ParentFont"), nullptr);
      EXPECT_EQ(c.Find("Font.Name"), nullptr);
    }
  }
  // After the positional checks, the controls are found by name for the properties only some of
  // them carry.
  const Component& home = Child(form, "lbJavaHome");
  EXPECT_EQ(*home.Find("AutoSize"), Value(false));
  EXPECT_EQ(*home.Find("WordWrap"), Value(true));
  const Component& start = Child(form, "btnStart");
  const Component& exit = Child(form, "btnExit");
  EXPECT_EQ(*start.Find("TabOrder"), Value(std::int64_t{0}));
  EXPECT_EQ(*exit.Find("TabOrder"), Value(std::int64_t{1}));
  EXPECT_EQ(*start.Find("OnClick"), Value(Identifier{"btnStartClick"}));
  EXPECT_EQ(*exit.Find("OnClick"), Value(Identifier{"btnExitClick"}));
}

// Every feature of the text form, so that the round trip and the truncation
// loop below cover every kind the writer produces.
constexpr std::string_view kRichText = R"(inherited Dialog: TDialog [3]
  Caption = 'It''s'#13#10 +
    'two lines'
  Euro = '€ 5'
  Greek = 'Ωmega'#$1F600
  Empty = ''
  Small = -128
  Medium = 32767
  Large = -2147483648
  Huge = 9223372036854775807
  Ratio = 0.25
  Scale = -1.5e10
  Style = [fsBold, fsItalic]
  None = []
  Handler = Form1.OnThing
  Nothing = nil
  Flag = True
  Pairs = (1 'a' (False))
  Blob = {0AFF
          10}
  Items = <
    item
      Caption = 'first'
    end
    item [7]
    end>
  object Child: TPanel
    inline Inner: TFrame
    end
  end
  object TNoName
  end
end
)";

TEST(FormText, RoundTripsThroughTheBinaryStream) {
  const Component form = ParseText(kRichText);
  // "inherited" and the "[3]" after the class name give both filer flags and a child position of
  // 3.
  EXPECT_EQ(form.filerFlags, kFilerInherited | kFilerChildPos);
  EXPECT_EQ(form.childPosition, 3);
  EXPECT_EQ(*form.Find("Caption"), Value(Text(u"It's\r\ntwo lines")));
  // #$1F600 is a hexadecimal code point above the 16-bit range, so it becomes a surrogate pair in
  // Text.
  EXPECT_EQ(*form.Find("Greek"), Value(Text(u"\u03A9mega\U0001F600")));
  EXPECT_EQ(*form.Find("Huge"), Value(std::int64_t{INT64_MAX}));
  EXPECT_EQ(*form.Find("Scale"), Value(-1.5e10));
  EXPECT_EQ(*form.Find("Blob"), Value(Binary{0x0A, 0xFF, 0x10}));
  EXPECT_EQ(*form.Find("Pairs"), Value(List{{std::int64_t{1}, Text(u"a"), List{{false}}}}));
  const auto& items = std::get<Collection>(*form.Find("Items")).items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].order, 7);
  EXPECT_EQ(form.children[0].children[0].filerFlags, kFilerInline);
  EXPECT_EQ(form.children[1].className, "TNoName");
  EXPECT_EQ(form.children[1].name, "");

  // Every field of the parsed component, nested children and collection items included, must
  // survive the write and the read unchanged.
  EXPECT_EQ(ReadBinary(WriteBinary(form)), form);
}

// Worked cases: 127 and -128 fit kind 2 in one byte, while 128 needs kind 3 as little-endian 0x80
// 0x00. -32769 is 0xFFFF7FFF, so it needs kind 4 as FF 7F FF FF. 2^31 exceeds int32 and goes to
// kind 19. Omega has no 8-bit code, so it is written as kind 18 with a 4-byte count of UTF-16
// units. 1.5 is an 80-bit extended: mantissa 0xC000000000000000, then exponent 0x3FFF.
TEST(FormBinary, WriterPicksTheSmallestKind) {
  const struct {
    Value value;
    Bytes encoded;
  } cases[] = {
      {std::int64_t{127}, {2, 0x7F}},
      {std::int64_t{-128}, {2, 0x80}},
      {std::int64_t{128}, {3, 0x80, 0}},
      {std::int64_t{-32769}, {4, 0xFF, 0x7F, 0xFF, 0xFF}},
      {std::int64_t{2147483648}, {19, 0, 0, 0, 0x80, 0, 0, 0, 0}},
      {Text(u"Ab"), {6, 2, 'A', 'b'}},
      {Text(u"\u20AC\u00E9"), {6, 2, 0x80, 0xE9}},  // Windows-1252 still fits 8 bits
      {Text(u"\u03A9"), {18, 1, 0, 0, 0, 0xA9, 0x03}},
      {1.5, {5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
  };
  for (const auto& c : cases) {
    // The aggregate order is class name, name, properties, children.
    Component root{"TX", "", {{"P", c.value}}, {}};
    EXPECT_EQ(WriteBinary(root), StreamWithValue(c.encoded));
  }
  Component longText{"TX", "", {{"P", Text(300, u'x')}}, {}};
  const Bytes written = WriteBinary(longText);
  // Kind 6 has a one-byte length, which 300 characters overflow, so the writer must move to the
  // 4-byte-length kind 12.
  EXPECT_EQ(written[10], 12);  // long string
  EXPECT_EQ(ReadBinary(written), longText);
}

// Worked cases: 0xFE as int8 is -2, and 0x8000 as int16 is -32768. Setting the top bit of the
// extended's exponent (0xBF) gives -1.5. Kind 15 holds 4 bytes and kinds 21 and 17 hold 8. Kind 6
// bytes are decoded as Windows-1252, so 0x80 becomes the euro sign. For kind 18 the count is in
// UTF-16 units, and for kind 20 it is in UTF-8 bytes. A list (kind 1) ends at a 0 byte. A
// collection item is an optional integer order, then kind 1, named properties and a 0; a final 0
// ends the collection.
TEST(FormBinary, ReadsEveryValueKind) {
  const struct {
    Bytes encoded;
    Value value;
  } cases[] = {
      {{2, 0xFE}, std::int64_t{-2}},
      {{3, 0x00, 0x80}, std::int64_t{-32768}},
      {{4, 0x78, 0x56, 0x34, 0x12}, std::int64_t{0x12345678}},
      {{19, 0, 0, 0, 0, 0, 0, 0, 0x80}, std::int64_t{INT64_MIN}},
      {{5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xBF}, -1.5},
      {{15, 0, 0, 0xC0, 0x3F}, 1.5},
      {{21, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
      {{17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
      {{16, 0x98, 0x3A, 0, 0, 0, 0, 0, 0}, 1.5},  // 15000 / 10000
      {{6, 3, 'a', 0x80, 0xFF}, Text(u"a\u20AC\u00FF")},
      {{12, 2, 0, 0, 0, 'h', 'i'}, Text(u"hi")},
      {{18, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}, Text(u"\U0001F600")},
      {{20, 3, 0, 0, 0, 0xE2, 0x82, 0xAC}, Text(u"\u20AC")},
      {{7, 8, 'b', 's', 'S', 'i', 'n', 'g', 'l', 'e'}, Identifier{"bsSingle"}},
      {{8}, false},
      {{9}, true},
      {{10, 2, 0, 0, 0, 0xDE, 0xAD}, Binary{0xDE, 0xAD}},
      {{11, 1, 'a', 2, 'b', 'c', 0}, Set{"a", "bc"}},
      {{11, 0}, Set{}},
      {{13}, std::monostate{}},
      {{1, 2, 5, 9, 1, 0, 0}, List{{std::int64_t{5}, true, List{}}}},
      {{14, 1, 1, 'X', 2, 1, 0, 2, 4, 1, 0, 0},
       Collection{{{std::nullopt, {{"X", std::int64_t{1}}}}, {std::int64_t{4}, {}}}}},
  };
  for (const auto& c : cases) {
    // The kind byte is widened to int so the trace prints a number, not a character.
    SCOPED_TRACE(int{c.encoded[0]});
    const Component root = ReadBinary(StreamWithValue(c.encoded));
    ASSERT_EQ(root.properties.size(), 1u);
    EXPECT_EQ(root.properties[0].value, c.value);
  }
}

// The high nibble 0xF0 marks the prefix and the low bits 3 carry both flags. The position follows
// as kind 3, 0x012C = 300. Writing the component back must give these exact bytes.
TEST(FormBinary, ReadsTheComponentPrefix) {
  // Inherited and positioned: 0xF3, then the position as an int16.
  const Bytes stream = {'T', 'P', 'F', '0', 0xF3, 3, 0x2C, 1, 2, 'T', 'X', 1, 'N', 0, 0};
  const Component root = ReadBinary(stream);
  EXPECT_EQ(root.filerFlags, kFilerInherited | kFilerChildPos);
  EXPECT_EQ(root.childPosition, 300);
  EXPECT_EQ(root.className, "TX");
  EXPECT_EQ(root.name, "N");
  EXPECT_EQ(WriteBinary(root), stream);
}

// A length byte of 0xF0 or more would read as the prefix's mark: such a
// class name is written after an empty prefix, and reads back the same.
TEST(FormBinary, LongClassNamesReadBack) {
  // 239 is written as a plain length byte. 240 and 255 would be taken for a prefix mark, so the
  // writer puts 0xF0 (a prefix with no flags) at index 4 first. The text parser's result must read
  // back the same way.
  for (const std::size_t length : {239u, 240u, 255u}) {
    SCOPED_TRACE(length);
    Component root{std::string(length, 'T'), "", {}, {}};
    root.children.push_back(Component{std::string(length, 'C'), "Child", {}, {}});
    const Bytes written = WriteBinary(root);
    EXPECT_EQ(written[4], length < 0xF0 ? length : 0xF0);
    EXPECT_EQ(ReadBinary(written), root);
    EXPECT_EQ(ReadBinary(WriteBinary(ParseText("object " + root.className + "\n  object Child: " +
                                                root.children[0].className + "\n  end\nend\n"))),
              root);
  }
}

TEST(FormBinary, RejectsMalformedStreams) {
  // Builds depth list markers followed by depth end markers, that is, lists nested depth levels
  // deep.
  auto nested = [](int depth) {
    Bytes value(depth, 1);  // lists in lists
    value.insert(value.end(), depth, 0);
    return StreamWithValue(value);
  };
  // Each level is a component of class "T" with an empty name and no properties; the trailing
  // zeros then close every child list.
  auto nestedComponents = [](int depth) {
    Bytes s = {'T', 'P', 'F', '0'};
    for (int i = 0; i < depth; ++i) s.insert(s.end(), {1, 'T', 0, 0});
    s.insert(s.end(), depth, 0);
    return s;
  };
  // A valid stream with one extra byte after the root's end.
  Bytes trailing = StreamWithValue({8});
  trailing.push_back(0);
  const struct {
    const char* what;
    Bytes stream;
    const char* message;
  } cases[] = {
      {"signature", {'T', 'P', 'F', '1', 2, 'T', 'X', 0, 0, 0}, "Invalid stream format"},
      {"unknown kind", StreamWithValue({0x16}), "Unknown value kind 0x16"},
      {"unknown kind FF", StreamWithValue({0xFF}), "Unknown value kind 0xFF"},
      {"null as a value", StreamWithValue({0}), "Invalid stream format"},
      {"prefix flag 8", {'T', 'P', 'F', '0', 0xF8, 2, 'T', 'X', 0, 0, 0}, "Invalid stream format"},
      {"position not an integer", {'T', 'P', 'F', '0', 0xF2, 9, 2, 'T', 'X', 0, 0, 0}, "Invalid stream format"},
      {"empty class name", {'T', 'P', 'F', '0', 0, 0, 0, 0}, "Invalid stream format"},
      {"trailing data", trailing, "Invalid stream format"},
      {"negative length", StreamWithValue({12, 0xFF, 0xFF, 0xFF, 0xFF}), "Invalid stream format"},
      {"length past the end", StreamWithValue({18, 0xFF, 0xFF, 0xFF, 0x7F}), "Stream read error"},
      {"overlong UTF-8", StreamWithValue({20, 2, 0, 0, 0, 0xC0, 0xAF}), "Invalid stream format"},
      {"UTF-8 surrogate", StreamWithValue({20, 3, 0, 0, 0, 0xED, 0xA0, 0x80}), "Invalid stream format"},
      {"cut UTF-8", StreamWithValue({20, 1, 0, 0, 0, 0xE2}), "Invalid stream format"},
      {"collection item not a list", StreamWithValue({14, 2, 1, 8, 0}), "Invalid stream format"},
      {"lists too deep", nested(10000), "nesting too deep"},
      {"components too deep", nestedComponents(10000), "nesting too deep"},
  };
  // Only a substring match is required, so a message may carry more text around the expected
  // words.
  for (const auto& c : cases) EXPECT_NE(ReadError(c.stream).find(c.message), std::string::npos) << c.what;
  // Forty nested lists must still be accepted, so the depth limit lies somewhere between 40 and
  // 10000.
  EXPECT_EQ(ReadError(nested(40)), "");
}

// Every proper prefix, from zero bytes up, must fail with EReadError; the full stream itself is
// never tried.
TEST(FormBinary, EveryTruncationIsAReadError) {
  const Bytes full = WriteBinary(ParseText(kRichText));
  for (std::size_t size = 0; size < full.size(); ++size) {
    // An exact-size copy, so that a read past the end is a real overrun.
    const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_THROW(ReadBinary(prefix), EReadError) << "prefix of " << size << " bytes";
  }
}

// Both sides count nesting the same way, so that whatever the parser takes,
// the launcher's reader takes too: here a collection at the deepest level the
// text allows, whose item carries an index.
TEST(FormText, DeepestFormsTheParserTakesReadBack) {
  // kMaxDepth parentheses surround the inner value. The three inner values check that a
  // collection, an indexed item, and a plain list at that depth are all accepted by the reader
  // too.
  const std::string lists(kMaxDepth, '(');
  const std::string ends(kMaxDepth, ')');
  for (const std::string_view value : {"<item [1] end>", "<item end>", "()"}) {
    SCOPED_TRACE(value);
    std::string text = "object A: TA\n  P = ";
    text.append(lists).append(value).append(ends).append("\nend\n");
    const Component form = ParseText(text);
    EXPECT_EQ(ReadBinary(WriteBinary(form)), form);
  }
}

TEST(FormText, RejectsMalformedText) {
  const struct {
    std::string_view text;
    const char* message;
  } cases[] = {
      {"object A: TA\n  Caption = 'open\nend\n", "Line 2: unterminated string"},
      {"object A: TA\n  Left = 1\n", "Line 3: "},  // missing end
      {"object A: TA\n  object B: TB\n  end\n  Left = 1\nend\n", "Line 4: property after a child object"},
      {"object A: TA\n  Caption = #55296\nend\n", "Line 2: bad character code"},  // lone surrogate
      {"object A: TA\n  Caption = '\xC3'\nend\n", "Line 2: string is not valid UTF-8"},
      {"object A: TA\n  Left = 9223372036854775808\nend\n", "Line 2: integer out of range"},
      {"object A: TA\n  Caption = 'a' +\nend\n", "Line 2: string expected after '+'"},
      {"object A: TA\n  Blob = {ABC}\nend\n", "Line 2: odd number of hexadecimal digits"},
      {"object A: TA\nend\nend\n", "Line 3: end of text expected"},
      {"object A: TA\n  Left 1\nend\n", "Line 2: '=' expected"},
      {"object A: TA\n  Scale = 1e\nend\n", "Line 2: malformed number"},  // exponent without digits
      {"object A: TA\n  Scale = 2.5E+\nend\n", "Line 2: malformed number"},
  };
  for (const auto& c : cases) {
    try {
      ParseText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(Narrow(e.Message()).rfind(c.message, 0), 0u) << Narrow(e.Message());
    }
  }
  // A thousand nested objects with no "end" at all; the test requires only that the parse fails
  // with EReadError.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "object A: TA\n";
  EXPECT_THROW(ParseText(deep), EReadError);
}

}  // namespace
}  // namespace velmor::form
