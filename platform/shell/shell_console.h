// The command processor's standard streams.
//
// Text is code page 437 with CR LF line ends. Written to a terminal it is shown
// as the PC shows it: codes 80-FF and the control codes as their glyphs, only
// CR, LF, TAB, BS and BEL keeping their effect, so no byte of a file name or a
// file ever reaches the terminal raw. Written to a file or a pipe it goes byte
// for byte, as DOS wrote it. Messages go to standard error the same way.
#pragma once

#include <string>
#include <string_view>

void writeOutput(std::string_view text);
void writeOutputLine(std::string_view text);
void writeMessage(std::string_view message);   // followed by CR LF
void writeMessageText(std::string_view text);  // a question, without a line end
bool outputIsTerminal();
// CLS: the terminal is cleared; a file or pipe gets nothing.
void clearScreen();

enum class InputResult { kLine, kEnd, kBreak };
// One line of standard input without its line end; typed UTF-8 becomes code page 437.
InputResult readInputLine(std::string* line);
// The template the next typed line is edited against (F1 and F3 copy from
// it); by default the line typed last. EDLIN gives the line being edited.
void setInputTemplate(std::string_view text);
// One key of standard input, unechoed on a terminal: its character code (0
// for a key without one, such as F1 or Down), or one byte of a file or a
// pipe; -1 at the end or on Ctrl-C.
int readInputKey();
bool inputIsTerminal();
// What COPY reads from CON: standard input up to the end-of-file mark,
// Ctrl-Z, or to the end of the input. Typed lines end in CR LF
// and typed UTF-8 becomes code page 437. kBreak on Ctrl-C.
InputResult readConsoleText(std::string* text);

// A DOS session has no job control: on a terminal, Ctrl-Z is a character
// (COPY CON's end of file) while the command processor runs, never the
// suspend key, which would stop it for good inside a parent's child terminal.
// Nothing typed is echoed until the command processor reads it; a program it
// starts gets the terminal's own echo and line editing while it runs
// (lendTerminal .. reclaimTerminal). releaseTerminal gives the terminal its
// modes back.
void takeTerminal();
void lendTerminal();
// Also undoes what a program may have left the terminal doing that the line
// input cannot work with: inserting characters, a hidden cursor.
void reclaimTerminal();
void releaseTerminal();

// True once since the last call when standard output lost bytes to a full
// disk (the bytes written before stay where they went).
bool takeOutputCutShort();

// Ctrl-C: the process is not ended; the request is noted for the command
// loops to see. The programs the command processor starts get the default.
void installBreakHandler();
bool breakRequested();
void clearBreak();
// Notes a Ctrl-C that reached a program instead (it ended by it).
void requestBreak();
// True when the terminal echoed the last Ctrl-C as "^C" itself.
bool breakEchoed();
