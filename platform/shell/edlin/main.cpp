// EDLIN FILE: DOS's line editor. The file is read whole ("New file" when it
// does not exist); commands are typed at the "*" prompt; E writes the lines
// back (the old file kept as .BAK), Q leaves without writing once "Abort
// edit (Y/N)?" is answered Y.
#include <string>
#include <vector>

#include "platform/dos/code_page.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/dos/session.h"
#include "platform/shell/edlin/edlin_commands.h"
#include "platform/shell/edlin/edlin_text.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/text/ascii.h"

namespace {

constexpr uint8_t kReadOnly = 0x01, kDirectory = 0x10;
// Each read or write is at most 0x8000 bytes, so its count fits the uint16_t lengths that
// DosReadFile and DosWriteFile use.
constexpr uint16_t kChunk = 0x8000;

// Errors without a case of their own, kDosOk included, give "File read error", so the result is
// never null and tells nothing about success.
const char* messageFor(DosError error) {
  switch (error) {
    case kDosFileNotFound:
      return kMsgFileNotFound;
    case kDosPathNotFound:
      return "Path not found";
    case kDosAccessDenied:
      return kMsgAccessDenied;
    case kDosInvalidDrive:
      return kMsgInvalidDrive;
    default:
      return "File read error";
  }
}

// Appends to *text without clearing it. A read that succeeds with 0 bytes is the end of the file;
// a read that fails midway leaves the earlier chunks in *text, so callers must check the error
// before using it.
DosError readWhole(std::string_view path, std::string* text) {
  DosHandle handle = 0;
  DosError error = DosOpenFile(path, DosOpenMode::kRead, &handle);
  if (error != kDosOk)
    return error;
  std::string buffer(kChunk, '\0');
  for (;;) {
    uint16_t got = 0;
    error = DosReadFile(handle, buffer.data(), kChunk, &got);
    if (error != kDosOk || got == 0)
      break;
    text->append(buffer, 0, got);
  }
  DosCloseFile(handle);
  return error;
}

// The name with another extension: C:\DIR\NOTES.TXT and ".BAK" make C:\DIR\NOTES.BAK.
std::string withExtension(std::string_view path, std::string_view extension) {
  // The dot is looked for only after the last '\' or ':', so C:\A.B\NOTES gives C:\A.B\NOTES.BAK.
  // With no dot in the name, substr takes the whole path.
  size_t nameStart = path.find_last_of("\\:");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t dot = path.find('.', nameStart);
  return std::string(path.substr(0, dot)) + std::string(extension);
}

// True only when the create, each write and the close succeed. Empty text still makes an empty
// file.
bool writeWhole(std::string_view path, std::string_view text) {
  DosHandle handle = 0;
  if (DosCreateFile(path, 0, &handle) != kDosOk)
    return false;
  bool ok = true;
  while (ok && !text.empty()) {
    // 70000 bytes go out as 32768, 32768 and 4464.
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(text.size(), kChunk));
    uint16_t done = 0;
    // DOS reports a full disk as a successful write with a short count, so the count is compared
    // too.
    ok = DosWriteFile(handle, text.data(), count, &done) == kDosOk && done == count;
    text.remove_prefix(count);
  }
  // The close stands first in the condition so that the handle is released even after a failed
  // write.
  return DosCloseFile(handle) == kDosOk && ok;
}

// Writes the new text beside the file first, so that a full disk loses the
// edits and never the file; then the old file becomes the .BAK.
bool saveFile(const std::string& path, bool existed, const EdlinState& state) {
  std::string temporary = withExtension(path, ".$$$");
  if (!writeWhole(temporary, JoinTextLines(state.written, state.lines))) {
    DosDeleteFile(temporary);
    return false;
  }
  if (existed) {
    std::string backup = withExtension(path, ".BAK");
    // The old backup goes first because a DOS rename does not replace an existing file. The result
    // is ignored, as there may be no backup yet.
    DosDeleteFile(backup);
    if (DosRenameFile(path, backup) != kDosOk) {
      DosDeleteFile(temporary);
      return false;
    }
  }
  return DosRenameFile(temporary, path) == kDosOk;
}

EdlinInput fromShell(InputResult result) {
  return result == InputResult::kLine    ? EdlinInput::kLine
         : result == InputResult::kBreak ? EdlinInput::kBreak
                                         : EdlinInput::kEnd;
}

EdlinIo consoleIo() {
  EdlinIo io;
  io.write = [](std::string_view text) { writeOutput(text); };
  io.readLine = [](std::string_view templ, std::string* line) {
    setInputTemplate(templ);
    EdlinInput got = fromShell(readInputLine(line));
    // Clears the break that ended this read, so that it is not still pending when the next command
    // runs.
    clearBreak();
    // A terminal has shown the line's end with the line; "^C" needs one.
    if (got == EdlinInput::kBreak || !inputIsTerminal())
      writeOutput("\r\n");
    return got;
  };
  io.readKey = [] { return readInputKey(); };
  io.readFile = [](std::string_view path, std::string* text, std::string* message) {
    // *message is filled on success as well; only the return value says whether the read worked.
    DosError error = readWhole(path, text);
    *message = messageFor(error);
    return error == kDosOk;
  };
  return io;
}

std::string firstWord(std::string_view tail) {
  size_t start = tail.find_first_not_of(" \t");
  if (start == std::string_view::npos)
    return "";
  size_t end = tail.find_first_of(" \t", start);
  // Without a blank after the word, end is npos and the count is larger than the rest, which
  // substr cuts to the end of tail.
  return std::string(tail.substr(start, end - start));
}

bool isBackupName(std::string_view path) {
  std::string backup = withExtension(path, ".BAK");
  if (backup.size() != path.size())
    return false;
  return AsciiEqualIgnoringCase(path, backup);
}

// Returns the exit code: 0 after Q or a saved E, 1 otherwise.
int runEditor(const std::string& path) {
  uint8_t attributes = 0;
  // Settled once here; saveFile later relies on it to know whether there is an old file to turn
  // into the backup.
  bool existed = DosGetFileAttributes(path, &attributes) == kDosOk;
  if (existed && (attributes & kDirectory) != 0) {
    writeMessage(kMsgAccessDenied);
    return 1;
  }
  if (existed && (attributes & kReadOnly) != 0) {
    writeMessage("File is READ-ONLY");
    return 1;
  }
  // For such a path the backup name is the path itself, and saveFile would delete the file as its
  // own old backup.
  if (isBackupName(path)) {
    writeMessage("Cannot edit .BAK file--rename file");
    return 1;
  }
  EdlinState state;
  if (existed) {
    std::string text;
    if (DosError error = readWhole(path, &text); error != kDosOk) {
      writeMessage(messageFor(error));
      return 1;
    }
    state.lines = SplitTextLines(text);
    writeOutput("End of input file\r\n");
  } else {
    writeOutput("New file\r\n");
  }
  EdlinIo io = consoleIo();
  for (;;) {
    writeOutput("*");
    std::string command;
    EdlinInput got = io.readLine("", &command);
    if (got == EdlinInput::kEnd)
      return 1;  // input that ends without E or Q leaves the file as it was
    // Ctrl-C at the prompt drops the typed line only; the edited lines stay.
    if (got == EdlinInput::kBreak)
      continue;
    EdlinStep step = EdlinCommand(state, command, io);
    if (step == EdlinStep::kQuit)
      return 0;
    if (step == EdlinStep::kEnd) {
      if (saveFile(path, existed, state))
        return 0;
      writeMessage("Disk full. Edits lost.");
      return 1;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  DosSetArguments(argc, argv);
  DosSessionStart(DosSessionOptions{});
  installBreakHandler();
  bool exact = true;
  std::string tail =
      DosSessionBootedHere() ? Cp437FromUtf8(DosCommandTail(), &exact) : DosCommandTail();
  // Words after the first are ignored.
  std::string path = firstWord(tail);
  if (path.empty()) {
    writeMessage("File name must be specified");
    return 1;
  }
  return runEditor(path);
}
