#include "navigator/executor.h"

#include "library/screen/text_windows.h"
#include "library/support/string_utils.h"
#include "navigator/builtins.h"
#include "navigator/history.h"
#include "navigator/navigator_state.h"
#include "navigator/template_expansion.h"

namespace {

struct LineBuiltin {
  std::string_view name;
  void (*run)();
};

const LineBuiltin kLineBuiltins[] = {
    {"EXIT", exitCommand},
    {"MEM", memCommand},
    {"MEMORY", memCommand},
};

constexpr uint8_t kBlankAttribute = 0x07;
// As the message boxes show their "Press any key." title.
constexpr uint8_t kPromptAttribute = 0x87;
constexpr std::string_view kReturnPrompt = "Press any key to return to ZARN";

bool rowIsBlank(uint8_t row) {
  uint8_t cells[80 * 2];
  SaveRect(cells, 1, row, 80, row);
  for (int i = 0; i < 80; ++i) {
    if (cells[2 * i] != ' ' && cells[2 * i] != 0)
      return false;
  }
  return true;
}

// The navigation screen is cleared before its command runs, so anything on
// the screen now is the command's output.
bool screenHoldsOutput() {
  for (uint8_t row = 1; row <= 25; ++row) {
    if (!rowIsBlank(row))
      return true;
  }
  return false;
}

// Keeps a failed command's complaint on the screen until the user has read
// it; the prompt takes row 25, moving the output up a row if it reaches there.
void awaitReturnKey() {
  if (!rowIsBlank(25))
    ScrollBox(1, 1, 80, 25, 1, kBlankAttribute);
  HideCursor();
  WriteAt(1, 25, kPromptAttribute, kReturnPrompt);
  ReadKeyPair();
}

}  // namespace

void executePendingCommand() {
  Text<78> command = navigator.pendingCommand;
  LongText upper = UpperCase(command.view());
  for (const LineBuiltin& builtin : kLineBuiltins) {
    if (upper.view() == builtin.name) {
      builtin.run();
      return;
    }
  }
  if (navigator.screenMode == ScreenMode::kCommandLine)
    recordHistory(command.view());
  // The command line screen keeps the output under its header anyway.
  const bool fromNavigation = navigator.screenMode == ScreenMode::kNavigation;
  navigator.commandFailed = false;
  expandTemplate(command.view());
  if (fromNavigation && navigator.commandFailed && screenHoldsOutput())
    awaitReturnKey();
}
