/*
 * A two-argument RunAndWait that waits through the Win32 launch platform, handling the
 * application's pending messages between waits.
 */
#include "core/Launch.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Launch.h"

namespace velmor {

void RunAndWait(const Text& commandLine, const Text& workingDirectory) {
  Win32LaunchPlatform platform([] { Application->ProcessMessages(); });
  RunAndWait(commandLine, workingDirectory, platform);
}

}  // namespace velmor
