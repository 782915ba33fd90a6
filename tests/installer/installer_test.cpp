// The installer as an administrator and a user meet it: msiexec installs,
// upgrades, refuses and removes the packages that tests/installer/packages.sh
// built, and the launcher that it installed runs from the Start-menu
// shortcut's target. The packages, the jars they hold and the launcher they
// were built from lie beside this program (VELMOR_BIN_DIR); the upgrade codes
// of Velmor and of a second product, named outside ASCII, come in
// VELMOR_UPGRADE_CODE and VELMOR_OTHER_UPGRADE_CODE.
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/Scenario.h"
#include "platform/UniqueHandle.h"
#include "support/Environment.h"
#include "support/RegistryFixture.h"
#include "support/StandIn.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace {

using velmor::test::BinDir;
using velmor::test::Narrow;
using velmor::test::RegView;

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr DWORD kMsiexecTimeoutMs = 180000;
constexpr DWORD kRefused = 1603;  // ERROR_INSTALL_FAILURE: a launch condition said no

struct Product {
  const wchar_t* name;
  const wchar_t* publisher;
  const wchar_t* upgradeCodeVariable;
  const wchar_t* helpLink;  // Add/Remove Programs' links; null: none
  const wchar_t* aboutLink;
};
const Product kVelmor{L"Velmor", L"Velmor", L"VELMOR_UPGRADE_CODE", nullptr, nullptr};
const Product kOtherProduct{L"Velm\u00f6r Soci\u00e9t\u00e9", L"Velm\u00f6r Soci\u00e9t\u00e9",
                            L"VELMOR_OTHER_UPGRADE_CODE", L"https://example.com/help", L"https://example.com/"};

struct Package {
  const Product& product;
  const wchar_t* msi;
  const wchar_t* jar;  // the jar it holds
  const wchar_t* version;
};
const Package kOld{kVelmor, L"Velmor-1.0.0.0.msi", L"Velmor-1.0.0.0.jar", L"1.0.0.0"};
const Package kNew{kVelmor, L"Velmor-1.0.0.1.msi", L"Velmor-1.0.0.1.jar", L"1.0.0.1"};
const Package kSigned{kVelmor, L"Velmor-1.0.0.0-signed.msi", L"Velmor-1.0.0.0.jar", L"1.0.0.0"};
// The same version again, with another jar.
const Package kRebuilt{kVelmor, L"Velmor-1.0.0.0-rebuilt.msi", L"Velmor-1.0.0.0-rebuilt.jar", L"1.0.0.0"};
const Package kOther{kOtherProduct, L"Other-1.0.0.0.msi", L"Other-1.0.0.0.jar", L"1.0.0.0"};

std::optional<std::string> ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs msiexec with the arguments, silent, and returns its exit code.
DWORD Msiexec(const std::wstring& arguments) {
  std::wstring command = L"msiexec.exe " + arguments + L" /qn";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "cannot start " << Narrow(command) << ": error " << GetLastError();
    return ~DWORD{0};
  }
  const velmor::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  if (WaitForSingleObject(process.get(), kMsiexecTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    ADD_FAILURE() << Narrow(command) << " did not end";
    return ~DWORD{0};
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  return code;
}

// Installs the package, with msiexec's properties, and a log if one is named.
DWORD Install(const Package& package, const std::wstring& properties = {}, const std::wstring& log = {}) {
  return Msiexec(L"/i \"" + BinDir() + package.msi + L"\"" + (properties.empty() ? L"" : L" " + properties) +
                 (log.empty() ? L"" : L" /l*v \"" + log + L"\""));
}

std::wstring UpgradeCode(const Product& product) {
  std::wstring code = velmor::test::EnvironmentVariable(product.upgradeCodeVariable);
  if (code.empty()) throw std::runtime_error(Narrow(product.upgradeCodeVariable) + " is not set");
  return code;
}

// The product codes installed under the product's upgrade code.
std::vector<std::wstring> InstalledProducts(const Product& product) {
  std::vector<std::wstring> products;
  wchar_t code[39];
  for (DWORD i = 0; MsiEnumRelatedProductsW(UpgradeCode(product).c_str(), 0, i, code) == ERROR_SUCCESS; ++i) {
    products.emplace_back(code);
  }
  return products;
}

std::wstring ProductInfo(const std::wstring& product, const wchar_t* property) {
  wchar_t value[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (MsiGetProductInfoW(product.c_str(), property, value, &size) != ERROR_SUCCESS) return {};
  return value;
}

// Where a 32-bit per-machine install goes unless told otherwise: the 32-bit
// Program Files.
std::wstring DefaultInstallDir(const Product& product) {
  return std::wstring(velmor::test::Is64BitPrefix() ? L"C:\\Program Files (x86)\\" : L"C:\\Program Files\\") +
         product.name + L"\\";
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring KnownFolder(int csidl) {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

// Windows puts a per-machine shortcut into the common Start menu, Wine into
// the user's: either will do, but not both and not none.
std::vector<std::wstring> Shortcuts(const Product& product) {
  std::vector<std::wstring> found;
  for (const int folder : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    const std::wstring path = KnownFolder(folder) + L"\\" + product.name + L".lnk";
    if (KnownFolder(folder).empty()) ADD_FAILURE() << "no Start-menu folder " << folder;
    if (Exists(path)) found.push_back(path);
  }
  return found;
}

struct ComInit {
  ComInit() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComInit() { CoUninitialize(); }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
};

template <class T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ~ComPtr() {
    if (p) p->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
};

struct ShortcutInfo {
  std::wstring target, workingDir, arguments, iconPath;
  int iconIndex = 0;
  DWORD flags = 0;  // SLDF_*
};

std::optional<ShortcutInfo> ReadShortcut(const std::wstring& path) {
  ComInit com;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link.p)))) {
    return std::nullopt;
  }
  ComPtr<IPersistFile> file;
  ComPtr<IShellLinkDataList> data;
  if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
      FAILED(file.p->Load(path.c_str(), STGM_READ)) ||
      FAILED(link.p->QueryInterface(IID_IShellLinkDataList, reinterpret_cast<void**>(&data.p)))) {
    return std::nullopt;
  }
  ShortcutInfo info;
  wchar_t text[MAX_PATH * 2];
  if (link.p->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH) == S_OK) info.target = text;
  if (SUCCEEDED(link.p->GetWorkingDirectory(text, MAX_PATH * 2))) info.workingDir = text;
  if (SUCCEEDED(link.p->GetArguments(text, MAX_PATH * 2))) info.arguments = text;
  if (SUCCEEDED(link.p->GetIconLocation(text, MAX_PATH * 2, &info.iconIndex))) info.iconPath = text;
  if (FAILED(data.p->GetFlags(&info.flags))) return std::nullopt;
  return info;
}

std::optional<std::wstring> RegistryString(RegView view, const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ | static_cast<DWORD>(view), nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

std::optional<DWORD> RegistryDword(RegView view, const std::wstring& key, const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_DWORD | static_cast<DWORD>(view), nullptr,
                   &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool KeyExists(RegView view, const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | static_cast<REGSAM>(view), &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

// The uninstall entries (32-bit view) whose DisplayName is the product's.
std::vector<std::wstring> UninstallEntries(const Product& product) {
  std::vector<std::wstring> entries;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open the uninstall key";
    return entries;
  }
  const velmor::UniqueHandle<velmor::RegistryKeyTraits> owned(key);
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring entry = std::wstring(kUninstallKey) + L"\\" + name;
    if (RegistryString(RegView::Bits32, entry, L"DisplayName") == product.name) entries.push_back(entry);
  }
  return entries;
}

// The key under which the installer keeps the installed version and folder.
std::wstring InstallerKey(const Product& product) { return std::wstring(L"Software\\") + product.publisher; }

class Installer : public testing::Test {
 protected:
  // Nothing of an earlier, failed run stays in the prefix, before or after.
  void SetUp() override {
    RemoveAll();
    ASSERT_TRUE(InstalledProducts(kVelmor).empty() && InstalledProducts(kOtherProduct).empty())
        << "cannot remove an earlier install";
  }
  void TearDown() override { RemoveAll(); }

  static void RemoveAll() {
    for (const Product* product : {&kVelmor, &kOtherProduct}) {
      for (const auto& code : InstalledProducts(*product)) Msiexec(L"/x " + code);
    }
  }

  // The one product installed under the package's upgrade code, of its
  // version, holding its files in dir (default: under Program Files).
  static std::wstring ExpectInstalled(const Package& package, std::wstring dir = {}) {
    const Product& expected = package.product;
    if (dir.empty()) dir = DefaultInstallDir(expected);
    const auto products = InstalledProducts(expected);
    EXPECT_EQ(products.size(), 1u) << "installed products under the upgrade code of " << Narrow(expected.name);
    if (products.size() != 1) return {};
    const std::wstring& product = products[0];
    EXPECT_EQ(ProductInfo(product, INSTALLPROPERTY_VERSIONSTRING), package.version);
    EXPECT_EQ(ProductInfo(product, INSTALLPROPERTY_INSTALLEDPRODUCTNAME), expected.name);

    const auto launcher = ReadBytes(dir + L"VelmorLauncher.exe");
    EXPECT_TRUE(launcher && launcher == ReadBytes(BinDir() + L"VelmorLauncher.exe"))
        << "the installed launcher in " << Narrow(dir) << " is not the built one";
    const auto jar = ReadBytes(dir + L"Velmor.jar");
    EXPECT_TRUE(jar && jar == ReadBytes(BinDir() + package.jar))
        << "the jar in " << Narrow(dir) << " is not " << Narrow(package.jar);

    const auto entries = UninstallEntries(expected);
    EXPECT_EQ(entries.size(), 1u) << "Add/Remove Programs entries named " << Narrow(expected.name);
    if (entries.size() == 1) {
      const std::wstring& entry = entries[0];
      EXPECT_EQ(entry, std::wstring(kUninstallKey) + L"\\" + product);
      EXPECT_EQ(RegistryString(RegView::Bits32, entry, L"DisplayVersion"), package.version);
      EXPECT_EQ(RegistryString(RegView::Bits32, entry, L"Publisher"), std::wstring(expected.publisher));
      EXPECT_EQ(RegistryDword(RegView::Bits32, entry, L"NoModify"), DWORD{1});
      EXPECT_EQ(RegistryDword(RegView::Bits32, entry, L"NoRepair"), DWORD{1});
      const auto location = RegistryString(RegView::Bits32, entry, L"InstallLocation");
      EXPECT_TRUE(location && SamePath(*location, dir)) << "InstallLocation " << Narrow(location.value_or(L"(none)"));
      // Windows Installer writes the links empty when the package has none.
      for (const auto& [value, given] : {std::pair{L"HelpLink", expected.helpLink},
                                         std::pair{L"URLInfoAbout", expected.aboutLink}}) {
        EXPECT_EQ(RegistryString(RegView::Bits32, entry, value).value_or(L""), given ? given : L"")
            << Narrow(value);
      }
      if (velmor::test::Is64BitPrefix()) {
        EXPECT_FALSE(KeyExists(RegView::Bits64, entry)) << "a 32-bit product's entry belongs in the 32-bit view";
      }
    }
    // The icon Add/Remove Programs shows: an icon file, not a program.
    const std::wstring icon = ProductInfo(product, INSTALLPROPERTY_PRODUCTICON);
    EXPECT_EQ(ReadBytes(icon).value_or("").substr(0, 4), std::string("\0\0\1\0", 4))
        << "the product's icon " << Narrow(icon) << " is not an icon file";
    return product;
  }

  // Uninstalls the product and checks that nothing of it is left.
  static void UninstallAndExpectNothingLeft(const Package& package, const std::wstring& product,
                                            std::wstring dir = {}) {
    const Product& removed = package.product;
    if (dir.empty()) dir = DefaultInstallDir(removed);
    const std::wstring cached = ProductInfo(product, INSTALLPROPERTY_LOCALPACKAGE);
    EXPECT_TRUE(!cached.empty() && Exists(cached)) << "no cached package " << Narrow(cached);
    EXPECT_EQ(Msiexec(L"/x " + product), DWORD{0});
    EXPECT_TRUE(InstalledProducts(removed).empty());
    EXPECT_FALSE(Exists(dir)) << "the install folder " << Narrow(dir) << " is left";
    EXPECT_TRUE(Shortcuts(removed).empty()) << "the shortcut is left";
    EXPECT_TRUE(UninstallEntries(removed).empty()) << "the Add/Remove Programs entry is left";
    EXPECT_FALSE(KeyExists(RegView::Bits32, InstallerKey(removed))) << "the installer's registry key is left";
    EXPECT_FALSE(cached.empty() || Exists(cached)) << "the cached package is left: " << Narrow(cached);
  }
};

TEST_F(Installer, InstallsAShortcutThatStartsTheInstalledLauncherAndUninstallsCleanly) {
  ASSERT_EQ(Install(kOld), DWORD{0});
  const std::wstring product = ExpectInstalled(kOld);
  ASSERT_FALSE(product.empty());

  const auto shortcuts = Shortcuts(kVelmor);
  ASSERT_EQ(shortcuts.size(), 1u) << "Start-menu shortcuts named Velmor";
  const auto shortcut = ReadShortcut(shortcuts[0]);
  ASSERT_TRUE(shortcut) << "cannot read " << Narrow(shortcuts[0]);
  const std::wstring dir = DefaultInstallDir(kVelmor);
  EXPECT_EQ(lstrcmpiW(shortcut->target.c_str(), (dir + L"VelmorLauncher.exe").c_str()), 0)
      << "target " << Narrow(shortcut->target);
  // Windows Installer writes the folder as it names it, with a backslash.
  EXPECT_TRUE(lstrcmpiW(shortcut->workingDir.c_str(), dir.c_str()) == 0 ||
              lstrcmpiW(shortcut->workingDir.c_str(), dir.substr(0, dir.size() - 1).c_str()) == 0)
      << "working folder " << Narrow(shortcut->workingDir);
  EXPECT_EQ(shortcut->arguments, L"");
  EXPECT_EQ(shortcut->flags & SLDF_HAS_DARWINID, 0u) << "an advertised shortcut, not one to the launcher";
  // No icon of its own: the shortcut shows its target's, the launcher's.
  EXPECT_TRUE(shortcut->iconPath.empty() || lstrcmpiW(shortcut->iconPath.c_str(), shortcut->target.c_str()) == 0)
      << "icon " << Narrow(shortcut->iconPath);

  {
    e2e::Scenario run;
    run.RegisterSandboxJava();
    // Started as the shortcut starts it: its target, in its working folder.
    SetCurrentDirectoryW(shortcut->workingDir.c_str());
    run.launcher.emplace(shortcut->target);
    SetCurrentDirectoryW(run.sandbox.Dir().c_str());
    const HWND window = run.launcher->WaitForMainWindow();
    ASSERT_TRUE(window) << "the installed launcher shows no window";
    const e2e::MainWindow main = e2e::MainWindow::Of(window);
    ASSERT_TRUE(main.Complete());
    EXPECT_EQ(e2e::WindowText(main.javaHome), run.sandbox.JavaHome());
    ASSERT_TRUE(IsWindowEnabled(main.start));
    main.ClickStart();
    const auto records = run.sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u) << "the runtime was not started";
    EXPECT_EQ(records[0].commandLine,
              L"\"" + run.sandbox.JavaHome() + L"\\bin/javaw.exe\" -jar \"" + dir + L"Velmor.jar\"");
    EXPECT_EQ(lstrcmpiW(records[0].currentDirectory.c_str(), dir.substr(0, dir.size() - 1).c_str()), 0)
        << "working folder " << Narrow(records[0].currentDirectory);
    EXPECT_TRUE(e2e::WaitForProcessEnd(records[0].pid, 10000));
    PostMessageW(main.window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.launcher->WaitForExit(10000)) << "the launcher did not end";
  }

  UninstallAndExpectNothingLeft(kOld, product);
}

TEST_F(Installer, FourthFieldUpgradeReplacesAndDowngradeIsRefused) {
  ASSERT_EQ(Install(kOld), DWORD{0});
  ExpectInstalled(kOld);
  ASSERT_EQ(Install(kNew), DWORD{0});
  const std::wstring product = ExpectInstalled(kNew);
  ASSERT_FALSE(product.empty());
  EXPECT_EQ(Shortcuts(kVelmor).size(), 1u);

  velmor::test::TempDir temp;
  const std::wstring log = temp.path() + L"downgrade.log";
  EXPECT_EQ(Install(kOld, {}, log), kRefused);
  EXPECT_EQ(ExpectInstalled(kNew), product) << "the refused downgrade changed the installed product";
  EXPECT_EQ(Shortcuts(kVelmor).size(), 1u);
  // Refused by a launch condition: it is the last action that started. (Wine
  // does not log the condition's message; packages.sh checks the package
  // holds it.) Windows may log in UTF-16: the nulls go.
  std::string written = ReadBytes(log).value_or("");
  std::erase(written, '\0');
  const auto lastStart = written.rfind("Action start");
  ASSERT_NE(lastStart, std::string::npos) << "no actions in the log:\n" << written;
  const std::string lastAction = written.substr(lastStart, written.find('\n', lastStart) - lastStart);
  EXPECT_NE(lastAction.find("LaunchConditions"), std::string::npos) << "the last action was " << lastAction;

  UninstallAndExpectNothingLeft(kNew, product);
}

TEST_F(Installer, SignedPackageInstalls) {
  ASSERT_EQ(Install(kSigned), DWORD{0});
  const std::wstring product = ExpectInstalled(kSigned);
  ASSERT_FALSE(product.empty());
  UninstallAndExpectNothingLeft(kSigned, product);
}

// Windows refuses a changed package under an installed product code (1638);
// Wine installs it and keeps the old files. Each build of other content is
// another product, which replaces the installed one.
TEST_F(Installer, SameVersionRebuiltWithAnotherJarReplacesTheInstalledOne) {
  ASSERT_EQ(Install(kOld), DWORD{0});
  const std::wstring first = ExpectInstalled(kOld);
  ASSERT_EQ(Install(kRebuilt), DWORD{0});
  const std::wstring rebuilt = ExpectInstalled(kRebuilt);
  ASSERT_FALSE(rebuilt.empty());
  EXPECT_NE(rebuilt, first) << "the rebuild kept the product code of the first build";
  EXPECT_EQ(Shortcuts(kVelmor).size(), 1u);
  UninstallAndExpectNothingLeft(kRebuilt, rebuilt);
}

// Two products from the one template share nothing: removing one leaves the
// other whole and nothing of itself.
TEST_F(Installer, SecondProductInstallsBesideAndOutlivesTheFirst) {
  ASSERT_EQ(Install(kOld), DWORD{0});
  ASSERT_EQ(Install(kOther), DWORD{0});
  const std::wstring velmor = ExpectInstalled(kOld);
  const std::wstring other = ExpectInstalled(kOther);
  ASSERT_FALSE(velmor.empty() || other.empty());
  EXPECT_EQ(Shortcuts(kVelmor).size(), 1u);
  EXPECT_EQ(Shortcuts(kOtherProduct).size(), 1u);

  UninstallAndExpectNothingLeft(kOld, velmor);
  EXPECT_EQ(ExpectInstalled(kOther), other) << "removing Velmor changed the other product";
  EXPECT_EQ(Shortcuts(kOtherProduct).size(), 1u) << "removing Velmor took the other product's shortcut";
  EXPECT_TRUE(KeyExists(RegView::Bits32, InstallerKey(kOtherProduct)));
  UninstallAndExpectNothingLeft(kOther, other);
}

// A folder of the administrator's choosing is kept by the next version and
// removed with the product.
TEST_F(Installer, InstallDirIsKeptAcrossAnUpgradeAndRemovedAtUninstall) {
  velmor::test::TempDir temp;
  const std::wstring dir = temp.path() + L"Chosen folder\\";
  ASSERT_EQ(Install(kOld, L"INSTALLDIR=\"" + dir.substr(0, dir.size() - 1) + L"\""), DWORD{0});
  ExpectInstalled(kOld, dir);
  EXPECT_FALSE(Exists(DefaultInstallDir(kVelmor)));

  ASSERT_EQ(Install(kNew), DWORD{0});
  const std::wstring product = ExpectInstalled(kNew, dir);
  ASSERT_FALSE(product.empty());
  EXPECT_FALSE(Exists(DefaultInstallDir(kVelmor))) << "the upgrade went to the default folder";
  const auto shortcuts = Shortcuts(kVelmor);
  ASSERT_EQ(shortcuts.size(), 1u);
  const auto shortcut = ReadShortcut(shortcuts[0]);
  ASSERT_TRUE(shortcut);
  EXPECT_TRUE(SamePath(shortcut->target, dir + L"VelmorLauncher.exe")) << "target " << Narrow(shortcut->target);

  UninstallAndExpectNothingLeft(kNew, product, dir);
  EXPECT_FALSE(Exists(DefaultInstallDir(kVelmor)));
}

// An INSTALLDIR given to the next version wins over the remembered one: the
// product moves, and nothing stays in the old folder.
TEST_F(Installer, InstallDirGivenToAnUpgradeMovesTheProduct) {
  velmor::test::TempDir temp;
  const std::wstring first = temp.path() + L"First\\", second = temp.path() + L"Second\\";
  ASSERT_EQ(Install(kOld, L"INSTALLDIR=\"" + first.substr(0, first.size() - 1) + L"\""), DWORD{0});
  ExpectInstalled(kOld, first);
  ASSERT_EQ(Install(kNew, L"INSTALLDIR=\"" + second.substr(0, second.size() - 1) + L"\""), DWORD{0});
  const std::wstring product = ExpectInstalled(kNew, second);
  ASSERT_FALSE(product.empty());
  EXPECT_FALSE(Exists(first)) << "the first folder is left";
  UninstallAndExpectNothingLeft(kNew, product, second);
}

}  // namespace
