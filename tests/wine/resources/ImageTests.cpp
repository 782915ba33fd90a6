// The launcher's file as a program: a 32-bit GUI image that needs nothing but
// Windows' own DLLs, so it runs when copied alone onto any machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include "LauncherImage.h"

namespace velmor::test {
namespace {

// Bounds-checked views into the file; a malformed image fails the test
// instead of reading past the buffer.
class PeFile {
 public:
  // Reads the DOS header at offset 0, follows e_lfanew to the NT headers and keeps them. A 64-bit
  // image is still read as IMAGE_NT_HEADERS32; its Magic field sits at the same place, so the
  // test's Magic check fails for it.
  explicit PeFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    const auto dos = Get<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) throw std::runtime_error("no MZ header");
    // e_lfanew is signed; a negative value turns into a huge offset, which Get rejects.
    ntOffset_ = static_cast<std::size_t>(dos.e_lfanew);
    nt_ = Get<IMAGE_NT_HEADERS32>(ntOffset_);
    if (nt_.Signature != IMAGE_NT_SIGNATURE) throw std::runtime_error("no PE signature");
  }

  const IMAGE_NT_HEADERS32& Headers() const { return nt_; }

  struct Import {
    std::string dll;
    std::vector<std::string> functions;  // by name; "#n" for ordinals
  };

  // Walks the import directory: descriptors follow one another up to one whose Name is zero, and
  // each descriptor's thunk array runs up to a zero entry. An image with no import directory
  // yields an empty list.
  std::vector<Import> Imports() const {
    std::vector<Import> imports;
    const auto& directory = nt_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return imports;
    for (std::size_t at = FileOffset(directory.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto descriptor = Get<IMAGE_IMPORT_DESCRIPTOR>(at);
      if (descriptor.Name == 0) break;
      Import import{CString(FileOffset(descriptor.Name)), {}};
      // When OriginalFirstThunk is zero, FirstThunk is read for the names instead.
      const DWORD thunks = descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
      for (std::size_t t = FileOffset(thunks);; t += sizeof(DWORD)) {
        const auto thunk = Get<DWORD>(t);
        if (thunk == 0) break;
        // The high bit marks an import by ordinal, and the low 16 bits are the ordinal; 0x80000011
        // becomes "#17".
        if (thunk & IMAGE_ORDINAL_FLAG32)
          import.functions.push_back(std::to_string(thunk & 0xFFFF).insert(0, 1, '#'));
        else
          import.functions.push_back(CString(FileOffset(thunk) + 2));  // past the hint
      }
      imports.push_back(std::move(import));
    }
    return imports;
  }

 private:
  template <typename T>
  T Get(std::size_t offset) const {
    // The offset is compared before subtracting so that size minus offset cannot wrap. With 100
    // bytes, offset 98 and a four-byte T, 2 is less than 4, so it throws.
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) throw std::runtime_error("read past the file");
    T value;
    // memcpy reads unaligned fields without casting into the buffer.
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

  // A name that runs to the end of the file throws rather than coming back cut short.
  std::string CString(std::size_t offset) const {
    if (offset >= bytes_.size()) throw std::runtime_error("read past the file");
    const auto* begin = bytes_.data() + offset;
    const auto* end = std::find(begin, bytes_.data() + bytes_.size(), 0);
    if (end == bytes_.data() + bytes_.size()) throw std::runtime_error("unterminated name");
    return std::string(begin, end);
  }

  // Maps an address to a file offset through the section table, which begins right after the
  // optional header whose size the file header gives. For a section at 0x1000 with raw data at
  // 0x400, address 0x1234 maps to 0x634.
  std::size_t FileOffset(DWORD rva) const {
    const std::size_t sections = ntOffset_ + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                 nt_.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt_.FileHeader.NumberOfSections; ++i) {
      const auto s = Get<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER));
      // The larger of the virtual and raw sizes bounds the section, so an address within either
      // extent maps; an offset past the file is left for Get to reject.
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return s.PointerToRawData + (rva - s.VirtualAddress);
    }
    throw std::runtime_error("address outside every section");
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t ntOffset_ = 0;
  IMAGE_NT_HEADERS32 nt_{};
};

// Each char passes through unsigned char, because std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(LauncherImage, IsA32BitGuiProgramThatImportsOnlySystemDlls) {
  // ReadWholeFile returns empty on any failure, which the assertion turns into a message naming
  // where the launcher comes from.
  auto bytes = ReadWholeFile(LauncherPath());
  ASSERT_FALSE(bytes.empty()) << "cannot read the built launcher; it is built from src/app";
  const PeFile pe(std::move(bytes));
  // An i386 machine with PE32 magic makes a 32-bit image, the GUI subsystem means it starts
  // without a console, and the DLL flag must be clear.
  EXPECT_EQ(pe.Headers().FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(pe.Headers().OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(pe.Headers().OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_FALSE(pe.Headers().FileHeader.Characteristics & IMAGE_FILE_DLL);

  // Windows' own libraries; a MinGW runtime DLL (libgcc, libstdc++,
  // libwinpthread) would make the program fail to start on its own.
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",  "advapi32.dll", "comctl32.dll",
                                        "msvcrt.dll",   "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll",
                                        "version.dll",  "ntdll.dll"};
  const auto imports = pe.Imports();
  // An image importing nothing would pass the loop below without checking anything.
  ASSERT_FALSE(imports.empty());
  for (const auto& import : imports) {
    // Names are lowered before lookup, so kernel32.dll matches any case used in the file.
    EXPECT_TRUE(system.count(Lower(import.dll))) << "imports " << import.dll;
    // Looked up at run time instead, so that the program starts where the
    // function does not exist.
    EXPECT_EQ(std::count(import.functions.begin(), import.functions.end(), "IsWow64Process"), 0)
        << "IsWow64Process imported from " << import.dll;
  }
}

TEST(LauncherImage, LoadsAtARandomAddressWithoutExecutableDataAndIsTerminalServerAware) {
  auto bytes = ReadWholeFile(LauncherPath());
  ASSERT_FALSE(bytes.empty()) << "cannot read the built launcher; it is built from src/app";
  const PeFile pe(std::move(bytes));
  const auto& optional = pe.Headers().OptionalHeader;
  const struct {
    WORD flag;
    const char* name;
  } flags[] = {
      {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "DYNAMIC_BASE"},
      {IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX_COMPAT"},
      {IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, "TERMINAL_SERVER_AWARE"},
  };
  // Each flag is checked on its own, so the failure names the one that is missing.
  for (const auto& f : flags) EXPECT_TRUE(optional.DllCharacteristics & f.flag) << f.name << " is not set";
  // Without its relocations the loader could not move the image after all.
  EXPECT_FALSE(pe.Headers().FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  // The base relocation directory must also hold data, not merely go unstripped.
  EXPECT_NE(optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}

}  // namespace
}  // namespace velmor::test
