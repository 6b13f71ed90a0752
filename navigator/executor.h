// The executor: runs navigator.pendingCommand (at most 78 characters).
// "EXIT", "MEM" and "MEMORY" (any case, nothing else on the line) are the
// whole-line built-ins and are not recorded; any other command that came from
// the command line screen (screenMode 1) enters the history as typed; then
// the template is expanded and its command lines run in order. A command from
// the navigation screen that failed (some line ended with a non-zero exit code
// of the command processor) and left output on the screen keeps that screen
// with "Press any key to return to ZARN" on row 25 until a key; one that
// succeeded returns at once.
#pragma once

// Runs navigator.pendingCommand: whole-line built-ins, history, expansion and
// every segment in order.
void executePendingCommand();
