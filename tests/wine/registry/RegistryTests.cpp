/*
 * Exercises TRegistry, the launcher's registry reader, against keys these tests write into the
 * real registry: which value types ReadString accepts and how it cuts their data, how
 * OpenKeyReadOnly resolves relative, rooted and trailing-backslash paths, how it gets by with
 * narrower access, and how the access mask picks the 32- or 64-bit view. Each test writes its
 * values under a scoped tree with the fixture helpers and reads them back through a reader rooted
 * at HKEY_LOCAL_MACHINE. Until SetRootKey and a successful OpenKeyReadOnly have run, ReadString
 * returns empty text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Registry.h"
#include "main/Main.h"
#include "platform/Registry.h"
#include "support/RegistryFixture.h"
#include "support/TestText.h"

namespace velmor {
namespace {

using test::RegView;
using test::ScopedRegistryTree;
using test::SetRegistryString;
using test::SetRegistryValue;
using test::ToText;
using test::Utf16Bytes;

// IsWow64 must be true exactly when this 32-bit program runs in a 64-bit prefix.
TEST(IsWow64, TrueExactlyInA64BitPrefix) { EXPECT_EQ(IsWow64(), test::Is64BitPrefix()); }

TEST(TRegistry, ReadStringTakesStringTypesAsStoredAndRefusesOthers) {
  const ScopedRegistryTree tree(RegView::Default, L"Software\\VelmorTests\\Reader");
  const std::wstring big(32767, L'x');  // 64 KiB with its null
  // Going by the cases, Utf16Bytes' second argument says whether a terminating null is written.
  // One extra byte gives an odd size, whose trailing half unit the reader drops, so the value
  // reads as C:\Odd.
  auto odd = Utf16Bytes(L"C:\\Odd", false);
  odd.push_back('!');
  // The rows state the reader's rules. REG_SZ and REG_EXPAND_SZ come back as stored, with
  // %SystemRoot% left unexpanded. Text ends at the first embedded null, and a missing terminator
  // or an odd size is accepted. Empty data reads as empty text even when typed REG_DWORD. Any
  // other type that holds data throws, naming the value.
  const struct {
    const wchar_t* name;
    DWORD type;
    std::vector<std::uint8_t> bytes;
    std::wstring text;      // expected, when error is null
    const char16_t* error;  // expected failure message
  } cases[] = {
      {L"Plain", REG_SZ, Utf16Bytes(L"C:\\Java\\jre", true), L"C:\\Java\\jre", nullptr},
      {L"Expand", REG_EXPAND_SZ, Utf16Bytes(L"%SystemRoot%\\java", true), L"%SystemRoot%\\java", nullptr},
      {L"Big", REG_SZ, Utf16Bytes(big, true), big, nullptr},
      {L"EmbeddedNull", REG_SZ, Utf16Bytes(std::wstring(L"C:\\A\0C:\\B", 9), true), L"C:\\A", nullptr},
      {L"Unterminated", REG_SZ, Utf16Bytes(L"C:\\NoNull", false), L"C:\\NoNull", nullptr},
      {L"OddSize", REG_SZ, odd, L"C:\\Odd", nullptr},
      {L"EmptySz", REG_SZ, {}, L"", nullptr},
      {L"EmptyDword", REG_DWORD, {}, L"", nullptr},
      {L"Dword", REG_DWORD, {42, 0, 0, 0}, L"", u"Invalid data type for 'Dword'"},
      {L"Multi", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b\0", 4), true), L"", u"Invalid data type for 'Multi'"},
      {L"Binary", REG_BINARY, {1, 2, 3}, L"", u"Invalid data type for 'Binary'"},
  };
  // Every value is written before the reader opens the key, so all cases read through one open
  // key.
  for (const auto& c : cases)
    ASSERT_TRUE(SetRegistryValue(RegView::Default, tree.Key(), c.name, c.type, c.bytes.data(),
                                 static_cast<DWORD>(c.bytes.size())));

  // The scoped tree lies under HKEY_LOCAL_MACHINE, which is why the reader is rooted there.
  TRegistry reader(reg::kKeyRead);
  reader.SetRootKey(reg::kHkeyLocalMachine);
  ASSERT_TRUE(reader.OpenKeyReadOnly(ToText(tree.Key())));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // Rows with a message expect ReadString to throw ERegistryException; reaching ADD_FAILURE
    // means it returned instead.
    if (c.error) {
      try {
        reader.ReadString(ToText(c.name));
        ADD_FAILURE() << "no failure raised";
      } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    } else {
      EXPECT_EQ(reader.ReadString(ToText(c.name)), ToText(c.text));
    }
  }
  // A value that does not exist reads as empty text rather than throwing.
  EXPECT_EQ(reader.ReadString(u"Absent"), u"");
}

// Paths: relative to the open key, a leading backslash from the root, a
// trailing backslash opens the key itself; a failed open keeps the open key.
TEST(TRegistry, OpenKeyReadOnlyResolvesPathsLikeTheRegistry) {
  const ScopedRegistryTree tree(RegView::Default, L"Software\\VelmorTests\\Paths");
  ASSERT_TRUE(SetRegistryString(RegView::Default, tree.Key(), L"Where", L"top"));
  ASSERT_TRUE(SetRegistryString(RegView::Default, tree.Key() + L"\\Sub", L"Where", L"sub"));
  const Text top = ToText(tree.Key());

  TRegistry reader(reg::kKeyRead);
  reader.SetRootKey(reg::kHkeyLocalMachine);
  EXPECT_EQ(reader.ReadString(u"Where"), u"");  // no key open yet
  ASSERT_TRUE(reader.OpenKeyReadOnly(top));
  // Resolved relative to the key opened just above, so this reaches the tree's Sub key.
  ASSERT_TRUE(reader.OpenKeyReadOnly(u"Sub"));
  EXPECT_EQ(reader.ReadString(u"Where"), u"sub");
  EXPECT_FALSE(reader.OpenKeyReadOnly(u"Missing"));
  EXPECT_EQ(reader.ReadString(u"Where"), u"sub");
  // The leading backslash starts from the root, so this leaves Sub for the tree's top key.
  ASSERT_TRUE(reader.OpenKeyReadOnly(u"\\" + top));
  EXPECT_EQ(reader.ReadString(u"Where"), u"top");

  reader.CloseKey();
  EXPECT_FALSE(reader.HasCurrentKey());
  // With no key open, a path ending in a backslash still opens the key it names.
  ASSERT_TRUE(reader.OpenKeyReadOnly(top + u"\\"));
  EXPECT_EQ(reader.ReadString(u"Where"), u"top");
  reader.CloseKey();
  ASSERT_TRUE(reader.OpenKeyReadOnly(top + u"\\Sub\\"));
  EXPECT_EQ(reader.ReadString(u"Where"), u"sub");

  reader.RootKey(HKEY_CURRENT_USER);  // a new root closes the open key
  EXPECT_FALSE(reader.HasCurrentKey());
  // The value still exists under the machine hive, but with no key open the read returns empty.
  EXPECT_EQ(reader.ReadString(u"Where"), u"");
}

// Each key is restricted so that a plain KEY_READ open is refused. The reader must still open keys
// that grant query access, with or without enumeration, and fail where nothing is granted.
TEST(TRegistry, OpenKeyReadOnlyFallsBackToNarrowerAccess) {
  const ScopedRegistryTree tree(RegView::Default, L"Software\\VelmorTests\\Ladder");
  const struct {
    const wchar_t* key;
    DWORD allowed;
    bool opens;
  } cases[] = {
      {L"NoNotify", KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | READ_CONTROL, true},
      {L"QueryOnly", KEY_QUERY_VALUE, true},
      {L"Nothing", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.key)));
    const std::wstring key = tree.Key() + L"\\" + c.key;
    ASSERT_TRUE(SetRegistryString(RegView::Default, key, L"Value", L"read"));
    ASSERT_TRUE(test::RestrictRegistryKey(RegView::Default, key, c.allowed));
    HKEY plain = nullptr;
    // Confirms that the restriction took effect; without this, the reader's success would say
    // nothing about narrower access.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &plain), ERROR_ACCESS_DENIED);

    TRegistry reader(reg::kKeyRead);
    reader.SetRootKey(reg::kHkeyLocalMachine);
    EXPECT_EQ(reader.OpenKeyReadOnly(ToText(key)), c.opens);
    // After a failed open no key is current, so the read returns empty.
    EXPECT_EQ(reader.ReadString(u"Value"), c.opens ? u"read" : u"");
  }
}

// On 64-bit Windows the creation mask picks the view, and the WOW6432node
// path reaches the 32-bit view from either; 32-bit Windows has one view.
TEST(TRegistry, TheCreationMaskChoosesTheView) {
  const std::wstring key = L"Software\\VelmorTests\\Views";
  const ScopedRegistryTree tree32(RegView::Bits32, key), tree64(RegView::Bits64, key);
  ASSERT_TRUE(SetRegistryString(RegView::Bits32, key, L"Which", L"32"));
  ASSERT_TRUE(SetRegistryString(RegView::Bits64, key, L"Which", L"64"));
  // With a 32-bit prefix both writes above reach the same key and 64 remains. The default mask
  // therefore reads 32 only on 64-bit Windows, where this 32-bit program sees the 32-bit view.
  const bool win64 = test::Is64BitPrefix();

  // The WOW6432node path exists only with a 64-bit prefix, so those rows open just there, and from
  // either mask they reach the 32-bit view.
  const struct {
    std::uint32_t access;
    const wchar_t* key;
    bool opens;
    const char16_t* which;
  } cases[] = {
      {reg::kKeyRead, L"Software\\VelmorTests\\Views", true, win64 ? u"32" : u"64"},
      {reg::kKeyRead | reg::kKeyWow64_64Key, L"Software\\VelmorTests\\Views", true, u"64"},
      {reg::kKeyRead, L"Software\\WOW6432node\\VelmorTests\\Views", win64, u"32"},
      {reg::kKeyRead | reg::kKeyWow64_64Key, L"Software\\WOW6432node\\VelmorTests\\Views", win64, u"32"},
  };
  for (const auto& c : cases) {
    // The trace shows the access mask in hex beside the key path.
    SCOPED_TRACE(testing::Message() << std::hex << c.access << " " << testing::PrintToString(std::wstring(c.key)));
    TRegistry reader(c.access);
    reader.SetRootKey(reg::kHkeyLocalMachine);
    ASSERT_EQ(reader.OpenKeyReadOnly(ToText(c.key)), c.opens);
    if (c.opens) {
      EXPECT_EQ(reader.ReadString(u"Which"), c.which);
    }
  }
}

}  // namespace
}  // namespace velmor
