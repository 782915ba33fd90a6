// run-tests.exe against manifests of RunnerProbe.exe runs: what it runs and
// refuses, its summary, exit code and JUnit file, the time limit that ends a
// whole process tree, and arguments that reach the program unchanged.
#include <windows.h>
#include <initguid.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UniqueHandle.h"
#include "support/StandIn.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace {

using velmor::UniqueFile;
using velmor::UniqueKernelHandle;
using velmor::test::BinDir;
using velmor::test::Narrow;
using velmor::test::TempDir;

// The probes lie in a folder with a blank in its name: the runner must name
// the program as one argument.
constexpr wchar_t kProbeFolder[] = L"probe folder";

// Reads the whole file in binary mode, so line ends and stray bytes come back untouched. A file
// that cannot be opened yields an empty string, which later checks rely on when a log or pid file
// was never written.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts files and folders alike. The selection tests use it to tell whether the runner wrote a
// test's log.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF output compare the same.
// getline gives no empty last element for text ending in a newline; for example, "a\r\nb\n" gives
// {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The first call only measures the UTF-8 length and the second converts into a buffer of that
// size. An empty input makes both calls return 0 and gives an empty string, which the empty
// argument case needs so it can expect "[]".
std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// A bundle of its own: a manifest and the probe, the results beside them.
class Bundle {
 public:
  // The manifest names "probe folder" as each test's folder, so the copied probe runs from a path
  // with a blank in it. A failed copy is only an EXPECT, so the run goes on and fails later with
  // the runner's own message.
  explicit Bundle(const std::string& manifest) {
    dir_.MakeDir(kProbeFolder);
    probes_ = dir_.path() + kProbeFolder + L"\\";
    EXPECT_TRUE(CopyFileW((BinDir() + L"RunnerProbe.exe").c_str(), (probes_ + L"RunnerProbe.exe").c_str(), FALSE));
    dir_.WriteFile(L"manifest.txt", manifest);
  }

  struct Run {
    // Starts as all ones, so a runner that never started matches none of the expected codes 0, 1
    // and 2.
    DWORD exitCode = ~DWORD{0};
    std::string output;
    double seconds = 0;
    // The runner's summary is expected as its last line. Output with no lines gives "".
    std::string LastLine() const {
      const std::vector<std::string> lines = Lines(output);
      return lines.empty() ? std::string() : lines.back();
    }
  };

  // run-tests.exe with these arguments after --manifest and --out.
  Run RunRunner(const std::vector<std::wstring>& arguments) const {
    // Only the manifest and results paths are quoted. Each extra argument is appended bare after a
    // blank, so a case's arguments must hold no blanks themselves.
    std::wstring command =
        L"run-tests.exe --manifest \"" + dir_.path() + L"manifest.txt\" --out \"" + Results() + L"\"";
    for (const std::wstring& argument : arguments) command += L" " + argument;
    const std::wstring outputPath = dir_.path() + L"runner.out";
    // bInheritHandle TRUE, together with TRUE for inheritance in CreateProcessW, is what lets the
    // child write into the output file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Run run;
    {
      // The handle lives only inside this block, so it is closed before ReadBytes opens the file
      // again below.
      const UniqueFile output(CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      startup.dwFlags = STARTF_USESTDHANDLES;
      // stdout and stderr go to the same file, so `output` holds both streams, and the text checks
      // may find a message in either.
      startup.hStdOutput = startup.hStdError = output.get();
      PROCESS_INFORMATION info{};
      // GetTickCount is unsigned, so the subtraction below still gives the elapsed milliseconds if
      // the counter wraps in between.
      const DWORD started = GetTickCount();
      if (!CreateProcessW((BinDir() + L"run-tests.exe").c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start run-tests.exe: error " << GetLastError();
        return run;
      }
      const UniqueKernelHandle process(info.hProcess), thread(info.hThread);
      // Two minutes is far beyond any time limit in these manifests. A runner still alive then is
      // killed, so the test fails instead of hanging.
      if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        ADD_FAILURE() << "run-tests.exe did not end within two minutes";
      }
      run.seconds = (GetTickCount() - started) / 1000.0;
      GetExitCodeProcess(process.get(), &run.exitCode);
    }
    run.output = ReadBytes(outputPath);
    return run;
  }

  // Passed as --out. The runner writes each test's log and junit.xml in this folder.
  std::wstring Results() const { return dir_.path() + L"results"; }
  std::wstring Log(const std::wstring& test) const { return Results() + L"\\" + test + L".log"; }
  // Ends with a backslash, so file names can be appended directly.
  const std::wstring& Probes() const { return probes_; }

 private:
  TempDir dir_;
  std::wstring probes_;
};

// Builds one tab-separated manifest record with these fields: "test", name, folder, time limit in
// seconds, labels, needs, environment, program and arguments. The arguments may themselves hold
// tabs, one per extra argument, as in "hang\tchild.pid".
std::string TestLine(const std::string& name, int seconds, const std::string& labels, const std::string& needs,
                     const std::string& environment, const std::string& arguments) {
  return "test\t" + name + "\tprobe folder\t" + std::to_string(seconds) + "\t" + labels + "\t" + needs + "\t" +
         environment + "\tRunnerProbe.exe\t" + arguments + "\n";
}

// Four runnable tests plus a comment line and a linux-only record. For example, --label quick with
// --exclude-label system keeps probe.pass and probe.skip. The linux-only record must never count
// as a test.
std::string FourProbes() {
  return "# four probes\n" + TestLine("probe.pass", 30, "quick", "", "", "pass") +
         TestLine("probe.skip", 30, "quick", "", "", "skip") + TestLine("probe.fail", 30, "slow", "", "", "fail") +
         TestLine("probe.system", 30, "quick", "system", "", "pass") +
         "linux-only\tprobe.x11\treads what the X server shows\n";
}

struct SelectionCase {
  const char* name;
  std::vector<std::wstring> arguments;
  DWORD exitCode;
  const char* lastLine;  // the summary, or nullptr when nothing runs
  const char* output;    // a text the output holds
  // Every test listed here must have a log, and each of the other three of the four probes must
  // have none.
  std::vector<const wchar_t*> ran;
  // The default is FourProbes(). The last two cases replace it with a single record that the
  // runner must reject.
  std::string manifest = FourProbes();
};

// Makes gtest print only the case name instead of the raw bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

// Worked example for the first case: pass and system pass, fail exits 3 and skip exits 77. That
// gives "2 passed, 1 failed" plus "1 skipped", and exit code 1 because one failed. Exit code 2
// marks cases where nothing runs.
std::vector<SelectionCase> Selections() {
  return {
      {"AllOnAThrowawayMachine",
       {L"--throwaway"},
       1,
       "2 passed, 1 failed",
       "1 skipped",
       {L"probe.pass", L"probe.skip", L"probe.fail", L"probe.system"}},
      {"SystemWideRefusedWithoutThrowaway", {}, 2, nullptr, "--throwaway", {}},
      {"SystemWideLeftOut",
       {L"--exclude-label", L"system"},
       1,
       "1 passed, 1 failed",
       "failed: probe.fail",
       {L"probe.pass", L"probe.skip", L"probe.fail"}},
      {"ByName", {L"probe.p*"}, 0, "1 passed, 0 failed", "[  OK  ] probe.pass", {L"probe.pass"}},
      {"ByLabel",
       {L"--label", L"quick", L"--exclude-label", L"system"},
       0,
       "1 passed, 0 failed",
       "1 skipped",
       {L"probe.pass", L"probe.skip"}},
      {"NoMatch", {L"nothing*"}, 2, nullptr, "matches none", {}},
      {"LinuxOnlyIsNoTest", {L"probe.x11"}, 2, nullptr, "matches none", {}},
      {"UnknownOption", {L"--bogus"}, 2, nullptr, "unknown option --bogus", {}},
      {"Help", {L"--help"}, 0, nullptr, "Usage: run-tests.exe", {}},
      {"List", {L"--list", L"--label", L"slow"}, 0, nullptr, "probe.fail\tneeds -\tlabels slow", {}},
      {"UnknownNeed",
       {},
       2,
       nullptr,
       "a need other than admin, system and display",
       {},
       TestLine("probe.pass", 30, "", "root", "", "pass")},
      {"NoTimeLimit", {}, 2, nullptr, "the time limit is not", {}, TestLine("probe.pass", 0, "", "", "", "pass")},
  };
}

class Selection : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, RunsWhatWasAskedForAndSaysHowItWent) {
  const SelectionCase& c = GetParam();
  const Bundle bundle(c.manifest);
  const Bundle::Run run = bundle.RunRunner(c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  if (c.lastLine != nullptr) {
    EXPECT_EQ(run.LastLine(), c.lastLine) << run.output;
  } else {
    // When nothing should run, the last line must not look like a summary.
    EXPECT_FALSE(std::regex_match(run.LastLine(), std::regex("[0-9]+ passed, [0-9]+ failed"))) << run.output;
  }
  EXPECT_NE(run.output.find(c.output), std::string::npos) << "no \"" << c.output << "\" in:\n" << run.output;
  for (const wchar_t* test : {L"probe.pass", L"probe.skip", L"probe.fail", L"probe.system"}) {
    const bool expected = std::find_if(c.ran.begin(), c.ran.end(),
                                       [&](const wchar_t* ran) { return std::wstring(ran) == test; }) != c.ran.end();
    EXPECT_EQ(Exists(bundle.Log(test)), expected) << Narrow(test) << "\n" << run.output;
  }
}

// The generator uses each case's name, so failures read as RunTests/Selection.NoMatch and so on.
INSTANTIATE_TEST_SUITE_P(RunTests, Selection, testing::ValuesIn(Selections()),
                         [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// ---- JUnit ----

struct XmlElement {
  std::wstring name;
  std::map<std::wstring, std::wstring> attributes;
  // Holds only text directly inside this element. Text inside child elements goes to the child.
  std::wstring text;
};

// The elements of an XML file in document order, or nothing when it is not
// well-formed. Read by the system's own XML reader.
std::optional<std::vector<XmlElement>> ReadXml(const std::wstring& path) {
  // The reader is loaded at run time from the system folder only and looked up by name, so no
  // import library is needed.
  const HMODULE xmllite = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (xmllite == nullptr) {
    ADD_FAILURE() << "cannot load xmllite.dll: error " << GetLastError();
    return std::nullopt;
  }
  using Create = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
  const auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(xmllite, "CreateXmlReader")));
  IStream* stream = nullptr;
  IXmlReader* reader = nullptr;
  std::optional<std::vector<XmlElement>> elements;
  // Each step runs only when the one before succeeded. DTD processing is prohibited, so a DOCTYPE
  // makes Read fail and the result becomes nullopt.
  if (create != nullptr && SUCCEEDED(SHCreateStreamOnFileW(path.c_str(), STGM_READ, &stream)) &&
      SUCCEEDED(create(IID_IXmlReader, reinterpret_cast<void**>(&reader), nullptr)) &&
      SUCCEEDED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) &&
      SUCCEEDED(reader->SetInput(stream))) {
    // Emplaced before reading, so a well-formed file with no elements gives an empty vector, which
    // differs from nullopt.
    elements.emplace();
    // A stack of indices, not pointers, because push_back may reallocate the vector. Its top is
    // the innermost open element, which receives any text.
    std::vector<std::size_t> open;
    XmlNodeType type{};
    HRESULT read = S_OK;
    while ((read = reader->Read(&type)) == S_OK) {
      const wchar_t* text = nullptr;
      if (type == XmlNodeType_Element) {
        XmlElement element;
        reader->GetLocalName(&text, nullptr);
        element.name = text;
        // A self-closing element has no EndElement node, so it must never be pushed onto open.
        // Otherwise a later end tag would pop the wrong element.
        const bool empty = reader->IsEmptyElement() != FALSE;
        for (HRESULT at = reader->MoveToFirstAttribute(); at == S_OK; at = reader->MoveToNextAttribute()) {
          const wchar_t* value = nullptr;
          reader->GetLocalName(&text, nullptr);
          reader->GetValue(&value, nullptr);
          element.attributes[text] = value;
        }
        elements->push_back(std::move(element));
        if (!empty) open.push_back(elements->size() - 1);
      } else if (type == XmlNodeType_EndElement && !open.empty()) {
        open.pop_back();
      } else if (type == XmlNodeType_Text && !open.empty()) {
        reader->GetValue(&text, nullptr);
        (*elements)[open.back()].text += text;
      }
    }
    // Read returns S_FALSE at the normal end of input. A failed HRESULT means the XML is not
    // well-formed, so the partial list is dropped.
    if (FAILED(read)) elements.reset();
  } else {
    ADD_FAILURE() << "cannot set up xmllite's reader on " << Narrow(path);
  }
  if (reader != nullptr) reader->Release();
  if (stream != nullptr) stream->Release();
  // Released only after both COM objects are released, since their code lives in this library.
  FreeLibrary(xmllite);
  return elements;
}

TEST(RunTestsJUnit, IsWellFormedCountsEveryOutcomeAndCarriesTheFailedOutput) {
  const Bundle bundle(FourProbes());
  const Bundle::Run run = bundle.RunRunner({L"--throwaway"});
  ASSERT_EQ(run.exitCode, 1u) << run.output;
  const std::optional<std::vector<XmlElement>> xml = ReadXml(bundle.Results() + L"\\junit.xml");
  ASSERT_TRUE(xml) << "junit.xml is not well-formed:\n" << ReadBytes(bundle.Results() + L"\\junit.xml");
  ASSERT_GE(xml->size(), 2u);
  // The first two elements are taken to be the outer and inner suite, and both must carry the same
  // totals: 4 tests, 1 failure and 1 skipped.
  for (const XmlElement& totals : {(*xml)[0], (*xml)[1]}) {
    EXPECT_EQ(totals.attributes.at(L"tests"), L"4");
    EXPECT_EQ(totals.attributes.at(L"failures"), L"1");
    EXPECT_EQ(totals.attributes.at(L"skipped"), L"1");
  }
  std::map<std::wstring, const XmlElement*> cases;
  const XmlElement* failure = nullptr;
  const XmlElement* skipped = nullptr;
  std::wstring failedCase, skippedCase, last;
  // A failure or skipped element is credited to the latest testcase before it in document order,
  // that is, the case it sits in.
  for (const XmlElement& element : *xml) {
    if (element.name == L"testcase") {
      // Keys join classname and name with a dot, so the case for probe.pass must split into a
      // classname and name that rejoin to "probe.pass".
      last = element.attributes.at(L"classname") + L"." + element.attributes.at(L"name");
      cases[last] = &element;
    }
    if (element.name == L"failure") {
      failure = &element;
      failedCase = last;
    }
    if (element.name == L"skipped") {
      skipped = &element;
      skippedCase = last;
    }
  }
  EXPECT_EQ(cases.size(), 4u);
  EXPECT_TRUE(cases.contains(L"probe.pass") && cases.contains(L"probe.system"));
  ASSERT_TRUE(failure && skipped);
  EXPECT_EQ(failedCase, L"probe.fail");
  EXPECT_EQ(skippedCase, L"probe.skip");
  // The probe's exit code 3 must be reported as the failure message.
  EXPECT_EQ(failure->attributes.at(L"message"), L"exit code 3");
  // The output comes back as the program wrote it, where XML can hold it.
  EXPECT_NE(failure->text.find(L"probe failed <tag> & \"quoted\" 'single' ?? bad bytes "), std::wstring::npos)
      << Narrow(failure->text);
  EXPECT_NE(ReadBytes(bundle.Log(L"probe.fail")).find("\xff\xfe"), std::string::npos)
      << "the log keeps the bytes as they were";
}

// ---- Time limit ----

bool ProcessEnded(DWORD pid) {
  // A process that can no longer be opened counts as ended. Otherwise this waits up to five
  // seconds for it.
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  return !process || WaitForSingleObject(process.get(), 5000) == WAIT_OBJECT_0;
}

TEST(RunTestsTimeLimit, EndsTheWholeProcessTreeAndFailsTheTest) {
  // probe.hang has a 3 s limit. Its child writes nothing, and both parent and child sleep forever,
  // so only the runner's time limit can end them. probe.pass then shows that the run goes on
  // afterwards.
  const Bundle bundle(TestLine("probe.hang", 3, "", "", "", "hang\tchild.pid") +
                      TestLine("probe.pass", 30, "", "", "", "pass"));
  const Bundle::Run run = bundle.RunRunner({});
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_EQ(run.LastLine(), "1 passed, 1 failed") << run.output;
  // The reported duration of probe.hang must start with "3.", so the limit is neither cut short
  // nor overrun by a second or more.
  EXPECT_NE(run.output.find("probe.hang (3."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("timed out after 3 s"), std::string::npos) << run.output;
  // Much shorter than the two-minute wait, so a runner that ends only at that wait still fails
  // here.
  EXPECT_LT(run.seconds, 60.0);
  // child.pid is a relative path to the probe, so it lands in the probe's working folder, the
  // probe folder.
  const std::string pid = ReadBytes(bundle.Probes() + L"child.pid");
  ASSERT_FALSE(pid.empty()) << "the probe wrote no process id of its child\n" << run.output;
  // stoul throws on a file that holds no number, which fails the test as well.
  EXPECT_TRUE(ProcessEnded(static_cast<DWORD>(std::stoul(pid)))) << "the probe's child " << pid << " still runs";
}

// ---- Arguments ----

TEST(RunTestsArguments, ReachTheProgramAsWrittenWithItsFolderAndEnvironment) {
  // Each argument one field: blanks, quotes, backslashes before quotes and
  // at the end, an empty one, what a shell would act on, and non-ASCII.
  const std::vector<std::wstring> arguments = {L"plain",
                                               L"two words",
                                               L"",
                                               L"say \"hi\"",
                                               L"trailing\\",
                                               L"C:\\Program Files\\x\\",
                                               L"back\\\\\"slash",
                                               L"\\\\server\\share",
                                               L"%PATH% & | < > ^ !x!",
                                               L"\x00FCn\x00EF\x20AC",
                                               L"\"",
                                               L"\\"};
  std::string fields = "args";
  // Each argument is its own tab-separated field in UTF-8. The runner has to build a Windows
  // command line that CommandLineToArgvW splits back into exactly these strings.
  for (const std::wstring& argument : arguments) fields += "\t" + Utf8(argument);
  // The value after the first '=' is kept whole, so the probe must see VELMOR_PROBE as
  // "from=manifest".
  const Bundle bundle(TestLine("probe.args", 30, "", "", "VELMOR_PROBE=from=manifest", fields));
  const Bundle::Run run = bundle.RunRunner({});
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  // GetCurrentDirectoryW reports the folder without a trailing backslash, so one is dropped here.
  const std::wstring folder = bundle.Probes().substr(0, bundle.Probes().size() - 1);
  std::vector<std::string> expected;
  expected.reserve(arguments.size() + 3);
  for (const std::wstring& argument : arguments) expected.emplace_back("[" + Utf8(argument) + "]");
  expected.emplace_back("[" + Utf8(folder) + "]");  // the working folder
  // Expected to equal the probe's own folder.
  expected.emplace_back("[" + Utf8(folder) + "]");  // VELMOR_BIN_DIR
  expected.emplace_back("[from=manifest]");
  // Compared through Lines, so the log's line ends do not matter, only each bracketed value.
  EXPECT_EQ(Lines(ReadBytes(bundle.Log(L"probe.args"))), expected);
}

}  // namespace
