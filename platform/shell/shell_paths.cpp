/*
 * Completes DOS paths, tests drives and directories, builds the prompt and collects directory
 * entries for the command processor. A path without a drive letter counts for the current drive.
 * Drive checks look at the mapping first and then ask for the free space, whose critical errors
 * are written out by reportCriticalError. The readiness tests therefore write messages as well as
 * answer, and repeating one can tell the user twice.
 */
#include "platform/shell/shell_paths.h"

#include <ctime>

#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/shell/critical_error.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/prompt_format.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_messages.h"

namespace {

char driveLetterOf(std::string_view path) {
  char drive = driveOfPath(path);
  return drive != 0 ? drive : shellCurrentDrive();
}

}  // namespace

char shellCurrentDrive() {
  // The current drive counts from 0, so 2 gives 'C'.
  return static_cast<char>('A' + DosGetCurrentDrive());
}

std::string currentDirectoryOf(char drive) {
  if (!DosDriveMapped(drive))
    return {};
  std::string dir;
  // Here drives count from 1, so 'C' is passed as 3. On an error the directory is left empty and
  // the result is the root, "C:\".
  if (DosGetCurrentDirectory(static_cast<uint8_t>(drive - 'A' + 1), &dir) != kDosOk)
    dir.clear();
  return std::string{drive, ':', '\\'} + dir;
}

std::string fullPathOf(std::string_view path) {
  char drive = driveOfPath(path);
  if (drive == 0)
    drive = shellCurrentDrive();
  std::string current = currentDirectoryOf(drive);
  // Drops the "C:\" in front: "C:\GAMES\SAVE" leaves "GAMES\SAVE", and a root or an unmapped drive
  // leaves nothing. The view points into `current`, which must outlive it.
  std::string_view below = current.size() > 3 ? std::string_view(current).substr(3) : "";
  return fullDosPath(path, drive, below);
}

bool isDirectory(std::string_view path) {
  std::string full = fullPathOf(path);
  // Three characters are a root such as "C:\", which is answered by the drive's mapping instead of
  // an attribute lookup.
  if (full.size() == 3)
    return DosDriveMapped(full[0]);
  uint8_t attributes = 0;
  return DosGetFileAttributes(full, &attributes) == kDosOk && (attributes & kAttrDirectory) != 0;
}

bool driveUsable(std::string_view path) {
  char drive = driveLetterOf(path);
  if (!DosDriveMapped(drive)) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  // The number itself is not used; the query is made for the error it returns.
  uint64_t freeBytes = 0;
  return !reportCriticalError(DosGetDiskFree(static_cast<uint8_t>(drive - 'A' + 1), &freeBytes),
                              path, false);
}

bool searchableDrive(std::string_view path) {
  return DosDriveMapped(driveLetterOf(path)) && !driveNotReady(path);
}

bool driveNotReady(std::string_view path) {
  // Testing the mapping first keeps driveUsable from writing its invalid drive message, so an
  // unmapped drive gives false silently.
  return DosDriveMapped(driveLetterOf(path)) && !driveUsable(path);
}

bool reportCriticalError(DosError error, std::string_view path, bool writing) {
  // Other errors are left unreported, for the caller to handle.
  if (!isCriticalError(error))
    return false;
  writeMessage(criticalErrorMessage(error, driveLetterOf(path), writing));
  return true;
}

std::string promptText() {
  PromptFacts facts;
  facts.directory = currentDirectoryOf(shellCurrentDrive());
  // An unmapped current drive has no directory to show, so the prompt gets just "C:".
  if (facts.directory.empty())
    facts.directory = std::string{shellCurrentDrive(), ':'};
  if (!shellVariableSet("PROMPT"))
    return formatPrompt("$P$G", facts);
  std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[32];
  std::strftime(text, sizeof text, "%a %m-%d-%Y", local);
  facts.date = text;
  // The clock is read in whole seconds, so the hundredths are a fixed ".00".
  std::strftime(text, sizeof text, "%H:%M:%S.00", local);
  facts.time = text;
  facts.version = kMsgVersion;
  return formatPrompt(shellVariable("PROMPT"), facts);
}

std::vector<FoundEntry> findEntries(std::string_view pattern, uint8_t mask, bool withDots) {
  std::vector<FoundEntry> entries;
  DosFindRecord record{};
  // Any error ends the loop, so a failed search and one without matches both return an empty list.
  for (DosError e = DosFindFirst(pattern, mask, &record); e == kDosOk; e = DosFindNext(&record)) {
    std::string name = record.name;
    if (!withDots && (name == "." || name == ".."))
      continue;
    entries.push_back({name, record.attribute, record.time, record.date, record.size});
  }
  return entries;
}
