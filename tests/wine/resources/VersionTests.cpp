// The version block, both as the version API reports it and as the raw
// resource tree, which shows whether anything beyond the two strings is there.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LauncherFixture.h"
#include "Version.h"

namespace velmor::test {
namespace {

using VersionTest = LauncherResources;

// The version as the resource script takes it from the one place it is
// written: four numbers, and the text that the string table carries.
constexpr WORD kVersion[] = {VELMOR_VERSION_NUMBERS};
// The macro must expand to exactly four numbers, the four parts of a binary version.
static_assert(std::size(kVersion) == 4);
constexpr DWORD kVersionMs = static_cast<DWORD>(kVersion[0]) << 16 | kVersion[1];
constexpr DWORD kVersionLs = static_cast<DWORD>(kVersion[2]) << 16 | kVersion[3];
// The empty wide literal makes the adjacent literal from the macro concatenate into one wide
// string.
constexpr std::wstring_view kVersionText = L"" VELMOR_VERSION_TEXT;

TEST_F(VersionTest, VersionTextSpellsTheVersionNumbers) {
  std::wstring numbers;
  for (const WORD part : kVersion) numbers += (numbers.empty() ? L"" : L".") + std::to_wstring(part);
  EXPECT_EQ(kVersionText, numbers);
}

// One node of the version resource: length, value length, type, key, value,
// children; each part aligned to four bytes.
struct VersionNode {
  std::wstring key;
  // The raw value bytes; for a text node these are UTF-16 code units, including any terminator.
  std::vector<std::uint8_t> value;
  std::vector<VersionNode> children;

  // Reads the value as UTF-16 and cuts it at the first null; an odd trailing byte is dropped.
  std::wstring Text() const {
    std::wstring text(value.size() / 2, L'\0');
    std::memcpy(text.data(), value.data(), text.size() * 2);
    return text.substr(0, text.find(L'\0'));
  }
};

// Rounds up to a multiple of four: 6 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// nullopt for a node that does not fit in [offset, limit).
std::optional<VersionNode> ParseNode(std::span<const std::uint8_t> data, std::size_t offset, std::size_t limit) {
  // Little-endian 16-bit read at a byte offset.
  auto word = [&](std::size_t at) { return static_cast<std::size_t>(data[at] | (data[at + 1] << 8)); };
  if (offset + 6 > limit) return std::nullopt;
  // The first word is the node's total length, children included.
  const std::size_t end = offset + word(offset);
  const std::size_t valueLength = word(offset + 2);
  // Type 1 marks text, whose value length counts 16-bit characters and is therefore doubled to get
  // bytes.
  const bool isText = word(offset + 4) == 1;
  // A length below the six header bytes is refused, which also guarantees that the child loop
  // always advances.
  if (end > limit || end < offset + 6) return std::nullopt;
  VersionNode node;
  std::size_t at = offset + 6;
  for (; at + 1 < end && word(at) != 0; at += 2) node.key.push_back(static_cast<wchar_t>(word(at)));
  // Steps over the key's terminator, then aligns: the 15-character "VS_VERSION_INFO" runs from 6
  // to 36, its terminator ends at 38, and the value starts at 40.
  at = Align4(at + 2);
  const std::size_t valueBytes = isText ? valueLength * 2 : valueLength;
  if (at + valueBytes > end) return std::nullopt;
  const auto value = data.subspan(at, valueBytes);
  node.value.assign(value.begin(), value.end());
  // Children fill the rest of the node up to its own length, and each one starts on a four-byte
  // boundary.
  for (at = Align4(at + valueBytes); at < end; at = Align4(at)) {
    auto child = ParseNode(data, at, end);
    if (!child) return std::nullopt;
    // Advances by the child's declared length, and the loop header then aligns the next start.
    at += word(at);
    node.children.push_back(std::move(*child));
  }
  return node;
}

std::vector<std::wstring> Keys(const VersionNode& node) {
  std::vector<std::wstring> keys;
  for (const auto& child : node.children) keys.push_back(child.key);
  return keys;
}

TEST_F(VersionTest, ResourceHoldsOnlyTheTwoVersionStringsAndOneTranslation) {
  auto* const versionId = MAKEINTRESOURCEW(1);
  EXPECT_EQ(ResourceLanguages(module(), RT_VERSION, versionId), std::vector<WORD>{kEnglishUs});
  const auto data = ResourceData(module(), RT_VERSION, versionId, kEnglishUs);
  ASSERT_FALSE(data.empty()) << "no version resource 1 in language 1033";
  const auto root = ParseNode(data, 0, data.size());
  ASSERT_TRUE(root) << "malformed version resource";
  EXPECT_EQ(root->key, L"VS_VERSION_INFO");
  // The root's value is the fixed version information structure.
  EXPECT_EQ(root->value.size(), sizeof(VS_FIXEDFILEINFO));
  ASSERT_EQ(Keys(*root), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));

  const VersionNode& strings = root->children[0];
  // The key joins language 0x0409 with code page 0x04E4, which is 1252.
  ASSERT_EQ(Keys(strings), std::vector<std::wstring>{L"040904E4"});
  const VersionNode& table = strings.children[0];
  ASSERT_EQ(Keys(table), (std::vector<std::wstring>{L"FileVersion", L"ProductVersion"}));
  // Both strings must equal the version text exactly once the text is cut at its null.
  EXPECT_EQ(table.children[0].Text(), kVersionText);
  EXPECT_EQ(table.children[1].Text(), kVersionText);

  const VersionNode& vars = root->children[1];
  ASSERT_EQ(Keys(vars), std::vector<std::wstring>{L"Translation"});
  EXPECT_EQ(vars.children[0].value, (std::vector<std::uint8_t>{0x09, 0x04, 0xE4, 0x04}));  // 0x0409, 1252
}

// Reads the same block through the version API from the launcher's file. The fixed fields must
// mark a 32-bit Windows application with no flags and no date.
TEST_F(VersionTest, VersionApiReportsTheVersionForAWindowsApplication) {
  const std::wstring path = LauncherPath();
  DWORD ignored = 0;
  // A size of zero means the file carries no version information.
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  // The root query "\\" returns the fixed information structure.
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  // Every valid VS_FIXEDFILEINFO begins with this signature.
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, kVersionMs);
  EXPECT_EQ(fixed.dwFileVersionLS, kVersionLs);
  EXPECT_EQ(fixed.dwProductVersionMS, kVersionMs);
  EXPECT_EQ(fixed.dwProductVersionLS, kVersionLs);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed.dwFileSubtype, 0u);
  EXPECT_EQ(fixed.dwFileDateMS, 0u);
  EXPECT_EQ(fixed.dwFileDateLS, 0u);

  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    ASSERT_TRUE(::VerQueryValueW(block.data(), query.c_str(), &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), kVersionText);
  }
  // Any string beyond the two version strings, such as a company name, must be absent.
  EXPECT_FALSE(::VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\CompanyName", &value, &length));
}

}  // namespace
}  // namespace velmor::test
