// DEL, REN, TYPE and COPY.
#include <cstdio>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/shell/command_line.h"
#include "platform/shell/dos_paths.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"

namespace {

constexpr uint16_t kChunk = 32768;
constexpr char kEndOfFile = 26;
constexpr uint8_t kNormalFiles = 0;

// The words that are not switches (switches are accepted and have no effect).
std::vector<std::string> nameArguments(std::string_view tail) {
  std::vector<std::string> names;
  for (std::string& word : splitArguments(tail)) {
    if (word[0] != '/')
      names.push_back(word);
  }
  return names;
}

bool driveMappedOrSay(std::string_view path) {
  char drive = driveOfPath(path);
  if (drive != 0 && !DosDriveMapped(drive)) {
    writeMessage(kMsgInvalidDrive);
    return false;
  }
  return true;
}

// A directory stands for every file in it.
std::string filePattern(const std::string& path) {
  return isDirectory(path) ? joinDosPath(path, "*.*") : path;
}

// Asks until Y or N; false also at the end of input and on Ctrl-C.
bool confirmAll() {
  for (;;) {
    writeOutput(kMsgAreYouSure);
    std::string answer;
    if (readInputLine(&answer) != InputResult::kLine) {
      writeOutput("\r\n");
      return false;
    }
    if (!inputIsTerminal())
      writeOutputLine(answer);
    size_t first = answer.find_first_not_of(" \t");
    char c = first == std::string::npos ? ' ' : upperCase(answer.substr(first, 1))[0];
    if (c == 'Y')
      return true;
    if (c == 'N')
      return false;
  }
}

void writeCopiedCount(int count) {
  char line[40];
  std::snprintf(line, sizeof line, "%9d file(s) copied", count);
  writeOutputLine(line);
}

bool sameHostFile(std::string_view a, std::string_view b) {
  std::string hostA = DosHostPath(a);
  return !hostA.empty() && hostA == DosHostPath(b);
}

void writeCreateError(DosError e) {
  writeMessage(e == kDosAccessDenied ? kMsgAccessDenied : kMsgFileCreationError);
}

// Copies (or appends) one file; false after a message.
bool copyOneFile(const std::string& from, const std::string& to, bool append) {
  DosHandle in = 0;
  if (DosOpenFile(from, DosOpenMode::kRead, &in) != kDosOk) {
    writeMessage(kMsgFileNotFound);
    return false;
  }
  DosHandle out = 0;
  DosError e = append ? DosOpenFile(to, DosOpenMode::kWrite, &out) : DosCreateFile(to, 0, &out);
  uint32_t position = 0;
  if (e == kDosOk && append)
    e = DosSeekFile(out, 0, DosSeekOrigin::kEnd, &position);
  if (e != kDosOk) {
    DosCloseFile(in);
    writeCreateError(e);
    return false;
  }
  std::vector<char> buffer(kChunk);
  bool ok = true;
  for (;;) {
    uint16_t got = 0;
    if (DosReadFile(in, buffer.data(), kChunk, &got) != kDosOk || got == 0)
      break;
    uint16_t put = 0;
    if (DosWriteFile(out, buffer.data(), got, &put) != kDosOk || put != got) {
      writeMessage(kMsgInsufficientDiskSpace);
      ok = false;
      break;
    }
  }
  DosCloseFile(in);
  DosCloseFile(out);
  return ok;
}

}  // namespace

bool runDelete(std::string_view tail) {
  std::vector<std::string> names = nameArguments(tail);
  if (names.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return false;
  }
  if (!driveMappedOrSay(names[0]))
    return false;
  std::string pattern = filePattern(names[0]);
  DirectoryAndName parts = splitDosPath(pattern);
  if (fcbName(parts.name) == std::string(11, '?') && !confirmAll())
    return true;
  std::vector<FoundEntry> files = findEntries(pattern, kNormalFiles);
  if (files.empty()) {
    writeMessage(kMsgFileNotFound);
    return false;
  }
  bool ok = true;
  for (const FoundEntry& file : files) {
    if (breakRequested())
      return false;
    if (DosDeleteFile(joinDosPath(parts.directory, file.name)) != kDosOk) {
      writeMessage(kMsgAccessDenied);
      ok = false;
    }
  }
  return ok;
}

bool runRename(std::string_view tail) {
  std::vector<std::string> names = nameArguments(tail);
  if (names.size() != 2) {
    writeMessage(kMsgInvalidParameterCount);
    return false;
  }
  if (names[1].find_first_of("\\:") != std::string::npos) {
    writeMessage(kMsgInvalidParameter);
    return false;
  }
  if (!driveMappedOrSay(names[0]))
    return false;
  DirectoryAndName parts = splitDosPath(names[0]);
  std::vector<FoundEntry> files = findEntries(names[0], kNormalFiles);
  bool ok = !files.empty();
  for (const FoundEntry& file : files) {
    std::string target = applyNameTemplate(names[1], file.name);
    if (DosRenameFile(joinDosPath(parts.directory, file.name),
                      joinDosPath(parts.directory, target)) != kDosOk) {
      ok = false;
    }
  }
  if (!ok)
    writeMessage(kMsgDuplicateOrNotFound);
  return ok;
}

bool runType(std::string_view tail) {
  std::vector<std::string> names = nameArguments(tail);
  if (names.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return false;
  }
  if (!driveMappedOrSay(names[0]))
    return false;
  DosHandle in = 0;
  DosError e =
      hasWildcards(names[0]) ? kDosFileNotFound : DosOpenFile(names[0], DosOpenMode::kRead, &in);
  if (e != kDosOk) {
    writeMessage(e == kDosAccessDenied ? kMsgAccessDenied : kMsgFileNotFound);
    return false;
  }
  std::vector<char> buffer(kChunk);
  for (;;) {
    uint16_t got = 0;
    if (breakRequested() || DosReadFile(in, buffer.data(), kChunk, &got) != kDosOk || got == 0)
      break;
    std::string_view text(buffer.data(), got);
    size_t end = text.find(kEndOfFile);
    writeOutput(text.substr(0, end));
    if (end != std::string_view::npos)
      break;
  }
  DosCloseFile(in);
  return true;
}

bool runCopy(std::string_view tail) {
  std::vector<std::string> names = nameArguments(tail);
  if (names.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return false;
  }
  if (names.size() > 2) {
    writeMessage(kMsgInvalidParameterCount);
    return false;
  }
  std::string destination = names.size() == 2 ? names[1] : "";
  if (!driveMappedOrSay(names[0]) || !driveMappedOrSay(destination))
    return false;

  std::string pattern = filePattern(names[0]);
  DirectoryAndName source = splitDosPath(pattern);
  bool several = hasWildcards(source.name) || pattern != names[0];
  std::vector<FoundEntry> files = findEntries(pattern, kNormalFiles);
  if (files.empty()) {
    writeMessage(kMsgFileNotFound);
    writeCopiedCount(0);
    return false;
  }

  // Where the copies go: a directory (the current one when none is named)
  // with the names kept or made by a template, or one file that several
  // sources are joined into, as DOS joined them.
  std::string targetDirectory;
  std::string nameTemplate = "*.*";
  if (!destination.empty() && !isDirectory(destination)) {
    DirectoryAndName target = splitDosPath(destination);
    targetDirectory = target.directory;
    if (!target.name.empty())
      nameTemplate = target.name;
  } else {
    targetDirectory = destination;
  }
  bool join = several && !hasWildcards(nameTemplate);

  int copied = 0;
  bool ok = true;
  for (const FoundEntry& file : files) {
    if (breakRequested())
      return false;
    std::string from = joinDosPath(source.directory, file.name);
    std::string to = joinDosPath(targetDirectory, applyNameTemplate(nameTemplate, file.name));
    if (several)
      writeOutputLine(upperCase(from));
    if (sameHostFile(from, to)) {
      writeMessage(kMsgCopiedOntoItself);
      ok = false;
      continue;
    }
    if (!copyOneFile(from, to, join && copied > 0)) {
      ok = false;
      continue;
    }
    ++copied;
  }
  writeCopiedCount(join && copied > 0 ? 1 : copied);
  return ok;
}
