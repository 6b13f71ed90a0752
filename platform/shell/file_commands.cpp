// DEL, REN, TYPE and COPY.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/dos/devices.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/shell/command_line.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"
#include "platform/text/ascii.h"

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

// The first name argument of DEL and TYPE, on a usable drive; empty after the
// message when there is none or its drive cannot be used.
std::string firstUsableName(std::string_view tail) {
  std::vector<std::string> names = nameArguments(tail);
  if (names.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return {};
  }
  return driveUsable(names[0]) ? names[0] : std::string();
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
    char c = first == std::string::npos ? ' ' : AsciiUpperText(answer.substr(first, 1))[0];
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

bool isDevice(std::string_view path) {
  return DosDeviceOfPath(path) != DosDevice::kNone;
}

bool isConsole(std::string_view path) {
  return DosDeviceOfPath(path) == DosDevice::kCon;
}

bool sameHostFile(std::string_view a, std::string_view b) {
  if (isDevice(a) || isDevice(b))
    return false;
  std::string hostA = DosHostPath(a);
  return !hostA.empty() && hostA == DosHostPath(b);
}

void writeCreateError(DosError e, std::string_view path) {
  if (!reportCriticalError(e, path, true))
    writeMessage(e == kDosAccessDenied ? kMsgAccessDenied : kMsgFileCreationError);
}

// Opens a source; false after the message.
bool openSource(const std::string& path, DosHandle* in) {
  DosError e = DosOpenFile(path, DosOpenMode::kRead, in);
  if (e != kDosOk && !reportCriticalError(e, path, false))
    writeMessage(kMsgFileNotFound);
  return e == kDosOk;
}

struct SourceFile {
  std::string path;  // as typed, with the name found ("A:LIST.TXT")
  std::string name;
  bool device = false;  // NUL or CON: what it gives is `text`
  std::string text;
};

// Where COPY writes: a file, or the console for CON (shown as TYPE shows text).
// A file is written under a temporary name beside it and takes the target's
// place only when every byte has arrived, so a copy that fails (a full disk,
// a source that cannot be read) leaves the target as it was, or absent.
struct CopyTarget {
  std::string path;
  bool console = false;
  bool open = false;
  DosHandle handle = 0;
  std::string temporary;  // the file being written, until it replaces `path`
};

bool writeTarget(const CopyTarget& target, std::string_view data);

// Opens the target, empty or, when appending, holding what the target holds
// already; false after the message.
bool openTarget(CopyTarget* target, bool append) {
  if (target->console)
    return true;
  // A device takes what is written as it comes: nothing to put in place.
  if (isDevice(target->path)) {
    DosError e = DosCreateFile(target->path, 0, &target->handle);
    target->open = e == kDosOk;
    if (e != kDosOk)
      writeCreateError(e, target->path);
    return target->open;
  }
  uint8_t attributes = 0;
  if (DosGetFileAttributes(target->path, &attributes) == kDosOk &&
      (attributes & (kAttrReadOnly | kAttrDirectory)) != 0) {
    writeCreateError(kDosAccessDenied, target->path);
    return false;
  }
  DosError e =
      DosCreateTempFile(splitDosPath(target->path).directory, &target->temporary, &target->handle);
  if (e != kDosOk) {
    target->temporary.clear();
    writeCreateError(e, target->path);
    return false;
  }
  target->open = true;
  if (!append)
    return true;
  DosHandle old = 0;
  if ((e = DosOpenFile(target->path, DosOpenMode::kRead, &old)) != kDosOk) {
    writeCreateError(e, target->path);
    return false;
  }
  std::vector<char> buffer(kChunk);
  bool ok = true;
  for (;;) {
    uint16_t got = 0;
    if ((e = DosReadFile(old, buffer.data(), kChunk, &got)) != kDosOk || got == 0)
      break;
    if (!(ok = writeTarget(*target, std::string_view(buffer.data(), got))))
      break;
  }
  DosCloseFile(old);
  if (e != kDosOk && !reportCriticalError(e, target->path, false))
    writeMessage(kMsgFileNotFound);
  return ok && e == kDosOk;
}

// Closes the target; a complete copy takes the target's place, any other is
// removed. False after the message when the complete copy could not be put
// in place.
bool closeTarget(CopyTarget* target, bool complete) {
  if (target->open)
    DosCloseFile(target->handle);
  target->open = false;
  if (target->temporary.empty())
    return complete;
  DosError e = complete ? DosReplaceFile(target->temporary, target->path) : kDosOk;
  if (!complete || e != kDosOk)
    DosDeleteFile(target->temporary);
  target->temporary.clear();
  if (e != kDosOk)
    writeCreateError(e, target->path);
  return complete && e == kDosOk;
}

bool writeTarget(const CopyTarget& target, std::string_view data) {
  if (target.console) {
    writeOutput(data);
    return true;
  }
  while (!data.empty()) {
    uint16_t length = static_cast<uint16_t>(std::min<size_t>(data.size(), kChunk));
    uint16_t put = 0;
    DosError e = DosWriteFile(target.handle, data.data(), length, &put);
    if (e != kDosOk || put != length) {
      if (!reportCriticalError(e, target.path, true))
        writeMessage(kMsgInsufficientDiskSpace);
      return false;
    }
    data.remove_prefix(length);
  }
  return true;
}

// Writes a source (`in` open on it unless it is a device) to the target; a
// joined text file ends at its end-of-file mark, so the file after it is not
// hidden behind the mark. False after the message.
bool copyFrom(const SourceFile& source, DosHandle in, const CopyTarget& target, bool text) {
  if (source.device)
    return writeTarget(target, source.text);
  std::vector<char> buffer(kChunk);
  for (;;) {
    uint16_t got = 0;
    if (DosReadFile(in, buffer.data(), kChunk, &got) != kDosOk || got == 0)
      return true;
    std::string_view chunk(buffer.data(), got);
    size_t end = text ? chunk.find(kEndOfFile) : std::string_view::npos;
    if (!writeTarget(target, chunk.substr(0, end)))
      return false;
    if (end != std::string_view::npos)
      return true;
  }
}

// A copy keeps its source's date and time, as a joined file does not.
void keepDateAndTime(DosHandle source, const CopyTarget& target) {
  uint16_t time = 0;
  uint16_t date = 0;
  if (DosGetFileTime(source, &time, &date) == kDosOk)
    DosSetFileTime(target.handle, time, date);
}

// Copies one file; the target is left alone when the source cannot be read.
// False after a message.
bool copyOneFile(const SourceFile& from, CopyTarget* target) {
  DosHandle in = 0;
  if (!from.device && !openSource(from.path, &in))
    return false;
  bool ok = openTarget(target, false) && copyFrom(from, in, *target, false);
  if (ok && !from.device && target->open)
    keepDateAndTime(in, *target);
  if (!from.device)
    DosCloseFile(in);
  return closeTarget(target, ok);
}

// Joins the sources into one target, in their order. When the first source
// is the target, the others are appended to it; a later source that is the
// target was overwritten already and is left out.
bool joinFiles(const std::vector<SourceFile>& files, CopyTarget* target, bool binary) {
  bool appending = sameHostFile(files[0].path, target->path);
  if (!openTarget(target, appending))
    return closeTarget(target, false);
  bool ok = true;
  for (size_t i = 0; i < files.size() && ok && !breakRequested(); ++i) {
    const SourceFile& source = files[i];
    writeOutputLine(AsciiUpperText(source.path));
    if (i == 0 && appending)
      continue;
    if (sameHostFile(source.path, target->path)) {
      writeMessage(kMsgContentLost);
      continue;
    }
    DosHandle in = 0;
    if (!source.device && !openSource(source.path, &in)) {
      ok = false;
      break;
    }
    ok = copyFrom(source, in, *target, !binary);
    if (!source.device)
      DosCloseFile(in);
  }
  return closeTarget(target, ok && !breakRequested());
}

// The checks before any file is looked at: something to copy, not too many
// names, usable drives, and no device copied onto itself. False after the
// message.
bool copyArgumentsUsable(const CopyArguments& arguments) {
  if (arguments.sources.empty()) {
    writeMessage(kMsgRequiredParameterMissing);
    return false;
  }
  if (arguments.tooMany) {
    writeMessage(kMsgInvalidParameterCount);
    return false;
  }
  for (const std::string& source : arguments.sources) {
    if (!driveUsable(source))
      return false;
  }
  if (!driveUsable(arguments.target))
    return false;
  // A device alone would go to the device of its own name.
  if (arguments.target.empty() && arguments.sources.size() == 1 && isDevice(arguments.sources[0])) {
    writeMessage(kMsgCopiedOntoItself);
    writeCopiedCount(0);
    return false;
  }
  return true;
}

struct CopySources {
  std::vector<SourceFile> files;
  // More than one source, a wildcard or a directory: each name is shown as
  // it is copied.
  bool several = false;
  // False once a source among several found nothing (after its message).
  bool allFound = true;
};

// Every file the sources name, in their order; a directory or a wildcard
// stands for several. False when reading the console's text was broken off.
bool resolveSources(const CopyArguments& arguments, CopySources* sources) {
  sources->several = arguments.sources.size() > 1;
  for (const std::string& source : arguments.sources) {
    if (isDevice(source)) {
      SourceFile device{AsciiUpperText(source), AsciiUpperText(splitDosPath(source).name), true,
                        ""};
      if (isConsole(source) && readConsoleText(&device.text) == InputResult::kBreak)
        return false;
      sources->files.push_back(device);
      continue;
    }
    std::string pattern = filePattern(source);
    std::string directory = splitDosPath(pattern).directory;
    sources->several =
        sources->several || hasWildcards(splitDosPath(pattern).name) || pattern != source;
    std::vector<FoundEntry> found = findEntries(pattern, kNormalFiles);
    if (found.empty() && arguments.sources.size() > 1) {
      writeMessage(kMsgFileNotFound);
      sources->allFound = false;
    }
    for (const FoundEntry& entry : found)
      sources->files.push_back({joinDosPath(directory, entry.name), entry.name, false, ""});
  }
  return true;
}

// Where the copies go: a directory (the current one when none is named)
// with the names kept or made by a template, or one file the sources are
// joined into, as DOS joined them: sources given with '+' (into the first
// of them when no target is named) or a wildcard copied to one name.
struct CopyPlan {
  std::string directory;
  std::string nameTemplate = "*.*";
  bool join = false;
  std::string joinedPath;  // the one file, when joining
};

CopyPlan planCopy(const CopyArguments& arguments, const CopySources& sources) {
  const std::string& destination = arguments.target;
  CopyPlan plan;
  plan.directory = destination;
  if (!destination.empty() && !isDirectory(destination)) {
    DirectoryAndName target = splitDosPath(destination);
    plan.directory = target.directory;
    if (!target.name.empty())
      plan.nameTemplate = target.name;
  }
  plan.join = arguments.sources.size() > 1 || (sources.several && !hasWildcards(plan.nameTemplate));
  if (plan.join) {
    const SourceFile& first = sources.files[0];
    plan.joinedPath =
        destination.empty() && arguments.sources.size() > 1
            ? first.path
            : joinDosPath(plan.directory, applyNameTemplate(plan.nameTemplate, first.name));
  }
  return plan;
}

CopyTarget targetAt(const std::string& path) {
  CopyTarget target;
  target.path = path;
  target.console = isConsole(path);
  return target;
}

// Copies each file to its own target and shows how many were copied; false
// when one failed or break was pressed (then without the count).
bool copyEach(const CopySources& sources, const CopyPlan& plan) {
  bool ok = true;
  int copied = 0;
  for (const SourceFile& file : sources.files) {
    if (breakRequested())
      return false;
    std::string to = joinDosPath(plan.directory, applyNameTemplate(plan.nameTemplate, file.name));
    if (sources.several)
      writeOutputLine(AsciiUpperText(file.path));
    if (sameHostFile(file.path, to)) {
      writeMessage(kMsgCopiedOntoItself);
      ok = false;
      continue;
    }
    CopyTarget target = targetAt(to);
    if (!copyOneFile(file, &target)) {
      ok = false;
      continue;
    }
    ++copied;
  }
  writeCopiedCount(copied);
  return ok;
}

}  // namespace

bool runDelete(std::string_view tail) {
  std::string name = firstUsableName(tail);
  if (name.empty())
    return false;
  if (isDevice(name)) {
    writeMessage(kMsgAccessDenied);
    return false;
  }
  std::string pattern = filePattern(name);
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
    std::string path = joinDosPath(parts.directory, file.name);
    if (DosError e = DosDeleteFile(path); e != kDosOk) {
      if (!reportCriticalError(e, path, true))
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
  if (!driveUsable(names[0]))
    return false;
  DirectoryAndName parts = splitDosPath(names[0]);
  std::vector<FoundEntry> files = findEntries(names[0], kNormalFiles);
  bool ok = !files.empty();
  for (const FoundEntry& file : files) {
    std::string target = applyNameTemplate(names[1], file.name);
    DosError e = DosRenameFile(joinDosPath(parts.directory, file.name),
                               joinDosPath(parts.directory, target));
    if (e != kDosOk && reportCriticalError(e, names[0], true))
      return false;
    ok = ok && e == kDosOk;
  }
  if (!ok)
    writeMessage(kMsgDuplicateOrNotFound);
  return ok;
}

bool runType(std::string_view tail) {
  std::string name = firstUsableName(tail);
  if (name.empty())
    return false;
  if (isConsole(name)) {
    std::string text;
    if (readConsoleText(&text) == InputResult::kBreak)
      return false;
    writeOutput(text);
    return true;
  }
  DosHandle in = 0;
  DosError e = hasWildcards(name) ? kDosFileNotFound : DosOpenFile(name, DosOpenMode::kRead, &in);
  if (e != kDosOk) {
    if (!reportCriticalError(e, name, false))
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
  CopyArguments arguments = parseCopyArguments(tail);
  if (!copyArgumentsUsable(arguments))
    return false;
  CopySources sources;
  if (!resolveSources(arguments, &sources))
    return false;
  if (sources.files.empty()) {
    if (sources.allFound)
      writeMessage(kMsgFileNotFound);
    writeCopiedCount(0);
    return false;
  }
  CopyPlan plan = planCopy(arguments, sources);
  if (!plan.join)
    return copyEach(sources, plan) && sources.allFound;
  CopyTarget target = targetAt(plan.joinedPath);
  bool joined = joinFiles(sources.files, &target, arguments.binary);
  writeCopiedCount(joined ? 1 : 0);
  return sources.allFound && joined;
}
