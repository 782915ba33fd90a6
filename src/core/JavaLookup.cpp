#include "core/JavaLookup.h"

namespace velmor {

namespace {

constexpr char16_t kVersionKey[] = u"Software\\JavaSoft\\Java Runtime Environment";
constexpr char16_t kWow6432VersionKey[] = u"Software\\WOW6432node\\JavaSoft\\Java Runtime Environment";
constexpr char16_t kVersionValue[] = u"CurrentVersion";
constexpr char16_t kHomeValue[] = u"JavaHome";

// One reader per probe; the unique_ptr releases it, and with it the open key,
// also when a read throws.
void RunProbe(LauncherState& state, reg::RegistryReaderFactory& registry, std::uint32_t access,
              const Text& versionKey) {
  const auto reader = registry.Create(access);
  reader->SetRootKey(reg::kHkeyLocalMachine);
  if (reader->OpenKeyReadOnly(versionKey)) state.JavaVER = reader->ReadString(kVersionValue);
  reader->CloseKey();
  // The home key hangs below the plain key even when the version came from
  // the WOW6432node one; an empty version leaves a trailing backslash, which
  // is passed to the registry as it is.
  if (reader->OpenKeyReadOnly(Text(kVersionKey) + u"\\" + state.JavaVER))
    state.JavaHome = reader->ReadString(kHomeValue);
  reader->CloseKey();
}

}  // namespace

void RunJavaLookup(LauncherState& state, LookupView& view, const LookupEnvironment& env) {
  view.SetStartEnabled(false);
  state.JavaHome = kNotFoundMarker;

  if (!env.isWow64()) RunProbe(state, env.registry, reg::kKeyRead, kVersionKey);
  if (env.isWow64()) {
    RunProbe(state, env.registry, reg::kKeyRead, kWow6432VersionKey);
    if (state.JavaHome == kNotFoundMarker)
      RunProbe(state, env.registry, reg::kKeyRead | reg::kKeyWow64_64Key, kVersionKey);
  }

  if (state.JavaHome != kNotFoundMarker) {
    view.SetStartEnabled(true);
    view.SetJavaHomeCaption(state.JavaHome);
    state.HomeDir = ExtractFilePath(env.executablePath());
  } else {
    view.SetStartEnabled(false);
    view.SetJavaHomeCaption(kNotFoundText);
  }
}

}  // namespace velmor
