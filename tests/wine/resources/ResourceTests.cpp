// The form, the icon and the manifest as the built launcher carries them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "LauncherFixture.h"
#include "core/FormStream.h"
#include "form/FormText.h"

namespace velmor::test {
namespace {

using ResourceTest = LauncherResources;

// Reinterprets the bytes as characters without copying, so the view is valid only while the
// storage behind data stays alive.
std::string_view AsText(std::span<const std::uint8_t> data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The launcher's module must carry TFORM1 as RCDATA in the neutral language alone, and that stream
// must read back as the same component tree as the reference text.
TEST_F(ResourceTest, FormIsTheStreamedMainFormInTheNeutralLanguage) {
  EXPECT_EQ(ResourceLanguages(module(), RT_RCDATA, L"TFORM1"), std::vector<WORD>{kNeutral});
  const auto stream = ResourceData(module(), RT_RCDATA, L"TFORM1", kNeutral);
  ASSERT_FALSE(stream.empty()) << "no TFORM1 RCDATA in the neutral language";

  // The reference text comes from the test executable's own resources, found through the process
  // module, not from the launcher under test.
  const auto text = ResourceData(::GetModuleHandleW(nullptr), RT_RCDATA, L"MAINFORMTEXT", kNeutral);
  ASSERT_FALSE(text.empty());
  // Compared as trees, so that the test does not depend on the writer's
  // choice among equivalent encodings.
  EXPECT_EQ(form::ReadBinary(stream), form::ParseText(AsText(text)));
}

#pragma pack(push, 2)
// One 14-byte entry of an icon group directory. Packing to two bytes keeps the DWORD at offset 8
// without padding, so entry i starts at byte 6 + 14 × i.
struct GroupIconEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14);

TEST_F(ResourceTest, IconGroupHoldsNineBitmapImagesWithMasks) {
  EXPECT_EQ(ResourceLanguages(module(), RT_GROUP_ICON, L"MAINICON"), std::vector<WORD>{kEnglishUs});
  const auto group = ResourceData(module(), RT_GROUP_ICON, L"MAINICON", kEnglishUs);
  // Six bytes is the three-WORD group header: reserved, resource type and image count.
  ASSERT_GE(group.size(), 6u) << "no MAINICON icon group in language 1033";
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1) << "resource type: icon";

  const struct {
    int size, bitCount;
  } expected[] = {{48, 8}, {32, 8}, {24, 8}, {16, 8}, {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
  ASSERT_EQ(header[2], std::size(expected));
  // Checked before the loop reads any entry, so a short group fails here and is not read past its
  // end; nine entries need 6 + 126 = 132 bytes.
  ASSERT_GE(group.size(), 6 + std::size(expected) * sizeof(GroupIconEntry));

  for (std::size_t i = 0; i < std::size(expected); ++i) {
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    const int size = expected[i].size;
    SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(expected[i].bitCount) + " bpp");
    // The width byte cannot hold 256, so a 256-pixel image is stored as 0.
    EXPECT_EQ(entry.width, size == 256 ? 0 : size);
    EXPECT_EQ(entry.height, size == 256 ? 0 : size);
    EXPECT_EQ(entry.bitCount, expected[i].bitCount);
    EXPECT_EQ(entry.planes, 1);

    // Each entry's id names a separate RT_ICON resource that holds that image.
    const auto image = ResourceData(module(), RT_ICON, MAKEINTRESOURCEW(entry.id), kEnglishUs);
    ASSERT_EQ(image.size(), entry.bytesInRes);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    // The image must not begin with the PNG signature, because the checks below expect a bitmap
    // header at byte 0.
    EXPECT_NE(std::memcmp(image.data(), "\x89PNG", 4), 0) << "stored as PNG";
    BITMAPINFOHEADER bmi;
    std::memcpy(&bmi, image.data(), sizeof bmi);
    EXPECT_EQ(bmi.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(bmi.biWidth, size);
    EXPECT_EQ(bmi.biHeight, 2 * size) << "colour bitmap and AND mask";
    EXPECT_EQ(bmi.biBitCount, expected[i].bitCount);
    EXPECT_EQ(bmi.biCompression, static_cast<DWORD>(BI_RGB));
    // Only 8-bit images carry a 256-entry palette of 1024 bytes; 32-bit images carry none.
    const std::size_t palette = expected[i].bitCount == 8 ? 256 * sizeof(RGBQUAD) : 0;
    // Colour rows are padded to whole DWORDs: 48 px at 8 bpp gives (384 + 31) / 32 × 4 = 48 bytes,
    // and 256 px at 32 bpp gives 1024.
    const std::size_t colourRow = (size * expected[i].bitCount + 31) / 32 * 4;
    // The one-bit mask rows are padded the same way: 16 px needs 2 bytes but takes 4, and 48 px
    // takes 8.
    const std::size_t maskRow = (size + 31) / 32 * 4;
    // For 48 px at 8 bpp this is 40 + 1024 + (48 + 8) × 48 = 3752 bytes, and the stored size must
    // match exactly.
    EXPECT_EQ(image.size(), sizeof bmi + palette + (colourRow + maskRow) * size);

    // And the system turns it into an icon of that size.
    HICON icon = ::CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()), TRUE,
                                            0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo hands back bitmaps that the caller must delete, hence the cleanup after the
    // check.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP mask{};
    ::GetObjectW(info.hbmMask, sizeof mask, &mask);
    // The mask bitmap's width confirms that the system built the icon at the requested size.
    EXPECT_EQ(mask.bmWidth, size);
    // The colour bitmap is null for a monochrome icon, so it is deleted only when present.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
}

// The element names of an XML text in document order, without the
// declaration and comments.
std::vector<std::string> ElementNames(std::string_view xml) {
  // Visits each '<' in turn. A name runs to the first blank, '/' or '>', so <a b="1"/> yields "a",
  // and a name with no terminator takes the rest of the text.
  std::vector<std::string> names;
  for (std::size_t pos = xml.find('<'); pos != std::string_view::npos; pos = xml.find('<', pos + 1)) {
    // Skips closing tags, the declaration, comments, and a '<' that is the last character.
    if (pos + 1 >= xml.size() || xml[pos + 1] == '/' || xml[pos + 1] == '?' || xml[pos + 1] == '!') continue;
    const std::size_t end = xml.find_first_of(" \t\r\n/>", pos + 1);
    names.emplace_back(xml.substr(pos + 1, end - pos - 1));
  }
  return names;
}

// The attribute's value inside the first element of that name.
std::string Attribute(std::string_view xml, std::string_view element, std::string_view attribute) {
  // Finds the first "<element" and treats the text up to the next '>' as its tag. A failed lookup
  // returns a bracketed marker that equals no expected value, so the failure message shows which
  // step missed.
  std::string open(1, '<');
  open += element;
  const std::size_t start = xml.find(open);
  if (start == std::string_view::npos) return "<no element>";
  const std::string_view tag = xml.substr(start, xml.find('>', start) - start);
  const std::string key = std::string(attribute) + "=\"";
  for (std::size_t p = tag.find(key); p != std::string_view::npos; p = tag.find(key, p + 1)) {
    if (!std::isspace(static_cast<unsigned char>(tag[p - 1]))) continue;  // a longer name ending in it
    // The value runs from just after the opening quote to the next quote.
    const std::size_t value = p + key.size();
    return std::string(tag.substr(value, tag.find('"', value) - value));
  }
  return "<no attribute>";
}

// The manifest must be resource 1 in US English only, begin with the exact XML declaration, hold
// exactly these elements in this order, and carry each listed attribute value.
TEST_F(ResourceTest, ManifestAsksForCommonControlsSixAndNoElevationOnly) {
  auto* const manifestId = MAKEINTRESOURCEW(1);
  EXPECT_EQ(ResourceLanguages(module(), RT_MANIFEST, manifestId), std::vector<WORD>{kEnglishUs});
  const std::string_view xml = AsText(ResourceData(module(), RT_MANIFEST, manifestId, kEnglishUs));
  ASSERT_FALSE(xml.empty()) << "no manifest 1 in language 1033";

  EXPECT_TRUE(xml.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << xml;
  // Nothing else: no identity of its own, no compatibility section, no DPI setting.
  const std::vector<std::string> expected = {"assembly",     "dependency", "dependentAssembly",   "assemblyIdentity",
                                             "trustInfo",    "security",   "requestedPrivileges", "requestedExecutionLevel"};
  // The whole ordered list is compared, so an extra, missing or reordered element fails.
  EXPECT_EQ(ElementNames(xml), expected) << xml;

  const struct {
    const char *element, *attribute, *value;
  } attributes[] = {
      {"assemblyIdentity", "type", "win32"},
      {"assemblyIdentity", "name", "Microsoft.Windows.Common-Controls"},
      {"assemblyIdentity", "version", "6.0.0.0"},
      {"assemblyIdentity", "publicKeyToken", "6595b64144ccf1df"},
      {"assemblyIdentity", "language", "*"},
      {"assemblyIdentity", "processorArchitecture", "*"},
      {"requestedExecutionLevel", "level", "asInvoker"},
      {"requestedExecutionLevel", "uiAccess", "false"},
  };
  for (const auto& a : attributes) EXPECT_EQ(Attribute(xml, a.element, a.attribute), a.value) << a.attribute;
}

}  // namespace
}  // namespace velmor::test
