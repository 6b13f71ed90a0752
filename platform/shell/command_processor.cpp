#include "platform/shell/command_processor.h"

#include "platform/dos/code_page.h"
#include "platform/dos/errors.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/shell/batch_script.h"
#include "platform/shell/command_line.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/program_search.h"
#include "platform/shell/redirection.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"
#include "platform/shell/shell_state.h"
#include "platform/text/ascii.h"

ShellState shellState;

namespace {

constexpr size_t kMostNestedCalls = 64;

constexpr uint16_t kChunk = 32768;
constexpr uint8_t kFailureLevel = 1;
// What the platform reports for a program that Ctrl-C ended (128 + SIGINT).
constexpr int kEndedByBreak = 130;

// A failed command or a missing program sets ERRORLEVEL 1, so scripts and
// "/C" callers see the failure; a command that succeeds leaves it alone.
void noteFailure() {
  shellState.errorLevel = kFailureLevel;
}

bool readBatchLines(const std::string& dosPath, std::vector<std::string>* lines) {
  DosHandle handle = 0;
  if (DosOpenFile(dosPath, DosOpenMode::kRead, &handle) != kDosOk)
    return false;
  std::string contents;
  std::vector<char> buffer(kChunk);
  uint16_t got = 0;
  while (DosReadFile(handle, buffer.data(), kChunk, &got) == kDosOk && got > 0) {
    contents.append(buffer.data(), got);
  }
  DosCloseFile(handle);
  *lines = splitBatchLines(contents);
  return true;
}

// "^C" and the line end, the "^C" unless the terminal has shown it.
void showBreak() {
  writeMessage(breakEchoed() ? "" : kMsgBreak);
}

// Ctrl-C in a batch file asks before ending it (and the batch files that
// called it); N goes on with the next line. Other keys are ignored, another
// Ctrl-C asks again, and the end of the input counts as Y.
bool terminateBatchConfirmed() {
  showBreak();
  writeMessageText(kMsgTerminateBatch);
  for (;;) {
    clearBreak();
    int key = readInputKey();
    if (key < 0 && breakRequested()) {
      showBreak();
      writeMessageText(kMsgTerminateBatch);
      continue;
    }
    char answer = key < 0 ? 'Y' : AsciiUpperText(std::string(1, static_cast<char>(key)))[0];
    if (answer == 'Y' || answer == 'N') {
      writeMessage(key < 0 ? std::string() : std::string(1, static_cast<char>(key)));
      clearBreak();
      return answer == 'Y';
    }
  }
}

void runBatchLine(const std::string& raw) {
  if (isLabelLine(raw))
    return;
  const BatchContext& batch = shellState.batches.back();
  std::string line = expandBatchLine(raw, batch.parameters, batch.shift);
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos)
    return;
  bool quiet = line[first] == '@';
  if (quiet)
    line.erase(0, first + 1);
  if (shellState.echoOn && !quiet)
    writeOutput("\r\n" + promptText() + line + "\r\n");
  runCommandLine(line);
}

void reportExecError(DosError error) {
  if (error == kDosNotEnoughMemory) {
    writeMessage(kMsgNotEnoughMemory);
  } else if (error == kDosAccessDenied) {
    writeMessage(kMsgAccessDenied);
  } else {
    writeMessage(kMsgBadCommand);
  }
  noteFailure();
}

void runProgram(const std::string& name, const std::string& tail, bool call) {
  ProgramMatch match = findProgram(name);
  switch (match.kind) {
    case ProgramKind::kNone:
      // A program named on a drive that is not ready: that is the reason.
      if (!splitDosPath(name).directory.empty() && driveNotReady(name)) {
        noteFailure();
        return;
      }
      writeMessage(kMsgBadCommand);
      noteFailure();
      return;
    case ProgramKind::kBatchFile: {
      std::vector<std::string> parameters = splitArguments(tail, false);
      parameters.insert(parameters.begin(), name);
      runBatchFile(match.path, parameters, call);
      return;
    }
    case ProgramKind::kDosProgram:
    case ProgramKind::kHostProgram: {
      std::vector<std::string> argv;
      if (match.kind == ProgramKind::kHostProgram) {
        argv = hostArguments(tail);
        argv.insert(argv.begin(), Cp437ToUtf8(name));
      }
      lendTerminal();
      DosError e = match.kind == ProgramKind::kDosProgram ? DosExec(match.path, tail)
                                                          : DosExecHost(match.path, argv);
      // Noted while the terminal is lent: whether it showed the Ctrl-C itself.
      if (e == kDosOk && DosChildReturnCode() == kEndedByBreak)
        requestBreak();
      reclaimTerminal();
      if (e != kDosOk)
        return reportExecError(e);
      break;
    }
  }
  shellState.errorLevel = DosChildReturnCode();
}

// Runs one stage with its redirections; `pipeIn` and `pipeOut` are the host
// files linking it to its neighbours ("" when there are none).
void runStage(const PipelineStage& stage, const std::string& pipeIn, const std::string& pipeOut) {
  SavedStreams saved;
  bool ready = (pipeIn.empty() || redirectInputFromHostFile(pipeIn, &saved)) &&
               (pipeOut.empty() || redirectOutputToHostFile(pipeOut, &saved));
  takeOutputCutShort();
  if (ready && redirectStreams(stage.redirection, &saved)) {
    executeCommand(stage.text);
    // Output redirected to a file on a full disk keeps what fit: `>` emptied
    // the file when the command began, so there is no older content to
    // protect, and the part that arrived shows how far the command got. The
    // user is told the rest is missing.
    if (takeOutputCutShort()) {
      writeMessage(kMsgInsufficientDiskSpace);
      noteFailure();
    }
  } else if (!ready) {
    writeMessage(kMsgFileCreationError);
    noteFailure();
  }
  restoreStreams(&saved);
}

}  // namespace

void runCommandLine(std::string_view line) {
  ParsedLine parsed = parseCommandLine(line);
  if (parsed.syntaxError) {
    writeMessage(kMsgSyntaxError);
    noteFailure();
    return;
  }
  std::string pipeIn;
  for (size_t i = 0; i < parsed.stages.size() && !shellState.exitRequested; ++i) {
    std::string pipeOut = i + 1 < parsed.stages.size() ? createPipeFile() : "";
    if (i + 1 < parsed.stages.size() && pipeOut.empty()) {
      writeMessage(kMsgFileCreationError);
      noteFailure();
      break;
    }
    runStage(parsed.stages[i], pipeIn, pipeOut);
    removePipeFile(pipeIn);
    pipeIn = pipeOut;
  }
  removePipeFile(pipeIn);
}

void executeCommand(std::string_view text, bool call) {
  CommandWords words = splitCommandName(text);
  if (words.name.empty())
    return;
  if (words.name.size() == 2 && words.name[1] == ':') {
    if (!changeDrive(words.name[0]))
      noteFailure();
    return;
  }
  std::string tail = words.tail;
  if (const InternalCommand* command = findInternalCommand(words.name, &tail)) {
    if (!command->run(tail))
      noteFailure();
    return;
  }
  runProgram(words.name, words.tail, call);
}

void runBatchFile(const std::string& dosPath, const std::vector<std::string>& parameters,
                  bool call) {
  BatchContext batch;
  batch.path = dosPath;
  batch.parameters = parameters;
  if (!readBatchLines(dosPath, &batch.lines)) {
    writeMessage(kMsgBatchFileMissing);
    noteFailure();
    return;
  }
  if (!shellState.batches.empty() && !call) {
    shellState.batches.back() = batch;  // the running loop goes on with this one
    return;
  }
  // Each call holds memory until it returns, as on DOS, where a batch file
  // that calls itself for ever runs out of it.
  if (shellState.batches.size() >= kMostNestedCalls) {
    writeMessage(kMsgNotEnoughMemory);
    shellState.batches.clear();
    noteFailure();
    return;
  }
  // ECHO OFF of a batch file ends with it: the prompt comes back.
  bool outermost = shellState.batches.empty();
  bool echoBefore = shellState.echoOn;
  shellState.batches.push_back(batch);
  size_t depth = shellState.batches.size() - 1;
  while (!shellState.exitRequested && depth < shellState.batches.size()) {
    BatchContext& current = shellState.batches[depth];
    if (current.next >= current.lines.size())
      break;
    std::string raw = current.lines[current.next++];
    runBatchLine(raw);
    if (breakRequested() && terminateBatchConfirmed()) {
      shellState.batches.clear();
      break;
    }
  }
  if (depth < shellState.batches.size())
    shellState.batches.resize(depth);
  if (outermost)
    shellState.echoOn = echoBefore;
}

void runInteractive() {
  bool first = true;
  while (!shellState.exitRequested) {
    if (shellState.echoOn)
      writeOutput((first || shellState.screenCleared ? "" : "\r\n") + promptText());
    first = false;
    shellState.screenCleared = false;
    std::string line;
    InputResult result = readInputLine(&line);
    if (result == InputResult::kEnd)
      break;
    if (result == InputResult::kBreak) {
      writeOutput("\r\n");  // the terminal has shown the ^C itself
      clearBreak();
      continue;
    }
    if (!inputIsTerminal())
      writeOutputLine(line);
    runCommandLine(line);
    if (breakRequested()) {
      showBreak();
      clearBreak();
    }
  }
}
