// Inside the console: the presenter shows video memory on a terminal through
// curses. It repaints every cell into curses on each call and lets curses
// send only what changed. Not for use outside platform/console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console/console.h"

// Starts curses on `out` and `in` for terminal type `term` (nullptr: $TERM)
// and switches to the alternate screen. `rows` and `columns` of 0 take the
// terminal's size. Returns the video mode the terminal suits, 3 or 7, or 0
// when the terminal type is unknown.
uint8_t PresenterOpen(FILE* out, FILE* in, const char* term, ConsoleMode mode, int rows,
                      int columns);
// The video mode PresenterOpen would return for `term` and `mode`, from the
// terminal description alone: nothing is sent and no screen is set up.
uint8_t PresenterProbe(const char* term, ConsoleMode mode);
// Shows video memory, the cursor and the mode as they are now; does nothing
// when none of them changed since the last call.
void PresenterShow();
// The cell of video memory (0-based) the terminal shows at its 0-based
// `terminalRow`, `terminalColumn` as last presented; false when none is
// shown there (outside the screen or its 24-row view, or while the size
// notice shows).
bool PresenterScreenCell(int terminalRow, int terminalColumn, int* row, int* column);
// The terminal has a new size. One row short, the screen is shown through a
// 24-row view; smaller, a notice asks for a larger terminal.
void PresenterResize(int rows, int columns);
// True while the terminal is too small for the screen and the notice shows.
bool PresenterTooSmall();
void PresenterBell();
// What to write to the terminal to leave the alternate screen with plain
// attributes and a visible cursor, for exits where curses cannot run.
std::string PresenterLeaveSequence();
// What to write to take the alternate screen again after such a leave.
std::string PresenterEnterSequence();
// The terminal no longer shows what curses last sent (the program was
// stopped and continued): the next call of PresenterShow draws everything.
void PresenterForgetScreen();
// Ends curses and leaves the alternate screen.
void PresenterClose();
