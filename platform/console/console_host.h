// Inside the console: what the host-independent units need from the host
// terminal (terminal_posix.cpp, presenter_posix.cpp). Not for use outside
// platform/console.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/console.h"

// The video mode chosen at start-up (3 or 7).
uint8_t ConsoleStartMode();

// True when standard input and output are both a terminal.
bool HostTerminalAvailable();
// Takes the terminal: raw mode, alternate screen, signal handlers. Returns the
// video mode (3 colour, 7 monochrome), `mode` forcing either. With
// `screenLater` the alternate screen, curses' screen and the wait for the
// terminal's answers come with the first present, bell or key instead
// (HostOpenScreen).
uint8_t HostOpen(ConsoleMode mode, bool screenLater);
// Sets up what HostOpen left for later, if it did.
void HostOpenScreen();
// Gives the terminal back exactly as it was found. Safe to call twice.
void HostClose();
void HostPresent();
void HostRingBell();
// Appends the bytes the terminal has sent to `input`, waiting up to
// `timeoutMs` for the first (-1: no limit, 0: only what is there). Returns
// false when none came. A resize of the terminal is handled while waiting.
// The terminal's replies to the start-up questions are taken out, also one
// split across reads: its start is held back until the rest comes.
bool HostReadBytes(std::string& input, int timeoutMs);
// True while HostReadBytes holds back bytes that may be the start of a reply
// split across reads: a caller waiting on HostInputDescriptor itself must
// come back even when nothing more arrives.
bool HostHoldsPartialReply();
// The descriptor HostReadBytes reads; -1 while the terminal is not taken.
int HostInputDescriptor();
// Readable once the terminal has been resized and HostPresent has not yet
// shown the screen at its new size; -1 while the terminal is not taken.
int HostResizeDescriptor();
// Asks the terminal to report Ctrl-I, Ctrl-M and the other modified keys
// apart from Tab and Enter, or to stop doing so.
void HostSetExtendedKeys(bool on);
// What the terminal said at start-up about drawing pictures, and the pixels
// of a cell (its report, else the window size in pixels; 0 when unknown).
struct HostPictureSupport {
  bool sixels = false;
  int cellWidth = 0;
  int cellHeight = 0;
};
HostPictureSupport HostPictures();
// What the presenter sends after the cells for the picture (console.h's
// ConsoleShowPicture): nothing unless the picture changed or
// `screenRedrawn` (everything is drawn afresh, so the picture must be too);
// `repaint` when a picture was removed and every cell must be sent again.
// `bytes` are ready at once (kitty's image taken back); the picture itself
// is rendered, or encoded for the child terminal we run in, by
// ConsoleDrawTakenPicture, which the presenter calls only once the cells
// are on their way: that takes longer than sending the cells, which show
// the same screen meanwhile.
struct PictureUpdate {
  bool changed = false;
  bool repaint = false;
  std::string bytes;
};
// The terminal shows `shownRows` rows of the screen from `firstRow` on
// (0-based), its rows from the top: the picture covers the part in view.
PictureUpdate ConsoleTakePictureUpdate(bool screenRedrawn, int firstRow, int shownRows);
// The bytes that draw the picture of the last update taken ("" when it has
// none); each update is drawn once.
std::string ConsoleDrawTakenPicture();
// Encodes a frame as sixels or a kitty image (picture_render.cpp);
// set by ConsoleEnablePixelPictures, nullptr before.
struct PictureTerminal;
struct PictureFrame;
using PixelEncoder = std::string (*)(const PictureTerminal& terminal, const PictureFrame& frame);
extern PixelEncoder consolePixelEncoder;
// String capability `name` of the terminal description curses has loaded
// (nullptr when absent).
const char* HostKeyCapability(const char* name);
// The cell of video memory (0-based row and column) shown at the terminal's
// 0-based `terminalRow`, `terminalColumn`; false when none is shown there.
bool HostScreenCell(int terminalRow, int terminalColumn, int* row, int* column);
// Puts the terminal into the modes a child program asked for that change
// what the terminal sends (ChildTerminalTerminalModes), taking back the ones
// set before; "" takes them all back. Any exit gives them back as well.
void HostSetChildModes(const std::string& modes);
// True when the terminal sends Alt with a character as the character with
// its eighth bit set, having said so when asked (see KeyTable).
bool HostMetaSetsEighthBit();
