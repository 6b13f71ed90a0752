/*
 * Chooses between the live block and the program file by whether an argument was given, loads a
 * working copy into the shared customizer state, and runs the editor on it. A refused target is
 * shown and ends the run with 1 before the editor starts.
 */
#include "companions/zarncust/customizer.h"

#include <cstring>

#include "companions/zarncust/config_target.h"
#include "companions/zarncust/editor_screen.h"
#include "library/screen/message_box.h"
#include "platform/dos/environment.h"

namespace {

constexpr std::string_view kProgramFile = "ZARN.EXE";

bool openLive(std::string_view argument) {
  LiveBlock found = findLiveBlock(argument);
  if (found.block == nullptr) {
    ShowError(found.refusal.view().substr(0, 78));
    return false;
  }
  customizer.live = found.block;
  customizer.liveAddress = argument;
  std::memcpy(&customizer.edited, found.block, sizeof customizer.edited);
  return true;
}

bool openFile() {
  customizer.file = LongText(DosProgramDirectory()) + kProgramFile;
  DiskBlock found = readDiskBlock(customizer.file.view());
  if (!found.found) {
    ShowError(found.refusal.view().substr(0, 78));
    return false;
  }
  customizer.edited = found.block;
  return true;
}

}  // namespace

CustomizerState customizer;

// For a live block the directory comes from the edited copy, so a changed install directory
// already decides where the next save goes.
LongText saveTarget() {
  if (customizer.live == nullptr)
    return customizer.file;
  return customizer.edited.installDirectory.text() + kProgramFile;
}

int runCustomizer(std::string_view argument) {
  if (!(argument.empty() ? openFile() : openLive(argument)))
    return 1;
  runEditorScreen();
  return 0;
}
