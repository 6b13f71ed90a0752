/*
 * Prepares the command lines of two companion programs. runTitle passes its line to the command
 * processor at once, while launchCustomizer leaves one in navigator.pendingCommand for the main
 * loop to execute, and only after both program files were found.
 */
#include "navigator/launches.h"

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "navigator/config_block.h"
#include "navigator/navigator_state.h"
#include "navigator/number_format.h"

namespace {

constexpr std::string_view kTitleProgram = "ZARNINIT ";
constexpr std::string_view kTitleVersion = "1.0";
constexpr std::string_view kTitleYear = "1988";
constexpr std::string_view kNavigatorFile = "ZARN.EXE";
constexpr std::string_view kCustomizerFile = "ZARNCUST.EXE";
constexpr std::string_view kCustomizerProgram = "ZARNCUST ";

bool installed(const Text<65>& directory, std::string_view file) {
  if (FileExists((directory + file).view()))
    return true;
  // Emptied so that no earlier command is run after the refusal.
  navigator.pendingCommand.clear();
  ShowError((file + LongText(" was not found installed in ") + directory).view());
  return false;
}

}  // namespace

void runTitle() {
  LongText line(kTitleProgram);
  line += kTitleVersion;
  line += " ";
  line += kTitleYear;
  RunThroughCommandProcessor(line.view());
}

void launchCustomizer() {
  Text<65> directory = config().installDirectory.text();
  if (!installed(directory, kNavigatorFile) || !installed(directory, kCustomizerFile))
    return;
  FarPointer marker = configMarkerAddress();
  // Segment 1234h and offset 0010h become 12340010h; eight digits keep the two halves at fixed
  // places.
  uint32_t address = static_cast<uint32_t>(marker.segment) << 16 | marker.offset;
  navigator.pendingCommand = directory + kCustomizerProgram + formatHex(address, 8);
}
