// GOTO, SHIFT, CALL, IF and FOR.
#include "platform/dos/find.h"
#include "platform/shell/batch_script.h"
#include "platform/shell/command_line.h"
#include "platform/shell/command_processor.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"
#include "platform/shell/shell_state.h"

namespace {

// IF EXIST: an ordinary file matches; "DIR\NUL" stands for an existing directory.
bool exists(const std::string& path) {
  if (!searchableDrive(path))
    return false;
  if (isNulDevice(path)) {
    std::string directory = splitDosPath(path).directory;
    // A bare NUL has no directory part and counts as existing.
    return directory.empty() || isDirectory(directory);
  }
  return !findEntries(path, 0).empty();
}

}  // namespace

bool runGoto(std::string_view tail) {
  // Outside a batch file there is nothing to jump in, so GOTO does nothing and still succeeds.
  if (shellState.batches.empty())
    return true;
  BatchContext& batch = shellState.batches.back();
  int line = findBatchLabel(batch.lines, tail);
  if (line < 0) {
    writeMessage(kMsgLabelNotFound);
    // One past the last line, so no line of this batch is left to run.
    batch.next = batch.lines.size();
    return false;
  }
  // Resumes after the label: one found at index 4 continues at 5.
  batch.next = static_cast<size_t>(line) + 1;
  return true;
}

bool runShift(std::string_view) {
  if (!shellState.batches.empty())
    ++shellState.batches.back().shift;
  return true;
}

bool runCall(std::string_view tail) {
  executeCommand(tail, true);
  return true;
}

bool runIf(std::string_view tail) {
  IfCommand condition = parseIf(tail);
  if (!condition.valid) {
    writeMessage(kMsgSyntaxError);
    return false;
  }
  bool holds = false;
  switch (condition.kind) {
    case IfKind::kErrorLevel:
      // At least, not equal: an error level of 3 satisfies levels 0 to 3 but not 4.
      holds = shellState.errorLevel >= condition.level;
      break;
    case IfKind::kExist:
      holds = exists(condition.left);
      break;
    case IfKind::kEqual:
      holds = condition.left == condition.right;
      break;
  }
  // Runs the command when exactly one of the two is true, so NOT inverts the test.
  if (holds != condition.negate)
    executeCommand(condition.command);
  return true;
}

bool runFor(std::string_view tail) {
  ForCommand loop = parseFor(tail);
  if (!loop.valid) {
    writeMessage(kMsgSyntaxError);
    return false;
  }
  for (const std::string& item : loop.items) {
    std::vector<std::string> values;
    // A pattern without matches runs the command no times; a plain item is passed on without
    // checking that such a file exists.
    if (hasWildcards(item)) {
      std::string directory = splitDosPath(item).directory;
      if (searchableDrive(item)) {
        // The matches are gathered before this item's first command runs, so files its commands
        // create or delete do not alter the list.
        for (const FoundEntry& entry : findEntries(item, 0))
          values.push_back(joinDosPath(directory, entry.name));
      }
    } else {
      values.push_back(item);
    }
    for (const std::string& value : values) {
      // Checked before every command, so a break or exit during one pass also drops the remaining
      // items.
      if (breakRequested() || shellState.exitRequested)
        return false;
      executeCommand(substituteForVariable(loop.command, loop.variable, value));
    }
  }
  return true;
}
