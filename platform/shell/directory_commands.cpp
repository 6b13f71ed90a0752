// X:, CD, MD and RD.
#include "platform/dos/drives.h"
#include "platform/shell/command_line.h"
#include "platform/shell/dos_paths.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"

namespace {

// A path naming an unmapped drive is refused before DOS sees it.
bool driveOfPathMapped(std::string_view path) {
  char drive = driveOfPath(path);
  if (drive != 0 && !DosDriveMapped(drive)) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  return true;
}

// The one path argument of MD and RD, or empty with the message shown.
std::string onePath(std::string_view tail) {
  std::vector<std::string> words = splitArguments(tail);
  if (words.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return {};
  }
  return driveOfPathMapped(words[0]) ? words[0] : std::string();
}

}  // namespace

bool changeDrive(char letter) {
  char drive = upperCase(std::string_view(&letter, 1))[0];
  if (drive < 'A' || drive > 'Z' || !DosDriveMapped(drive)) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  DosSelectDrive(static_cast<uint8_t>(drive - 'A'));
  if (currentDriveLetter() != drive) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  return true;
}

bool runChangeDirectory(std::string_view tail) {
  std::vector<std::string> words = splitArguments(tail);
  if (words.empty()) {
    writeOutputLine(currentDirectoryOf(currentDriveLetter()));
    return true;
  }
  const std::string& path = words[0];
  if (!driveOfPathMapped(path))
    return false;
  if (path.size() == 2 && driveOfPath(path) != 0) {
    writeOutputLine(currentDirectoryOf(driveOfPath(path)));
    return true;
  }
  if (DosChangeDirectory(path) != kDosOk) {
    writeMessage(kMsgInvalidDirectory);
    return false;
  }
  return true;
}

bool runMakeDirectory(std::string_view tail) {
  std::string path = onePath(tail);
  if (path.empty())
    return false;
  if (DosMakeDirectory(path) != kDosOk) {
    writeMessage(kMsgUnableToCreateDirectory);
    return false;
  }
  return true;
}

bool runRemoveDirectory(std::string_view tail) {
  std::string path = onePath(tail);
  if (path.empty())
    return false;
  if (DosRemoveDirectory(path) != kDosOk) {
    writeMessage(kMsgInvalidPathOrNotEmpty);
    return false;
  }
  return true;
}
