#include "navigator/main_loop.h"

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

// Indexed by screenMode.
constexpr Screen kScreens[] = {runNavigationScreen, runCommandScreen, runAutomenu};

}  // namespace

void startZarn(int argc, char** argv) {
  ConsoleStart(ConsoleOptions{});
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
  takeStartFolderWhenNotInstalled();
  runTitle();
  startNavigatorState();
  navigator.startNotice = Text<78>(DosStartNotice());
}

void runScreensUntilCommand() {
  navigator.pendingCommand.clear();
  do {
    kScreens[navigator.screenMode < 3 ? navigator.screenMode : 0]();
  } while (navigator.pendingCommand.empty());
}

void runMainLoop() {
  for (;;) {
    runScreensUntilCommand();
    executePendingCommand();
  }
}
