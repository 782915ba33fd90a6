/*
 * Starts a program and times it until its first visible top-level window appears, then, under
 * Wine, finds the Linux process behind it in /proc for on-CPU time and huge file-page use.
 * Program::Start fills the window, the start-up time and the /proc folder; FindControl,
 * HugeFilePagesBytes and Close work from those. The free functions query one process at a time:
 * memory counters, thread CPU time from a thread snapshot, handle counts with a fallback to the
 * system handle table, and a wait for a running child of a given parent.
 */
#include "Processes.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"

namespace bench {
namespace {

struct WindowSearch {
  DWORD processId;
  HWND found;
};

// Returning FALSE stops EnumWindows at the first visible window of the process; TRUE moves on.
BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// Null while the process has no visible window yet; Start polls this.
HWND FindVisibleWindow(DWORD processId) {
  WindowSearch search{processId, nullptr};
  EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ControlSearch {
  const std::wstring* text;
  HWND found;
};

// Only an exact match of the whole text counts, and GetWindowTextW reads at most 255 characters;
// EnumChildWindows also visits the children of children.
BOOL CALLBACK MatchControlText(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ControlSearch*>(parameter);
  wchar_t text[256]{};
  GetWindowTextW(window, text, 256);
  if (*search->text != text) return TRUE;
  search->found = window;
  return FALSE;
}

// A small file of /proc, read whole; empty when it cannot be read.
std::string ReadProcFile(const std::wstring& path) {
  velmor::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

template <class Visit>
void ForEachProcEntry(const std::wstring& directory, Visit visit) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // Only names starting with a digit are visited: process ids in /proc, thread ids in a task
    // folder.
    if (found.cFileName[0] >= L'0' && found.cFileName[0] <= L'9') visit(std::wstring(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Wine runs each Windows process as a Linux process whose command line
// starts with the Windows path of its program: its folder in /proc, seen
// through Wine's Z: drive, or empty when there is none (not under Wine).
std::wstring LinuxProcessDir(const std::wstring& exe) {
  // find_last_of gives npos for a bare name, and npos + 1 is 0, so the whole name is kept;
  // "C:\bench\Floor.exe" becomes "floor.exe".
  std::wstring name = exe.substr(exe.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  std::wstring found;
  ForEachProcEntry(L"Z:\\proc", [&](const std::wstring& pid) {
    // The first match wins; later entries are skipped.
    if (!found.empty()) return;
    const std::wstring dir = L"Z:\\proc\\" + pid;
    const std::string commandLine = ReadProcFile(dir + L"\\cmdline");
    // Arguments in cmdline are separated by NUL, so the text before the first one is the program's
    // path.
    std::string program = commandLine.substr(0, commandLine.find('\0'));
    program = program.substr(program.find_last_of("\\/") + 1);
    if (program.size() != name.size() ||
        !std::equal(program.begin(), program.end(), name.begin(),
                    [](char a, wchar_t b) { return static_cast<wchar_t>(std::tolower(static_cast<unsigned char>(a))) == b; }))
      return;
    const std::string stat = ReadProcFile(dir + L"\\stat");
    // The state letter follows the last ") " because the command name in parentheses may itself
    // hold ") "; a zombie ("Z") is skipped so an ended process of the same name is not chosen.
    const size_t state = stat.rfind(") ");
    if (state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0) return;
    found = dir;
  });
  return found;
}

// The on-CPU time of the process's threads from their schedstat files, in
// milliseconds.
std::optional<double> LinuxCpuMs(const std::wstring& processDir) {
  // Empty folder means not under Wine.
  if (processDir.empty()) return std::nullopt;
  double ns = 0;
  ForEachProcEntry(processDir + L"\\task", [&](const std::wstring& tid) {
    // strtod takes only the first field, nanoseconds on CPU; an unreadable file adds 0.
    ns += std::strtod(ReadProcFile(processDir + L"\\task\\" + tid + L"\\schedstat").c_str(), nullptr);
  });
  // Example: 2,500,000 ns over all threads gives 2.5 ms.
  return ns / 1e6;
}

double FileTimeMs(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // FILETIME counts 100 ns units, 10,000 to a millisecond.
  return static_cast<double>(value.QuadPart) / 10000.0;
}

}  // namespace

std::optional<Program> Program::Start(const std::wstring& exe, const std::wstring& dir) {
  // The path is quoted so spaces in it stay one argument; the string must be writable for
  // CreateProcessW.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const double begin = NowMs();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dir.c_str(), &startup, &info)) {
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  Program program;
  program.process_ = UniqueHandle(info.hProcess);
  program.id_ = info.dwProcessId;

  constexpr double kTimeoutMs = 20000;
  WaitForInputIdle(info.hProcess, static_cast<DWORD>(kTimeoutMs));
  // Polls each millisecond, giving up once 20 s have passed since before CreateProcessW or the
  // process has ended.
  while (!(program.window_ = FindVisibleWindow(info.dwProcessId))) {
    if (NowMs() - begin > kTimeoutMs || WaitForSingleObject(info.hProcess, 0) != WAIT_TIMEOUT) {
      return std::nullopt;
    }
    Sleep(1);
  }
  // The start-up time spans CreateProcessW through the first visible window.
  program.startupMs_ = NowMs() - begin;
  program.linuxDir_ = LinuxProcessDir(exe);
  // -1 when the Linux process was not found.
  program.startupCpuMs_ = LinuxCpuMs(program.linuxDir_).value_or(-1);
  return program;
}

std::optional<double> Program::HugeFilePagesBytes() const {
  if (linuxDir_.empty()) return std::nullopt;
  const std::string rollup = ReadProcFile(linuxDir_ + L"\\smaps_rollup");
  // The leading newline makes the match start a line; the value is in kB, so "FilePmdMapped: 2048
  // kB" gives 2,097,152 bytes.
  constexpr std::string_view kField = "\nFilePmdMapped:";
  const size_t field = rollup.find(kField);
  if (field == std::string::npos) return std::nullopt;
  return std::strtod(rollup.c_str() + field + kField.size(), nullptr) * 1024;
}

Program::~Program() {
  if (process_) Close();
}

HWND Program::FindControl(const std::wstring& text) const {
  ControlSearch search{&text, nullptr};
  EnumChildWindows(window_, MatchControlText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Posts WM_CLOSE, waits, and if the process has not ended terminates it with code 1 and waits up
// to 5 s more; the result tells whether it ended by itself, and true when nothing was held.
bool Program::Close(DWORD timeoutMs) {
  if (!process_) return true;
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
  process_.reset();
  return ended;
}

std::optional<MemoryUse> QueryMemory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return std::nullopt;
  // Both figures are in bytes: the commit charge first, then the working set.
  return MemoryUse{static_cast<double>(counters.PagefileUsage),
                   static_cast<double>(counters.WorkingSetSize)};
}

std::optional<double> CpuMs(DWORD processId) {
  velmor::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return std::nullopt;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  double total = 0;
  int threads = 0;
  // The snapshot holds every thread of the system, so threads are filtered by owner; threads that
  // cannot be opened or queried are skipped, and nullopt comes back when none could be read.
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    UniqueHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
    FILETIME created, exited, kernel, user;
    if (!thread || !GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) continue;
    total += FileTimeMs(kernel) + FileTimeMs(user);
    ++threads;
  }
  if (threads == 0) return std::nullopt;
  return total;
}

std::optional<HandleTally> HandleCount(HANDLE process, DWORD processId) {
  DWORD count = 0;
  // A zero count is treated as failure, so the system handle table is tried next.
  if (GetProcessHandleCount(process, &count) && count > 0) return HandleTally{count, "GetProcessHandleCount"};

  using QuerySystem = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QuerySystem>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return std::nullopt;
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  struct Entry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR attributes;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  // offsetof gives where the entries begin after the count and any padding the platform puts after
  // it.
  struct Table {
    ULONG count;
    Entry first;
  };
  std::vector<unsigned char> buffer(64 * 1024);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
         kInfoLengthMismatch) {
    // Doubles the buffer, or grows it to the reported need plus 4096 bytes if that is larger,
    // until the call stops reporting a length mismatch.
    buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
  }
  if (status != 0 || buffer.size() < sizeof(ULONG)) return std::nullopt;
  ULONG entries = 0;
  std::memcpy(&entries, buffer.data(), sizeof entries);
  const size_t offset = offsetof(Table, first);
  // The count is clamped to the entries that fit in the buffer.
  entries = static_cast<ULONG>(std::min<size_t>(entries, (buffer.size() - offset) / sizeof(Entry)));
  count = 0;
  for (ULONG i = 0; i < entries; ++i) {
    Entry entry;
    std::memcpy(&entry, buffer.data() + offset + i * sizeof(Entry), sizeof entry);
    // The table holds 16-bit process ids, so only the low 16 bits of the id are compared.
    if (entry.processId == static_cast<USHORT>(processId)) ++count;
  }
  return HandleTally{count, "system handle table"};
}

void ParkPointer() {
  // Wine moves the X pointer only when the position differs from the one it
  // last knew, and before any pointer event it knows 0,0: so not the corner.
  SetCursorPos(2, 2);
}

// Scans a fresh process snapshot every 5 ms for a running process whose parent is parentId,
// returning the first found; do-while scans at least once even for a zero timeout, and an empty
// handle means none appeared in time.
UniqueHandle WaitForChild(DWORD parentId, DWORD timeoutMs) {
  const double begin = NowMs();
  do {
    velmor::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A failed snapshot makes the loop condition false, so that round only sleeps.
    for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
      if (entry.th32ParentProcessID != parentId) continue;
      UniqueHandle child(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID));
      if (child && WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) return child;
    }
    Sleep(5);
  } while (NowMs() - begin < timeoutMs);
  return UniqueHandle();
}

}  // namespace bench
