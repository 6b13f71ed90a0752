#include "navigator/main_loop.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "library/dos/dos_services.h"
#include "library/screen/text_windows.h"
#include "library/support/heap.h"
#include "library/support/string_list.h"
#include "navigator/builtins.h"
#include "navigator/cd_file.h"
#include "navigator/command_screen.h"
#include "navigator/config_block.h"
#include "navigator/executor.h"
#include "navigator/launches.h"
#include "navigator/navigation_screen.h"
#include "navigator/navigator_state.h"
#include "platform/console/console.h"
#include "platform/dos/environment.h"
#include "platform/dos/session.h"

namespace {

using Screen = void (*)();

// Indexed by ScreenMode, in its order.
constexpr Screen kScreens[] = {runNavigationScreen, runCommandScreen, runAutomenu};

// A mode outside the table means the state was overwritten: going on would
// run some other screen on a record nobody can trust any more.
[[noreturn]] void brokenScreenMode(ScreenMode mode) {
  ConsoleStop();
  std::fprintf(stderr, "ZARN: screen mode %u is no screen\n", static_cast<unsigned>(mode));
  std::abort();
}

}  // namespace

void startZarn(int argc, char** argv) {
  // The title is started before anything is shown.
  ConsoleStart(ConsoleOptions{.screenLater = true});
  DosSetArguments(argc, argv);
  DosSessionOptions session;
  session.imageData = &shippedConfig;
  session.imageDataBytes = sizeof shippedConfig;
  session.imageParagraphs =
      static_cast<uint16_t>((sizeof shippedConfig + 15) / 16 + kExtraParagraphs);
  session.showsStartNotice = true;
  DosSessionStart(session);
  takeCdFileSetting();
  HeapInit(kHeapBytes);
  ListError = 0;
  InitVideo();
  ReadCommandProcessorPath();
  runTitle();
  // Only the keys' commands use the folder, and finding it reads two
  // directories: the title need not wait for it.
  takeStartFolderWhenNotInstalled();
  startNavigatorState();
  navigator.startNotice = Text<78>(DosStartNotice());
}

void runScreensUntilCommand() {
  navigator.pendingCommand.clear();
  do {
    const auto mode = static_cast<size_t>(navigator.screenMode);
    if (mode >= std::size(kScreens))
      brokenScreenMode(navigator.screenMode);
    kScreens[mode]();
  } while (navigator.pendingCommand.empty());
}

void runMainLoop() {
  for (;;) {
    runScreensUntilCommand();
    executePendingCommand();
  }
}
