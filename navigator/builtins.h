// The built-in commands and the run of one command line.
//
// EXIT, MEM and MEMORY are whole-line built-ins that the executor tests for;
// MARK, UNMARK, PUSHD, POPD and the guard on AUTOEXEC.BAT are recognised in
// each line that runSegment receives (letters in any case, no blanks trimmed).
// Every other line goes to the command processor as written; one that ends
// with a failure sets navigator.commandFailed. All state lives in `navigator`.
#pragma once

#include <string_view>

// True when the navigator was started with SHELL as its first argument (in
// any case): EXIT then does nothing.
bool startedAsShell();
// Clears the screen, restores the console and ends with exit code 0, unless
// startedAsShell().
void exitCommand();
// Shows the largest free block of conventional memory, in comma groups.
void memCommand();
// Runs one command line (at most 255 characters).
void runSegment(std::string_view line);
// The Tab step of the command line screen and its list: clears the screen and
// moves on to the \AUTOMENU.BAT run when it existed at start-up, else to the
// navigation screen.
void tabToNextScreen();
// The \AUTOMENU.BAT run of the Tab cycle (screenMode 2).
void runAutomenu();
