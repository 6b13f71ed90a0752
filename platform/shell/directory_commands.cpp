// X:, CD, MD and RD.
#include "platform/dos/drives.h"
#include "platform/shell/command_line.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"
#include "platform/text/ascii.h"

namespace {

// The one path argument of MD and RD, or empty with the message shown.
std::string onePath(std::string_view tail) {
  // Words after the first are ignored.
  std::vector<std::string> words = splitArguments(tail);
  if (words.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return {};
  }
  return driveUsable(words[0]) ? words[0] : std::string();
}

}  // namespace

bool changeDrive(char letter) {
  // The letter may be typed in lower case; the range check and the drive number below rely on 'A'
  // to 'Z'.
  char drive = AsciiUpperText(std::string_view(&letter, 1))[0];
  if (drive < 'A' || drive > 'Z' || !DosDriveMapped(drive)) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  // A drive that is not ready is not made current: the prompt stays usable.
  if (!driveUsable(std::string{drive, ':'}))
    return false;
  // The drive is numbered from 0 here, so C is 2. Success is judged by reading the current drive
  // back afterwards.
  DosSelectDrive(static_cast<uint8_t>(drive - 'A'));
  if (shellCurrentDrive() != drive) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  return true;
}

bool runChangeDirectory(std::string_view tail) {
  std::vector<std::string> words = splitArguments(tail);
  // CD without a path reports the current directory and changes nothing.
  if (words.empty()) {
    writeOutputLine(currentDirectoryOf(shellCurrentDrive()));
    return true;
  }
  const std::string& path = words[0];
  if (!driveUsable(path))
    return false;
  // "D:" alone asks for the current directory of D and leaves both drive and directory as they
  // are. It must be caught before the change below, which would take it for a path.
  if (path.size() == 2 && driveOfPath(path) != 0) {
    writeOutputLine(currentDirectoryOf(driveOfPath(path)));
    return true;
  }
  // A critical error gets its own report; the ordinary message follows only when
  // reportCriticalError returns false. The last argument says that the disk was being read, where
  // MD and RD say written.
  if (DosError e = DosChangeDirectory(path); e != kDosOk) {
    if (!reportCriticalError(e, path, false))
      writeMessage(kMsgInvalidDirectory);
    return false;
  }
  return true;
}

bool runMakeDirectory(std::string_view tail) {
  std::string path = onePath(tail);
  // onePath has shown the reason already, so a second message here would be too much.
  if (path.empty())
    return false;
  if (DosError e = DosMakeDirectory(path); e != kDosOk) {
    if (!reportCriticalError(e, path, true))
      writeMessage(kMsgUnableToCreateDirectory);
    return false;
  }
  return true;
}

bool runRemoveDirectory(std::string_view tail) {
  std::string path = onePath(tail);
  if (path.empty())
    return false;
  // A missing directory and one that still has files share the same message, since the error code
  // is not looked at beyond the critical ones.
  if (DosError e = DosRemoveDirectory(path); e != kDosOk) {
    if (!reportCriticalError(e, path, true))
      writeMessage(kMsgInvalidPathOrNotEmpty);
    return false;
  }
  return true;
}
