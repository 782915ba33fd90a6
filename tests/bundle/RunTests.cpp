// run-tests.exe: runs the Windows test programs of a test bundle on Windows
// itself, from the bundle's manifest (manifest.txt beside this program).
//
// A manifest line is one test, its fields separated by tabs:
//   test NAME FOLDER SECONDS LABELS NEEDS ENVIRONMENT PROGRAM [ARGUMENT...]
// FOLDER is relative to the bundle, and is both the test's working folder and
// where PROGRAM lies; LABELS and NEEDS are lists separated by commas,
// ENVIRONMENT is VAR=VALUE entries separated by blanks. Each argument is a
// field of its own, so none is ever split or interpreted by a shell.
//   linux-only NAME REASON
// names a test that only runs on the build machine. Lines starting with #
// are comments.
//
// Each test runs in a job object: on its time limit the whole process tree
// is ended, and whatever a test leaves running is ended after it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueHandle.h"

namespace {

using velmor::UniqueFile;
using velmor::UniqueKernelHandle;

constexpr int kFailedExit = 1;
constexpr int kUsageExit = 2;
// The test programs end with this when every test they ran skipped.
constexpr DWORD kSkippedExitCode = 77;
// How much of a failed test's output the JUnit file repeats.
constexpr std::size_t kJUnitOutputBytes = 64 * 1024;

const char kHelp[] =
    "Usage: run-tests.exe [OPTION...] [PATTERN...]\n"
    "Runs the tests of this bundle's manifest.txt, or those whose names match a\n"
    "PATTERN (* matches any text), one after the other, each within its time\n"
    "limit; what a test leaves running is ended after it.\n"
    "\n"
    "  --label L          only tests with the label or need L (may be repeated)\n"
    "  --exclude-label L  leave out tests with the label or need L (may be repeated)\n"
    "  --throwaway        this machine is a throwaway one: run the tests that change\n"
    "                     settings for the whole system (need \"system\": system\n"
    "                     colours, the work area, keys under HKEY_LOCAL_MACHINE)\n"
    "  --list             print the selected tests and what they need; run nothing\n"
    "  --out DIR          where each test's output (NAME.log) and junit.xml go\n"
    "                     (default: results beside this program)\n"
    "  --manifest FILE    another manifest (default: manifest.txt beside this program)\n"
    "  --help             this text\n"
    "\n"
    "Needs: admin (an elevated prompt), system (--throwaway), display (an\n"
    "interactive desktop). The run refuses to start when a selected test's need\n"
    "is not met; --exclude-label NEED leaves those tests out.\n"
    "The last line is \"N passed, M failed\". Exit code: 0 when no test failed,\n"
    "1 when one did, 2 when the run could not start.\n";

// ---- Text ----

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// A list field: empty parts (an empty field, doubled separators) are no entries.
std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> parts = Split(text, separator);
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  return parts;
}

// Whole-name match; * stands for any text, including none.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// One argument as CommandLineToArgvW and the C run-time read it back: quoted
// when it is empty or holds a blank or a quote; a quote is escaped with a
// backslash, and backslashes are doubled only where they come before a quote.
std::wstring QuoteArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L'"';
}

// Text for an XML attribute or element: the five special characters
// escaped, and what XML cannot hold at all (control characters, bytes that
// are not UTF-8) replaced, so that any output keeps the file well-formed.
std::string XmlText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          out += (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ? static_cast<char>(c) : '?';
      }
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence of a character XML allows is kept whole.
    const std::size_t length = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    wchar_t decoded[2] = {};
    const int units =
        length != 0 && i + length <= bytes.size()
            ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + i, static_cast<int>(length), decoded, 2)
            : 0;
    const bool allowed = units == 2 || (units == 1 && decoded[0] != L'\xFFFE' && decoded[0] != L'\xFFFF');
    if (allowed) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

// ---- The manifest ----

struct Test {
  std::string name;
  std::string folder;  // relative to the bundle, with / or \ between folders
  DWORD seconds = 0;
  std::vector<std::string> labels, needs, environment;
  std::string program;
  std::vector<std::string> arguments;
};

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The tests of the manifest, or nothing with a message naming the fault.
std::optional<std::vector<Test>> ReadManifest(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "run-tests: cannot read the manifest %s\n", Narrow(path).c_str());
    return std::nullopt;
  }
  static const std::vector<std::string> kNeeds = {"admin", "system", "display"};
  std::vector<Test> tests;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = Split(line, '\t');
    const auto fault = [&](const char* what) -> std::optional<std::vector<Test>> {
      std::fprintf(stderr, "run-tests: %s, line %d: %s\n", Narrow(path).c_str(), number, what);
      return std::nullopt;
    };
    if (fields[0] == "linux-only" && fields.size() == 3) continue;
    if (fields[0] != "test" || fields.size() < 8)
      return fault("neither a test line of 8 fields or more nor a linux-only line of 3");
    Test test;
    test.name = fields[1];
    test.folder = fields[2];
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(fields[3].c_str(), &end, 10);
    test.labels = SplitList(fields[4], ',');
    test.needs = SplitList(fields[5], ',');
    test.environment = SplitList(fields[6], ' ');
    test.program = fields[7];
    test.arguments.assign(fields.begin() + 8, fields.end());
    if (test.name.empty() || test.program.empty()) return fault("a test without a name or a program");
    if (fields[3].empty() || *end != '\0' || seconds == 0 || seconds > 24 * 3600)
      return fault("the time limit is not a number of seconds from 1 to 86400");
    test.seconds = static_cast<DWORD>(seconds);
    for (const std::string& need : test.needs)
      if (!Has(kNeeds, need)) return fault("a need other than admin, system and display");
    for (const std::string& entry : test.environment)
      if (entry.find('=') == std::string::npos || entry[0] == '=')
        return fault("an environment entry that is not VAR=VALUE");
    for (const Test& other : tests)
      if (other.name == test.name) return fault("a second test of the same name");
    tests.push_back(std::move(test));
  }
  return tests;
}

// ---- What the machine offers ----

bool IsElevated() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

// A service's window station has no desktop that anyone sees, and windows
// there get no real input.
bool HasDisplay() {
  USEROBJECTFLAGS flags{};
  return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

// A 32-bit program on 64-bit Windows runs under WOW64; the tests check the
// registry views by what this says.
const wchar_t* Architecture() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? L"win64" : L"win32";
}

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

// ---- Running one test ----

// Sets variables for the tests started while it lives and puts back what was
// there before.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      SetEnvironmentVariableW(it->name.c_str(), it->value ? it->value->c_str() : nullptr);
  }
  void Set(const std::wstring& name, const std::wstring& value) {
    Saved saved{name, std::nullopt};
    if (const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0); size != 0) {
      std::wstring old(size, L'\0');
      old.resize(GetEnvironmentVariableW(name.c_str(), old.data(), size));
      saved.value = std::move(old);
    }
    saved_.push_back(std::move(saved));
    SetEnvironmentVariableW(name.c_str(), value.c_str());
  }

 private:
  struct Saved {
    std::wstring name;
    std::optional<std::wstring> value;
  };
  std::vector<Saved> saved_;
};

enum class Outcome { Passed, Failed, Skipped };

struct Result {
  Outcome outcome = Outcome::Failed;
  std::string message;  // why it failed or skipped
  double seconds = 0;
};

std::wstring LogName(const std::string& test) {
  std::string name = test;
  for (char& c : name)
    if (std::strchr("/\\:*?\"<>|", c) != nullptr) c = '_';
  return Widen(name) + L".log";
}

std::string ErrorText(const char* call) {
  return std::string(call) + " failed, error " + std::to_string(GetLastError());
}

// Ends every process of the job and waits (briefly) until they are gone, so
// that none of them is still about when the next test starts.
void EndJob(HANDLE job) {
  TerminateJobObject(job, 1);
  for (int i = 0; i < 100; ++i) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr) ||
        accounting.ActiveProcesses == 0)
      return;
    Sleep(100);
  }
}

Result Run(const Test& test, const std::wstring& bundle, const std::wstring& logPath) {
  std::wstring folder = Widen(test.folder);
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  folder = FullPath(bundle + folder);
  if (folder.back() != L'\\') folder += L'\\';
  const std::wstring program = folder + Widen(test.program);
  std::wstring commandLine = QuoteArgument(program);
  for (const std::string& argument : test.arguments) commandLine += L" " + QuoteArgument(Widen(argument));

  ScopedEnvironment environment;
  environment.Set(L"VELMOR_BIN_DIR", folder.substr(0, folder.size() - 1));
  environment.Set(L"VELMOR_WINE_ARCH", Architecture());
  for (const std::string& entry : test.environment) {
    const std::size_t equals = entry.find('=');
    environment.Set(Widen(entry.substr(0, equals)), Widen(entry.substr(equals + 1)));
  }

  // The output goes to a file, never a pipe: nothing the test leaves behind
  // can keep the runner waiting for the end of its output. Both handles are
  // inheritable only until the child has them; the runner starts nothing
  // else meanwhile.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const UniqueFile log(CreateFileW(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const UniqueFile input(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  if (!log || !input) return {Outcome::Failed, ErrorText("opening the output file"), 0};

  const UniqueKernelHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return {Outcome::Failed, ErrorText("CreateJobObjectW"), 0};

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = log.get();
  startup.hStdError = log.get();
  PROCESS_INFORMATION info{};
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // The program is named in full: nothing is searched for, and a blank in
  // the bundle's path cannot split it.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      folder.c_str(), &startup, &info))
    return {Outcome::Failed, ErrorText("CreateProcessW") + " for " + Narrow(program), 0};
  const UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  // In the job before it runs a single instruction: any process it starts is in it too.
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    Result failed{Outcome::Failed, ErrorText("AssignProcessToJobObject"), 0};
    TerminateProcess(process.get(), 1);
    return failed;
  }
  ResumeThread(thread.get());

  Result result;
  const DWORD waited = WaitForSingleObject(process.get(), test.seconds * 1000);
  if (waited == WAIT_TIMEOUT) {
    EndJob(job.get());
    result = {Outcome::Failed, "timed out after " + std::to_string(test.seconds) + " s; its processes were ended", 0};
  } else {
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    EndJob(job.get());
    if (code == 0) {
      result.outcome = Outcome::Passed;
    } else if (code == kSkippedExitCode) {
      result = {Outcome::Skipped, "every test of it skipped", 0};
    } else {
      result = {Outcome::Failed, "exit code " + std::to_string(code), 0};
    }
  }
  QueryPerformanceCounter(&end);
  result.seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  return result;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- Reporting ----

bool WriteJUnit(const std::wstring& path, const std::vector<Test>& tests, const std::vector<Result>& results,
                const std::wstring& out) {
  std::size_t failures = 0, skipped = 0;
  double total = 0;
  for (const Result& result : results) {
    failures += result.outcome == Outcome::Failed;
    skipped += result.outcome == Outcome::Skipped;
    total += result.seconds;
  }
  std::ostringstream xml;
  xml.setf(std::ios::fixed);
  xml.precision(3);
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites tests=\"" << results.size() << "\" failures=\"" << failures << "\" skipped=\"" << skipped
      << "\" time=\"" << total << "\">\n"
      << "  <testsuite name=\"run-tests\" tests=\"" << results.size() << "\" failures=\"" << failures
      << "\" errors=\"0\" skipped=\"" << skipped << "\" time=\"" << total << "\">\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string& name = tests[i].name;
    const std::size_t dot = name.rfind('.');
    const std::string group = dot == std::string::npos ? "run-tests" : name.substr(0, dot);
    xml << "    <testcase classname=\"" << XmlText(group) << "\" name=\"" << XmlText(name.substr(dot + 1))
        << "\" time=\"" << results[i].seconds << "\"";
    if (results[i].outcome == Outcome::Passed) {
      xml << "/>\n";
      continue;
    }
    xml << ">\n";
    if (results[i].outcome == Outcome::Skipped) {
      xml << "      <skipped message=\"" << XmlText(results[i].message) << "\"/>\n";
    } else {
      std::string output = ReadFile(out + LogName(name));
      if (output.size() > kJUnitOutputBytes) output = "...\n" + output.substr(output.size() - kJUnitOutputBytes);
      xml << "      <failure message=\"" << XmlText(results[i].message) << "\">" << XmlText(output) << "</failure>\n";
    }
    xml << "    </testcase>\n";
  }
  xml << "  </testsuite>\n</testsuites>\n";
  std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
  file << xml.str();
  return static_cast<bool>(file.flush());
}

struct Options {
  std::vector<std::string> patterns, labels, excluded;
  bool throwaway = false, list = false, help = false;
  std::wstring out, manifest;
};

std::optional<Options> ParseOptions(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    const auto value = [&]() -> std::optional<std::wstring> {
      if (i + 1 < argc) return std::wstring(argv[++i]);
      std::fprintf(stderr, "run-tests: %s needs a value\n", Narrow(argument).c_str());
      return std::nullopt;
    };
    if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
      options.help = true;
    } else if (argument == L"--throwaway") {
      options.throwaway = true;
    } else if (argument == L"--list") {
      options.list = true;
    } else if (argument == L"--label" || argument == L"--exclude-label" || argument == L"--out" ||
               argument == L"--manifest") {
      const std::optional<std::wstring> given = value();
      if (!given) return std::nullopt;
      if (argument == L"--label") options.labels.push_back(Narrow(*given));
      if (argument == L"--exclude-label") options.excluded.push_back(Narrow(*given));
      if (argument == L"--out") options.out = *given;
      if (argument == L"--manifest") options.manifest = *given;
    } else if (argument.substr(0, 1) == L"-") {
      std::fprintf(stderr, "run-tests: unknown option %s (see --help)\n", Narrow(argument).c_str());
      return std::nullopt;
    } else {
      options.patterns.push_back(Narrow(argument));
    }
  }
  return options;
}

bool Selected(const Test& test, const Options& options) {
  const auto tagged = [&](const std::string& tag) { return Has(test.labels, tag) || Has(test.needs, tag); };
  if (!options.patterns.empty() &&
      std::none_of(options.patterns.begin(), options.patterns.end(),
                   [&](const std::string& pattern) { return Matches(pattern, test.name); }))
    return false;
  if (!options.labels.empty() && std::none_of(options.labels.begin(), options.labels.end(), tagged)) return false;
  return std::none_of(options.excluded.begin(), options.excluded.end(), tagged);
}

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += (text.empty() ? "" : ",") + item;
  return text.empty() ? "-" : text;
}

int Main(int argc, wchar_t** argv) {
  const std::optional<Options> parsed = ParseOptions(argc, argv);
  if (!parsed) return kUsageExit;
  const Options& options = *parsed;
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::wstring manifestPath =
      options.manifest.empty() ? ProgramFolder() + L"manifest.txt" : FullPath(options.manifest);
  const std::optional<std::vector<Test>> manifest = ReadManifest(manifestPath);
  if (!manifest) return kUsageExit;
  const std::wstring bundle = manifestPath.substr(0, manifestPath.find_last_of(L'\\') + 1);

  std::vector<Test> tests;
  std::copy_if(manifest->begin(), manifest->end(), std::back_inserter(tests),
               [&](const Test& test) { return Selected(test, options); });
  if (tests.empty()) {
    std::fprintf(stderr, "run-tests: the selection matches none of the %u tests of %s\n",
                 static_cast<unsigned>(manifest->size()), Narrow(manifestPath).c_str());
    return kUsageExit;
  }
  if (options.list) {
    for (const Test& test : tests)
      std::printf("%s\tneeds %s\tlabels %s\n", test.name.c_str(), Joined(test.needs).c_str(),
                  Joined(test.labels).c_str());
    return 0;
  }

  // Refused before anything runs: a run that stopped halfway on a need
  // would leave a machine changed and a result that says little.
  struct Need {
    const char* name;
    bool met;
    const char* why;
  };
  const Need needs[] = {
      {"system", options.throwaway,
       "change settings for the whole system (system colours, the work area, keys under HKEY_LOCAL_MACHINE); "
       "run them only on a throwaway machine, with --throwaway"},
      {"admin", IsElevated(), "need an administrator: run from an elevated prompt"},
      {"display", HasDisplay(), "need an interactive desktop, which this session does not show"},
  };
  bool refused = false;
  for (const Need& need : needs) {
    std::vector<std::string> unmet;
    for (const Test& test : tests)
      if (!need.met && Has(test.needs, need.name)) unmet.push_back(test.name);
    if (unmet.empty()) continue;
    refused = true;
    std::fprintf(stderr, "run-tests: refused: %u selected tests %s (or leave them out: --exclude-label %s):\n",
                 static_cast<unsigned>(unmet.size()), need.why, need.name);
    for (const std::string& name : unmet) std::fprintf(stderr, "  %s\n", name.c_str());
  }
  if (refused) return kUsageExit;

  std::wstring out = options.out.empty() ? bundle + L"results" : FullPath(options.out);
  if (out.back() != L'\\') out += L'\\';
  for (std::size_t at = out.find(L'\\', 3); at != std::wstring::npos; at = out.find(L'\\', at + 1))
    CreateDirectoryW(out.substr(0, at).c_str(), nullptr);
  if (GetFileAttributesW(out.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "run-tests: cannot make the folder %s\n", Narrow(out).c_str());
    return kUsageExit;
  }

  std::printf("run-tests: %u tests from %s, output in %s\n", static_cast<unsigned>(tests.size()),
              Narrow(manifestPath).c_str(), Narrow(out).c_str());
  std::vector<Result> results;
  std::size_t passed = 0, failed = 0, skipped = 0;
  for (const Test& test : tests) {
    std::printf("[ RUN  ] %s\n", test.name.c_str());
    std::fflush(stdout);
    const std::wstring logPath = out + LogName(test.name);
    const Result result = Run(test, bundle, logPath);
    results.push_back(result);
    const char* tag = result.outcome == Outcome::Passed    ? "  OK  "
                      : result.outcome == Outcome::Skipped ? " SKIP "
                                                           : "FAILED";
    passed += result.outcome == Outcome::Passed;
    failed += result.outcome == Outcome::Failed;
    skipped += result.outcome == Outcome::Skipped;
    if (result.outcome == Outcome::Failed) std::fputs(ReadFile(logPath).c_str(), stdout);
    std::printf("[%s] %s (%.1f s)%s%s\n", tag, test.name.c_str(), result.seconds, result.message.empty() ? "" : ": ",
                result.message.c_str());
    std::fflush(stdout);
  }
  const std::wstring junit = out + L"junit.xml";
  const bool written = WriteJUnit(junit, tests, results, out);
  if (!written) std::fprintf(stderr, "run-tests: cannot write %s\n", Narrow(junit).c_str());
  for (std::size_t i = 0; i < tests.size(); ++i)
    if (results[i].outcome == Outcome::Failed) std::printf("failed: %s\n", tests[i].name.c_str());
  if (skipped != 0) std::printf("%u skipped\n", static_cast<unsigned>(skipped));
  std::printf("%u passed, %u failed\n", static_cast<unsigned>(passed), static_cast<unsigned>(failed));
  return failed == 0 && written ? 0 : kFailedExit;
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return Main(argc, argv); }
