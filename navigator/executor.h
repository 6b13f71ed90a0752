// The executor: runs navigator.pendingCommand (at most 78 characters).
// "EXIT", "MEM" and "MEMORY" (any case, nothing else on the line) are the
// whole-line built-ins and are not recorded; any other command that came from
// the command line screen (screenMode 1) enters the history as typed; then
// the template is expanded and its command lines run in order. Implements
// executePendingCommand of commands.h.
#pragma once

#include "navigator/commands.h"
