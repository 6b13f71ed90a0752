/*
 * Points standard input and output at DOS devices, DOS files or host files while a command runs,
 * and puts them back afterwards. A redirect opens its target, then swapIn moves it onto the
 * standard descriptor and parks a duplicate of the original in the caller's SavedStreams, from
 * which restoreStreams brings it back. keepConsoleStreams has to run before any redirection, since
 * CON is reached through the copies it takes. A pipe is a temporary host file: created empty,
 * written through one redirect, read through another, then removed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/devices.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/redirection.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"

namespace {

constexpr char kNullDevice[] = "/dev/null";

struct ConsoleStreams {
  int input = -1;
  int output = -1;
};
ConsoleStreams console;

// The console's stream as a new descriptor, -1 when there is none.
int consoleCopy(int fd) {
  // The duplicate gets the lowest free number from 10 up, so it never lands on a standard stream,
  // and close-on-exec keeps it out of the programs started.
  return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

// Replaces standard stream `fd` by `replacement`, keeping the first original.
void swapIn(int fd, int replacement, int* saved) {
  // A second swap of the same stream must not overwrite the saved descriptor, or restoreStreams
  // would bring back the first redirection instead of the original.
  if (*saved < 0)
    *saved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  // dup2 does not pass on close-on-exec, so a started program inherits the stream although the
  // replacement was opened with O_CLOEXEC.
  dup2(replacement, fd);
  close(replacement);
}

bool openInput(const std::string& dosName, SavedStreams* saved) {
  DosDevice device = DosDeviceOfPath(dosName);
  // driveUsable has already written its message when it fails, so nothing more is said here.
  if (device == DosDevice::kNone && !driveUsable(dosName))
    return false;
  // Only the console gives anything to read; every other device is empty.
  std::string host = device != DosDevice::kNone ? kNullDevice : DosHostPath(dosName);
  int fd = device == DosDevice::kCon ? consoleCopy(console.input)
           : host.empty()            ? -1
                                     : open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    writeMessage(kMsgFileNotFound);
    return false;
  }
  swapIn(STDIN_FILENO, fd, &saved->input);
  return true;
}

bool openOutput(const std::string& dosName, bool append, SavedStreams* saved) {
  DosDevice device = DosDeviceOfPath(dosName);
  if (device == DosDevice::kCon) {
    // Without a kept console stream the output stays where it is, and the redirection still counts
    // as done.
    int fd = consoleCopy(console.output);
    if (fd >= 0)
      swapIn(STDOUT_FILENO, fd, &saved->output);
    return true;
  }
  if (device == DosDevice::kNone && !driveUsable(dosName))
    return false;
  // A device never makes a host file: a mapped printer or port adds to its
  // file, every other device takes the output nowhere.
  std::string mapped = DosDeviceHostFile(device);
  std::string host = device == DosDevice::kNone ? DosHostPath(dosName)
                     : mapped.empty()           ? kNullDevice
                                                : mapped;
  uint8_t attributes = 0;
  // This has to come before open, whose O_TRUNC could empty a file marked read-only only in its
  // DOS attributes. A name that does not exist yet fails the lookup and goes on to be created.
  if (device == DosDevice::kNone && DosGetFileAttributes(dosName, &attributes) == kDosOk &&
      (attributes & (kAttrReadOnly | kAttrDirectory)) != 0) {
    writeMessage(kMsgAccessDenied);
    return false;
  }
  // Truncating would throw away what earlier commands sent to the same mapped printer or port.
  if (device != DosDevice::kNone)
    append = true;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = host.empty() ? -1 : open(host.c_str(), flags, 0666);
  if (fd < 0) {
    writeMessage(kMsgFileCreationError);
    return false;
  }
  swapIn(STDOUT_FILENO, fd, &saved->output);
  return true;
}

}  // namespace

void keepConsoleStreams() {
  console.input = consoleCopy(STDIN_FILENO);
  console.output = consoleCopy(STDOUT_FILENO);
}

bool redirectStreams(const Redirection& redirection, SavedStreams* saved) {
  if (!redirection.input.empty() && !openInput(redirection.input, saved)) {
    restoreStreams(saved);
    return false;
  }
  if (!redirection.output.empty() && !openOutput(redirection.output, redirection.append, saved)) {
    // The input may already be swapped when the output fails, so both are undone before returning.
    restoreStreams(saved);
    return false;
  }
  return true;
}

bool redirectOutputToHostFile(const std::string& hostPath, SavedStreams* saved) {
  // There is no O_CREAT: the file must exist already, as createPipeFile leaves it. Failure is
  // returned without a message.
  int fd = open(hostPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0)
    return false;
  swapIn(STDOUT_FILENO, fd, &saved->output);
  return true;
}

bool redirectInputFromHostFile(const std::string& hostPath, SavedStreams* saved) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  swapIn(STDIN_FILENO, fd, &saved->input);
  return true;
}

void restoreStreams(SavedStreams* saved) {
  if (saved->input >= 0) {
    dup2(saved->input, STDIN_FILENO);
    close(saved->input);
    // Back at -1, the slot makes a second restore do nothing and can be used for another
    // redirection.
    saved->input = -1;
  }
  if (saved->output >= 0) {
    dup2(saved->output, STDOUT_FILENO);
    close(saved->output);
    saved->output = -1;
  }
}

std::string createPipeFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zarnpipeXXXXXX";
  // mkstemp creates the file and writes the chosen name over the six X's in place, so `path` then
  // holds the real name.
  int fd = mkstemp(path.data());
  if (fd < 0)
    return {};
  close(fd);
  return path;
}

void removePipeFile(const std::string& hostPath) {
  if (!hostPath.empty())
    unlink(hostPath.c_str());
}
