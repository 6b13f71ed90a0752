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
// terminal description alone: nothing is sent and no screen is set up. The
// description stays loaded for PresenterShowFirst until PresenterOpen.
uint8_t PresenterProbe(const char* term, ConsoleMode mode);
// Before PresenterOpen of the terminal PresenterProbe described: where the
// first PresenterShow would write the screen's cells itself (sixteen colours
// by SGR, a terminal that erases in the background colour, `rows` x `columns`
// (0: the terminal's size) large enough, a new screen), writes the screen to
// `out` now, as curses' first update and those cells would leave the
// terminal, and returns true. PresenterOpen then tells curses what the
// terminal shows. Until then the description is the current one.
bool PresenterShowFirst(FILE* out, ConsoleMode mode, int rows, int columns);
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
