// Load and execute (function 4B00h): runs a host executable named by a DOS
// path with a command tail, the DOS environment and the host form of the DOS
// current directory as its working directory, and waits for it.
//
// The child runs inside the console's child terminal when the console
// presents on a terminal, and with this process's standard streams when the
// console is headless or standard output is no terminal (scripts, pipes,
// tests). The tail is cut at a carriage return and to 126 characters, as the
// program segment prefix holds it, and handed over split at blanks as the
// argument words. Our own programs (a host file name ending in .COM or .EXE)
// also get the exact tail in ZARN_TAIL, the DOS environment and the session's
// descriptor; host programs get the host environment and no descriptor. No
// other descriptor of the parent reaches the child but 0, 1 and 2. The parent
// ignores SIGINT and SIGQUIT while the child runs; the child starts with every
// signal at its default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

// kDosFileNotFound for a missing program (or an empty path), kDosAccessDenied
// for one that is no executable file, kDosNotEnoughMemory when no block of
// the arena could hold a child's image (4 KB); the other codes of a failed
// exec as DOS names them. Every block the child owned is freed when it ends.
DosError DosExec(std::string_view program, std::string_view tail);
// A host program by its host path with an argument vector delivered word for
// word (argv[0] included; an empty vector gets the path), no shell between;
// the host environment, the same working directory, terminal, waiting, exit
// code and errors as DosExec.
DosError DosExecHost(std::string_view hostPath, const std::vector<std::string>& argv);
// Function 4Dh: the exit code of the last child that ran (128 plus the signal
// number for one that a signal ended).
uint8_t DosChildReturnCode();
