/*
 * Tests the path helpers IncludeTrailingPathDelimiter, ExtractFilePath and ExtractFileName, and
 * ExceptionDialogText, which ends a message for the dialog.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "core/Text.h"

namespace velmor {
namespace {

TEST(TrailingDelimiter, OnlyABackslashCounts) {
  const struct { Text in, out; } cases[] = {
      {u"C:\\Java\\jre", u"C:\\Java\\jre\\"},
      {u"C:\\Java\\jre\\", u"C:\\Java\\jre\\"},
      {u"C:/Java/jre/", u"C:/Java/jre/\\"},
      {u"", u"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludeTrailingPathDelimiter(c.in), c.out);
}

// The path keeps everything up to and including the last backslash or colon and is empty when
// neither occurs; the name is the rest.
TEST(PathParts, SplitAtTheLastBackslashOrColon) {
  EXPECT_EQ(ExtractFilePath(u"C:\\Apps\\Launcher.exe"), u"C:\\Apps\\");
  EXPECT_EQ(ExtractFilePath(u"E:Launcher.exe"), u"E:");
  EXPECT_EQ(ExtractFilePath(u"Launcher.exe"), u"");
  EXPECT_EQ(ExtractFileName(u"C:\\Apps\\Launcher.exe"), u"Launcher.exe");
}

// A full stop is added only when the last character's code is above '.': the apostrophe case stays
// as it is, a trailing '.' is not doubled and empty text stays empty.
TEST(ExceptionDialogText, AppendsAFullStopOnlyAfterCharactersAboveIt) {
  const struct { Text in, out; } cases[] = {
      {u"Invalid data type for 'JavaHome'", u"Invalid data type for 'JavaHome'"},  // apostrophe < '.'
      {u"Out of memory", u"Out of memory."},
      {u"Done.", u"Done."},
      {u"", u""},
      {u"path/", u"path/."},  // '/' is above '.'
  };
  for (const auto& c : cases) EXPECT_EQ(ExceptionDialogText(c.in), c.out);
}

}  // namespace
}  // namespace velmor
