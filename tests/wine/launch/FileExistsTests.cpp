/*
 * Checks FileExists on real files in a temporary folder. Plain files count, even when held open
 * without sharing or reached through a symbolic link. Folders, missing paths, the empty path,
 * dangling links and links to folders do not count.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/FileExists.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace velmor {
namespace {

using test::TempDir;

using test::ToText;

bool Exists(const std::wstring& path) { return FileExists(ToText(path)); }

TEST(FileExists, PlainFilesCountAndDirectoriesDoNot) {
  TempDir dir;
  const std::wstring file = dir.WriteFile(L"Velmor.jar", "PK");
  const std::wstring folder = dir.MakeDir(L"javaw.exe");
  EXPECT_TRUE(Exists(file));
  EXPECT_FALSE(Exists(folder));
  // MakeDir's path ends in a backslash, so this is the same folder named without it.
  EXPECT_FALSE(Exists(folder.substr(0, folder.size() - 1)));
  EXPECT_FALSE(Exists(dir.path() + L"missing.jar"));
  // Intermediate folders are missing too, not just the file.
  EXPECT_FALSE(Exists(dir.path() + L"no\\such\\folder\\Velmor.jar"));
  EXPECT_FALSE(Exists(L""));

  // The forward slash the launcher puts after "bin" is a separator too.
  dir.WriteFile(L"bin\\javaw.exe", "x");
  EXPECT_TRUE(Exists(dir.path() + L"bin/javaw.exe"));
}

TEST(FileExists, AFileHeldOpenWithoutSharingStillCounts) {
  TempDir dir;
  const std::wstring file = dir.WriteFile(L"Velmor.jar", "PK");
  // Share mode 0 makes later opens of the file fail, so a check that opened it would report false.
  const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Exists(file));
  ::CloseHandle(held);
}

// Needs a file system that makes symbolic links; Wine 8 reports success from
// CreateSymbolicLinkW without making one, so there the test is skipped.
TEST(FileExists, LinksAreFollowedToAFile) {
  TempDir dir;
  const std::wstring target = dir.WriteFile(L"target.jar", "PK");
  const std::wstring folder = dir.MakeDir(L"folder");
  const struct {
    const wchar_t* link;
    std::wstring to;
    DWORD flags;
    bool counts;
  } cases[] = {
      {L"to-file", target, 0, true},
      {L"to-folder", folder, SYMBOLIC_LINK_FLAG_DIRECTORY, false},
      {L"file-link-to-folder", folder, 0, false},
      {L"dangling", dir.path() + L"gone.jar", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.link);
    const std::wstring link = dir.path() + c.link;
    ::CreateSymbolicLinkW(link.c_str(), c.to.c_str(), c.flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    // A link that was made carries FILE_ATTRIBUTE_REPARSE_POINT.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_EQ(Exists(link), c.counts);
  }

  // A target held open elsewhere without sharing still counts.
  const HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Same held-open case as above, now through the link.
  EXPECT_TRUE(Exists(dir.path() + L"to-file"));
  ::CloseHandle(held);
}

}  // namespace
}  // namespace velmor
