// The CON device: the keyboard and screen of the terminal the session runs
// in, reached whatever standard input and output are redirected to, as a DOS
// program reached them through CON (a pager that reads a pipe and must show
// its pages even under ">nul").
//
// Text is code page 437: written, it is shown as the PC shows it (codes
// 80-FF and the control codes as their glyphs; CR, LF, TAB, BS and BEL keep
// their effect). Keys come unechoed as BIOS key pairs, Ctrl-C as the key
// code 3 rather than a signal. The terminal's modes are given back by
// ConDeviceClose, at exit, and when the program is hung up or terminated.
#pragma once

#include <string_view>

#include "platform/console/keyboard.h"

// False when the process has no terminal (nothing is written then).
bool ConDeviceOpen();
void ConDeviceClose();
void ConDeviceWrite(std::string_view text);
// The next key; false when the terminal is gone.
bool ConDeviceReadKey(BiosKey* key);
// The terminal's size; 80 x 25 when it does not tell.
int ConDeviceRows();
int ConDeviceColumns();
