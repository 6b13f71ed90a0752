// The navigator as the fuzz targets run it: a headless console, a DOS session
// on a temporary drive C:, the navigator's state and heap, and command lines
// recorded instead of run. A "User Input" prompt gets a typed answer and Enter.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/screen/text_windows.h"
#include "library/support/heap.h"
#include "navigator/config_block.h"
#include "navigator/navigator_state.h"
#include "navigator/template_expansion.h"
#include "navigator/user_input.h"
#include "platform/console/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

inline void fuzzAnswerPrompt() {
  HeadlessPushText("answer");
  HeadlessPushKeys({BiosKey{13, 28}});
}

inline void fuzzIgnoreLine(std::string_view) {}

// Once per process: the session and the console.
inline void fuzzStartNavigator() {
  static bool started = false;
  if (started)
    return;
  started = true;
  const std::string root = MakeScratchDirectory("zarn-fuzz").string();
  std::filesystem::create_directory(std::filesystem::path(root) / "c");
  setenv("ZARN_DRIVES", ("C=" + root + "/c").c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  std::filesystem::current_path(std::filesystem::path(root) / "c");
  DosSessionStart(DosSessionOptions{});
  ConsoleStart({.mode = ConsoleMode::kColour, .headless = true});
  InitVideo();
  HeadlessSetKeysExhaustedHandler(fuzzAnswerPrompt);
}

// Before every input: the state a fresh navigator has.
inline void fuzzResetNavigator() {
  DosSelectDrive(2);
  DosChangeDirectory("C:\\");
  HeapInit(8176);
  navigator = NavigatorState{};
  startNavigatorState();
  userInput = UserInputState{};
  config() = shippedConfig;
  expansion.runLine = fuzzIgnoreLine;
}
