// The internal commands: a table of names and handlers. A handler gets the
// tail of the command (everything after its name) and returns false when the
// command failed, after showing the message.
#pragma once

#include <string>
#include <string_view>

using InternalHandler = bool (*)(std::string_view tail);

struct InternalCommand {
  const char* name;
  InternalHandler run;
};

// The command called name, also where an internal name runs straight into
// '.' or '\' ("cd..", "cd\dos", "echo."): then *tail gets the rest of the
// name in front. Null for any other name.
const InternalCommand* findInternalCommand(std::string_view name, std::string* tail);

// Directories and drives.
bool changeDrive(char letter);
bool runChangeDirectory(std::string_view tail);
bool runMakeDirectory(std::string_view tail);
bool runRemoveDirectory(std::string_view tail);
// Files.
bool runDelete(std::string_view tail);
bool runRename(std::string_view tail);
bool runType(std::string_view tail);
bool runCopy(std::string_view tail);
bool runDirectory(std::string_view tail);
// The session and the screen.
bool runEcho(std::string_view tail);
bool runSet(std::string_view tail);
bool runPath(std::string_view tail);
bool runPrompt(std::string_view tail);
bool runVersion(std::string_view tail);
bool runRemark(std::string_view tail);
bool runPause(std::string_view tail);
bool runClearScreen(std::string_view tail);
bool runExit(std::string_view tail);
// Batch files.
bool runGoto(std::string_view tail);
bool runShift(std::string_view tail);
bool runCall(std::string_view tail);
bool runIf(std::string_view tail);
bool runFor(std::string_view tail);
