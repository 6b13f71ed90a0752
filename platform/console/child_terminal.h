// The child terminal: a child process runs in an 80 x 25 pseudo-terminal whose
// output is interpreted straight into video memory, starting from what the
// screen shows and where the BIOS cursor stands, so that a command's output
// lands under the program's own screen as it would on DOS. Video memory stays
// the only copy of the screen: the interpreter keeps no cells of its own, only
// the copy of the primary screen while the child uses the alternate one.
//
// What the user types while the child runs reaches it as the terminal sent
// it: Alt with any character, Esc and whatever followed it however fast,
// control characters (Ctrl-C included, which the tty turns into a signal),
// pastes, text beyond code page 437. Only the keys whose sequences depend on
// the terminal type and the child's modes (cursor, editing and function keys)
// are said again by the terminal's keyboard encoder, in the child's cursor key
// mode; mouse reports and paste markers go on only while the child asked for
// them, the mouse's at the cell of the child's screen. The modes that change
// what the terminal itself sends (mouse reports, bracketed paste, application
// keypad) are the terminal's while the child has them. Control returns when the child ends, with
// the screen as the child left it (an alternate screen it did not leave is put back) and the
// parent's cursor shape restored; the keys it did not read (at most 15, as a PC's keyboard buffer
// holds) are the parent's again.
//
// The interpreter half (ChildTerminalBegin .. ChildTerminalEnd) needs neither a
// child nor a terminal: feed it bytes and read video memory. Inside the
// console it is three parts, each with its header: the output side
// (child_terminal_output.h), the key encoder (child_terminal_keys.h) and the
// colour and glyph mapping (child_terminal_colours.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The terminal type the child is told it runs on.
constexpr const char* kChildTerminalType = "xterm-256color";

// Where the interpreter sends what the terminal answers and what keys encode to.
using ChildTerminalSink = void (*)(const char* bytes, size_t length, void* context);

// Starts interpreting: the screen is video memory as it stands, the cursor the
// BIOS cursor; `sink` receives the terminal's replies and encoded keys.
void ChildTerminalBegin(ChildTerminalSink sink, void* context);
// Interprets the child's output (UTF-8; sequences may be split across calls).
void ChildTerminalFeed(const char* bytes, size_t length);
// The modes the terminal must be in while the child's present ones hold, as
// the sequences that set them ("" when it needs none of them).
std::string ChildTerminalTerminalModes();
// Stops interpreting: puts the primary screen back if the child left the
// alternate one active, leaves the BIOS cursor where the child's stood and
// gives back the cursor shape the parent had.
void ChildTerminalEnd();

// Set in the environment of a child of the terminal: a program of ours that
// finds it hands its pictures on through the pseudo-terminal (picture.h).
constexpr const char* kChildTerminalVariable = "ZARN_CHILD_TERMINAL";

// Sets the environment a child of the terminal needs: TERM names the terminal
// above, ZARN_CHILD_TERMINAL says it is ours; LINES and COLUMNS go, so the
// child asks the pseudo-terminal its size.
void ChildTerminalAdjustEnvironment(std::vector<std::string>& environment);

// Runs in the child with the pseudo-terminal as its standard streams and
// controlling terminal and every signal at its default; it shares the
// caller's memory until then (child_process_posix.h): async-signal-safe calls
// only, writes none of the caller's data, and ends in exec or _exit.
using ChildTerminalStart = void (*)(void* context);
// Starts a child in the child terminal, runs `start` in it, shows its output
// and passes keys until it ends. Returns 0 with the child's pid and wait
// status, or an errno value when the pseudo-terminal or the start failed.
int ChildTerminalRun(ChildTerminalStart start, void* context, int* pid, int* waitStatus);
