// The child terminal: a child process runs in an 80 x 25 pseudo-terminal whose
// output is interpreted straight into video memory, starting from what the
// screen shows and where the BIOS cursor stands, so that a command's output
// lands under the program's own screen as it would on DOS. Video memory stays
// the only copy of the screen: the interpreter keeps no cells of its own, only
// the copy of the primary screen while the child uses the alternate one.
//
// Keys typed while the child runs go to it through the terminal's keyboard
// encoder, so they follow the child's own modes; control characters (Ctrl-C
// included) are written as the raw bytes the tty turns into signals for the
// child. Control returns when the child ends, with the screen as the child
// left it (an alternate screen it did not leave is put back) and the parent's
// cursor shape restored; the keys it did not read (at most 15, as a PC's
// keyboard buffer holds) are the parent's again.
//
// The interpreter half (ChildTerminalBegin .. ChildTerminalEnd) needs neither a
// child nor a terminal: feed it bytes and read video memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"

// The terminal type the child is told it runs on.
constexpr const char* kChildTerminalType = "xterm-256color";

// Where the interpreter sends what the terminal answers and what keys encode to.
using ChildTerminalSink = void (*)(const char* bytes, size_t length, void* context);

// Starts interpreting: the screen is video memory as it stands, the cursor the
// BIOS cursor; `sink` receives the terminal's replies and encoded keys.
void ChildTerminalBegin(ChildTerminalSink sink, void* context);
// Interprets the child's output (UTF-8; sequences may be split across calls).
void ChildTerminalFeed(const char* bytes, size_t length);
// Encodes one key press for the child.
void ChildTerminalKey(BiosKey key);
// Stops interpreting: puts the primary screen back if the child left the
// alternate one active, leaves the BIOS cursor where the child's stood and
// gives back the cursor shape the parent had.
void ChildTerminalEnd();

// The attribute byte nearest to a colour of the child: `index` 0..255 of the
// 256-colour palette, or -1 for an RGB colour given by `red`, `green`, `blue`.
uint8_t ChildTerminalPcColour(int index, uint8_t red, uint8_t green, uint8_t blue);
// The code page 437 byte of a code point ('?' when 437 has no such glyph).
uint8_t ChildTerminalCodePage437(char32_t codePoint);

// Sets the environment a child of the terminal needs: TERM names the terminal
// above; LINES and COLUMNS go, so the child asks the pseudo-terminal its size.
void ChildTerminalAdjustEnvironment(std::vector<std::string>& environment);

// Runs in the forked child with the pseudo-terminal as its standard streams
// and controlling terminal, and the signal dispositions the caller left; it
// must exec or _exit and never return.
using ChildTerminalStart = void (*)(void* context);
// Forks a child in the child terminal, runs `start` in it, shows its output
// and passes keys until it ends. Returns 0 with the child's pid and wait
// status, or an errno value when the pseudo-terminal or the fork failed.
int ChildTerminalRun(ChildTerminalStart start, void* context, int* pid, int* waitStatus);
