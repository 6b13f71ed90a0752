/*
 * Finds a command's handler by searching one constant table in order, ignoring ASCII case. The
 * whole name is tried first, then the part before its first '.' or '\'. Long and short names are
 * separate rows that share a handler.
 */
#include "platform/shell/internal_commands.h"

#include "platform/shell/command_line.h"
#include "platform/text/ascii.h"

namespace {

constexpr InternalCommand kInternalCommands[] = {
    {"CD", runChangeDirectory},
    {"CHDIR", runChangeDirectory},
    {"MD", runMakeDirectory},
    {"MKDIR", runMakeDirectory},
    {"RD", runRemoveDirectory},
    {"RMDIR", runRemoveDirectory},
    {"DEL", runDelete},
    {"ERASE", runDelete},
    {"REN", runRename},
    {"RENAME", runRename},
    {"TYPE", runType},
    {"COPY", runCopy},
    {"DIR", runDirectory},
    {"ECHO", runEcho},
    {"SET", runSet},
    {"PATH", runPath},
    {"PROMPT", runPrompt},
    {"VER", runVersion},
    {"REM", runRemark},
    {"PAUSE", runPause},
    {"CLS", runClearScreen},
    {"EXIT", runExit},
    {"GOTO", runGoto},
    {"SHIFT", runShift},
    {"CALL", runCall},
    {"IF", runIf},
    {"FOR", runFor},
};

const InternalCommand* lookUp(std::string_view name) {
  for (const InternalCommand& command : kInternalCommands) {
    if (AsciiEqualIgnoringCase(name, command.name))
      return &command;
  }
  return nullptr;
}

}  // namespace

const InternalCommand* findInternalCommand(std::string_view name, std::string* tail) {
  if (const InternalCommand* command = lookUp(name))
    return command;
  size_t cut = name.find_first_of(".\\");
  // A name that begins with '.' or '\' leaves nothing in front to look up.
  if (cut == std::string_view::npos || cut == 0)
    return nullptr;
  const InternalCommand* command = lookUp(name.substr(0, cut));
  // *tail changes only on a match: "cd.." with tail " x" runs CD with ".. x".
  if (command != nullptr)
    *tail = std::string(name.substr(cut)) + *tail;
  return command;
}
