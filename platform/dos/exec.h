// Load and execute (function 4B00h): runs a host executable named by a DOS
// path with a command tail, the DOS environment and the host form of the DOS
// current directory, inside the console's child terminal, and waits for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/errors.h"

// kDosFileNotFound for a missing program, kDosNotEnoughMemory when the arena
// cannot hold the child; every block the child owned is freed when it ends.
DosError DosExec(std::string_view program, std::string_view tail);
// Function 4Dh: the exit code of the last child.
uint8_t DosChildReturnCode();
