// The launch over any Java home and launcher folder, with the runtime and the
// jar present or not: the runtime path is always quoted at the start of the
// command line, the command line always ends with the quoted jar path, the
// program and arguments a Windows process parses from it are the two paths
// themselves, and nothing starts unless both files exist.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "core/Launch.h"
#include "support/TestText.h"
#include "unit/FakeLaunchPlatform.h"

using namespace velmor;

// Input: three lines, the Java home, the launcher folder (UTF-8, or any bytes
// as Latin-1), and which files exist: r the runtime, j the jar; each t makes
// the started process outlast one more wait step; f makes the start fail.

namespace {

Text WithDelimiter(const Text& path) { return !path.empty() && path.back() == u'\\' ? path : path + u"\\"; }

// How a Windows process splits its command line: the program name runs to
// the next quote when it starts with one (to the first blank otherwise); the
// arguments follow the C runtime's rules for quotes and backslashes.
std::vector<Text> ParseCommandLine(const Text& line) {
  std::vector<Text> args;
  std::size_t i = 0;
  Text program;
  if (i < line.size() && line[i] == u'"') {
    for (++i; i < line.size() && line[i] != u'"'; ++i) program.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && line[i] != u' ' && line[i] != u'\t'; ++i) program.push_back(line[i]);
  }
  args.push_back(program);
  while (true) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    Text arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
      if (i < line.size() && line[i] == u'"') {
        arg.append(slashes / 2, u'\\');
        if (slashes % 2) {
          arg.push_back(u'"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg.push_back(u'"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, u'\\');
        if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
  return args;
}

// A quote cannot be part of a Windows file name, so such a path names no file.
bool CanNameAFile(const Text& path) { return path.find(u'"') == Text::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::Lines lines(bytes, size);
  const Text javaHome = fuzz::ToText(lines.Next());
  const Text homeDir = fuzz::ToText(lines.Next());
  const std::string_view present = lines.Next();
  const bool runtimeThere = present.find('r') != std::string_view::npos;
  const bool jarThere = present.find('j') != std::string_view::npos;
  const auto timeouts = std::min<std::size_t>(std::count(present.begin(), present.end(), 't'), 8);

  const Text runtime = WithDelimiter(javaHome) + u"bin/javaw.exe";
  const Text jar = WithDelimiter(homeDir) + u"Velmor.jar";

  test::FakeLaunchPlatform platform;
  if (runtimeThere && CanNameAFile(runtime)) platform.existingFiles.insert(runtime);
  if (jarThere && CanNameAFile(jar)) platform.existingFiles.insert(jar);
  platform.waitResults[test::FakeLaunchPlatform::ProcessOf(1)].assign(timeouts, kWaitTimeout);
  platform.startFails = present.find('f') != std::string_view::npos;
  StartApplication(javaHome, homeDir, platform);

  const bool starts = platform.existingFiles.contains(runtime) && platform.existingFiles.contains(jar);
  fuzz::Check(platform.requests.size() == (starts ? 1u : 0u), "started without both files, or not with them");
  if (starts) {
    const auto& request = platform.requests[0];
    const auto& buffer = request.commandLine;
    fuzz::Check(!buffer.empty() && buffer.back() == u'\0', "the command line is not null-terminated");
    const Text line(buffer.begin(), std::find(buffer.begin(), buffer.end(), u'\0'));
    fuzz::Check(line.size() + 1 == buffer.size(), "the command line holds a null before its end");
    fuzz::Check(line.starts_with(u"\"" + runtime + u"\" "), "the runtime path is not quoted first");
    fuzz::Check(line.ends_with(u" \"" + jar + u"\""), "the command line does not end with the quoted jar");
    fuzz::Check(line == u"\"" + runtime + u"\" -jar \"" + jar + u"\"", "the command line holds more");
    fuzz::Check(ParseCommandLine(line) == std::vector<Text>{runtime, u"-jar", jar},
                "the started process would see other paths than the ones checked");
    fuzz::Check(request.currentDirectory == WithDelimiter(homeDir), "the process got another working folder");
    fuzz::Check(request.showWindow == kShowHidden && request.startupFlags == kStartupFlags, "not started hidden");
    const auto& calls = platform.calls;
    if (platform.startFails) {
      fuzz::Check(calls.back().starts_with("start "), "waited for or closed a process that did not start");
    } else {
      fuzz::Check(calls.size() >= 2 && calls[calls.size() - 2] == "close 11" && calls.back() == "close 12",
                  "the process handles were not closed last");
    }
  }
  return 0;
}
