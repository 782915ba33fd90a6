/*
 * Tests StartApplication and RunAndWait against FakeLaunchPlatform, which logs each platform call
 * as a string in calls and each start as a StartRequest in requests. Wait results are scripted per
 * process through waitResults; the log shows the first started process as handles 11 and 12 and
 * the second as 21 and 22. StartApplication checks that the runtime and then the jar exist, quotes
 * both into a command line and hands it to RunAndWait. RunAndWait starts the process, waits with
 * 120, processes messages after each timed-out wait, and closes both handles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "FakeLaunchPlatform.h"
#include "core/Launch.h"

namespace velmor {
namespace {

using ::testing::ElementsAre;
using test::FakeLaunchPlatform;
using test::kWaitFailed;
using test::kWaitObject0;

// The runtime path is javaHome with a backslash ensured, then "bin/javaw.exe"; the jar is homeDir
// plus "Velmor.jar", and homeDir is also the working directory. For example "C:/Java/jre/" still
// gains a backslash, giving "C:/Java/jre/\bin/javaw.exe", and an empty javaHome gives
// "\bin/javaw.exe".
TEST(LaunchTexts, BuiltFromJavaHomeAndHomeDir) {
  const struct {
    Text javaHome, homeDir, runtimePath, jarPath, workingDirectory, commandLine;
  } cases[] = {
      {u"C:\\Java\\jre", u"D:\\Apps\\", u"C:\\Java\\jre\\bin/javaw.exe", u"D:\\Apps\\Velmor.jar",
       u"D:\\Apps\\", u"\"C:\\Java\\jre\\bin/javaw.exe\" -jar \"D:\\Apps\\Velmor.jar\""},
      // A trailing backslash is not doubled.
      {u"C:\\Java\\jre\\", u"D:\\Apps\\", u"C:\\Java\\jre\\bin/javaw.exe", u"D:\\Apps\\Velmor.jar",
       u"D:\\Apps\\", u"\"C:\\Java\\jre\\bin/javaw.exe\" -jar \"D:\\Apps\\Velmor.jar\""},
      // Only a backslash counts as a trailing delimiter.
      {u"C:/Java/jre/", u"D:\\Apps\\", u"C:/Java/jre/\\bin/javaw.exe", u"D:\\Apps\\Velmor.jar",
       u"D:\\Apps\\", u"\"C:/Java/jre/\\bin/javaw.exe\" -jar \"D:\\Apps\\Velmor.jar\""},
      {u"", u"D:\\Apps\\", u"\\bin/javaw.exe", u"D:\\Apps\\Velmor.jar", u"D:\\Apps\\",
       u"\"\\bin/javaw.exe\" -jar \"D:\\Apps\\Velmor.jar\""},
      // Blanks in both paths: both are quoted, so the platform cannot split them.
      {u"C:\\Program Files\\Java\\jre6", u"D:\\My Apps\\", u"C:\\Program Files\\Java\\jre6\\bin/javaw.exe",
       u"D:\\My Apps\\Velmor.jar", u"D:\\My Apps\\",
       u"\"C:\\Program Files\\Java\\jre6\\bin/javaw.exe\" -jar \"D:\\My Apps\\Velmor.jar\""},
      {u"C:\\Java\\jre", u"E:\\", u"C:\\Java\\jre\\bin/javaw.exe", u"E:\\Velmor.jar", u"E:\\",
       u"\"C:\\Java\\jre\\bin/javaw.exe\" -jar \"E:\\Velmor.jar\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Narrow(c.javaHome) + " | " + test::Narrow(c.homeDir));
    test::FakeLaunchPlatform platform;
    // Both files exist so the launch gets as far as the start request.
    platform.existingFiles = {c.runtimePath, c.jarPath};
    StartApplication(c.javaHome, c.homeDir, platform);
    ASSERT_GE(platform.calls.size(), 2u);
    EXPECT_EQ(platform.calls[0], "exists " + test::Narrow(c.runtimePath));
    EXPECT_EQ(platform.calls[1], "exists " + test::Narrow(c.jarPath));
    ASSERT_EQ(platform.requests.size(), 1u);
    const auto& line = platform.requests[0].commandLine;
    // The request's buffer ends in a null, so it is compared only up to the first null.
    EXPECT_EQ(Text(line.begin(), std::find(line.begin(), line.end(), u'\0')), c.commandLine);
    EXPECT_EQ(platform.requests[0].currentDirectory, c.workingDirectory);
  }
}

constexpr char16_t kJavaHome[] = u"C:\\Program Files\\Java\\jre6";
constexpr char16_t kHomeDir[] = u"D:\\My Apps\\";
constexpr char16_t kRuntime[] = u"C:\\Program Files\\Java\\jre6\\bin/javaw.exe";
constexpr char16_t kJar[] = u"D:\\My Apps\\Velmor.jar";
// The log entry of the start call: "start " followed by the command line built from the constants
// above.
const char kStart[] =
    "start \"C:\\Program Files\\Java\\jre6\\bin/javaw.exe\" -jar \"D:\\My Apps\\Velmor.jar\"";

// A missing runtime ends the launch before the jar is checked, and a missing jar ends it before
// the start; with no wait results scripted, the full launch logs a single wait.
TEST(StartApplication, ChecksRuntimeThenJarAndStopsAtTheFirstMissing) {
  const struct {
    bool runtime, jar;
    std::vector<std::string> calls;
  } cases[] = {
      {false, true, {"exists C:\\Program Files\\Java\\jre6\\bin/javaw.exe"}},
      {true, false,
       {"exists C:\\Program Files\\Java\\jre6\\bin/javaw.exe", "exists D:\\My Apps\\Velmor.jar"}},
      {true, true,
       {"exists C:\\Program Files\\Java\\jre6\\bin/javaw.exe", "exists D:\\My Apps\\Velmor.jar", kStart,
        "wait 11 120", "close 11", "close 12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "runtime " << c.runtime << ", jar " << c.jar);
    FakeLaunchPlatform platform;
    if (c.runtime) platform.existingFiles.insert(kRuntime);
    if (c.jar) platform.existingFiles.insert(kJar);
    StartApplication(kJavaHome, kHomeDir, platform);
    EXPECT_EQ(platform.calls, c.calls);
  }
}

// The buffer handed to the platform is the command line plus exactly one terminating null; handles
// are not inherited, and the flags and show state must keep these exact values.
TEST(RunAndWait, StartsHiddenWithAPrivateNullTerminatedCommandLine) {
  FakeLaunchPlatform platform;
  const Text commandLine = u"\"C:\\j\\bin/javaw.exe\" -jar \"D:\\a b\\Velmor.jar\"";
  RunAndWait(commandLine, u"D:\\a b\\", platform);

  ASSERT_EQ(platform.requests.size(), 1u);
  const StartRequest& request = platform.requests[0];
  Text expectedBuffer = commandLine;
  expectedBuffer.push_back(u'\0');
  EXPECT_EQ(Text(request.commandLine.begin(), request.commandLine.end()), expectedBuffer);
  EXPECT_EQ(request.currentDirectory, u"D:\\a b\\");
  EXPECT_FALSE(request.inheritHandles);
  EXPECT_EQ(request.creationFlags, 0x20u);
  EXPECT_EQ(request.startupFlags, 0x141u);
  EXPECT_EQ(request.showWindow, 0u);
}

// "messages" follows only a kWaitTimeout; kWaitObject0, kWaitFailed and the abandoned result each
// end the loop at once, and each case closes 11 and then 12 exactly once.
TEST(RunAndWait, ProcessesMessagesOnlyAfterATimedOutWaitAndClosesBothHandlesOnce) {
  const struct {
    const char* name;
    std::deque<std::uint32_t> waits;
    std::vector<std::string> calls;
  } cases[] = {
      {"ends within the first wait", {kWaitObject0}, {"start x", "wait 11 120", "close 11", "close 12"}},
      {"runs for two steps",
       {kWaitTimeout, kWaitTimeout, kWaitObject0},
       {"start x", "wait 11 120", "messages", "wait 11 120", "messages", "wait 11 120", "close 11", "close 12"}},
      {"wait fails",
       {kWaitTimeout, kWaitFailed},
       {"start x", "wait 11 120", "messages", "wait 11 120", "close 11", "close 12"}},
      {"wait abandoned", {0x80}, {"start x", "wait 11 120", "close 11", "close 12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLaunchPlatform platform;
    platform.waitResults[FakeLaunchPlatform::ProcessOf(1)] = c.waits;
    RunAndWait(u"x", u"D:\\", platform);
    EXPECT_EQ(platform.calls, c.calls);
  }
}

// A refused start leaves nothing to wait on or close, so the log holds only the start.
TEST(RunAndWait, FailedStartWaitsForNothingAndClosesNothing) {
  FakeLaunchPlatform platform;
  platform.startFails = true;
  RunAndWait(u"x", u"D:\\", platform);
  EXPECT_THAT(platform.calls, ElementsAre("start x"));
}

// The exception from message processing leaves RunAndWait, yet both closes are logged after
// "messages", so the handles are released while unwinding.
TEST(RunAndWait, ClosesBothHandlesWhenMessageProcessingThrows) {
  FakeLaunchPlatform platform;
  platform.waitResults[FakeLaunchPlatform::ProcessOf(1)] = {kWaitTimeout};
  platform.onProcessMessages = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(RunAndWait(u"x", u"D:\\", platform), std::runtime_error);
  EXPECT_THAT(platform.calls, ElementsAre("start x", "wait 11 120", "messages", "close 11", "close 12"));
}

// A click on Start during the wait runs a whole launch inside the first one;
// the outer wait resumes only after the inner launch has returned, and ends
// at once because its own process ended meanwhile.
TEST(StartApplication, NestedLaunchRunsToItsEndInsideTheOuterWait) {
  FakeLaunchPlatform platform;
  platform.existingFiles = {kRuntime, kJar};
  // The outer process times out once, then has ended when the outer wait resumes after the nested
  // launch.
  platform.waitResults[FakeLaunchPlatform::ProcessOf(1)] = {kWaitTimeout, kWaitObject0};
  // The nested process times out twice before ending, so the nested launch processes messages
  // twice in its own wait.
  platform.waitResults[FakeLaunchPlatform::ProcessOf(2)] = {kWaitTimeout, kWaitTimeout, kWaitObject0};
  bool clicked = false;
  platform.onProcessMessages = [&] {
    // Only the first message step clicks; without this guard every nested wait would start yet
    // another launch.
    if (clicked) return;
    clicked = true;
    StartApplication(kJavaHome, kHomeDir, platform);
  };

  StartApplication(kJavaHome, kHomeDir, platform);

  const std::string runtime = "exists C:\\Program Files\\Java\\jre6\\bin/javaw.exe";
  const std::string jar = "exists D:\\My Apps\\Velmor.jar";
  EXPECT_THAT(platform.calls,
              ElementsAre(runtime, jar, kStart, "wait 11 120", "messages",
                          // the nested launch
                          runtime, jar, kStart, "wait 21 120", "messages", "wait 21 120", "messages",
                          "wait 21 120", "close 21", "close 22",
                          // back in the outer launch
                          "wait 11 120", "close 11", "close 12"));
}

}  // namespace
}  // namespace velmor
