// The DOS environment block and the program's arguments.
//
// The block is a sequence of zero-terminated NAME=value strings ended by an
// empty string. The first program of a session (the one that booted it) makes
// it from the host environment with PATH in DOS form (the entries on mapped
// drives plus the folder of our own executables, joined by ';') and COMSPEC
// naming our COMMAND.COM beside them; our programs that it starts inherit the
// DOS form as it is. The folder of our executables is ZARN_DIST when set, else
// the running program's folder; it gets a drive letter when no drive holds it.
// The block carries ZARN_SESSION_FD, never ZARN_TAIL. Host programs get the
// host forms back (DosHostEnvironment).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The environment block of this program.
const char* DosEnvironmentBlock();
// Sets, replaces (the name as given, matched regardless of case) or, with an
// empty value, removes a variable of this program's block.
void DosSetEnvironmentVariable(std::string_view name, std::string_view value);
// For COMMAND.COM at its end: when it is the command processor that the
// booting program started for C:\AUTOEXEC.BAT, its environment (a DOS block)
// goes back to that program, so the SET and PATH lines of AUTOEXEC.BAT are in
// force in the session as they were on DOS. Otherwise it does nothing.
void DosHandBackEnvironment(const char* block);
// The environment for a host program, as NAME=value strings: PATH with the
// DOS entries back in host form followed by the boot PATH's entries that no
// drive could name, COMSPEC as a host path, no session or tail variable.
std::vector<std::string> DosHostEnvironment();
// The command tail as DOS would hand it (without the leading blank, at most
// 126 characters): ZARN_TAIL when our parent set it, else argv[1..] joined by
// blanks.
const std::string& DosCommandTail();
// The program's arguments, as separate words (argv[1..]).
const std::vector<std::string>& DosArguments();
// The DOS directory of the running program's own file, ending in a
// backslash (DOS hands a program its path behind the environment block); a
// folder that no drive holds gets a letter of its own, as SUBST would. Empty
// when no letter is left. Unlike the PATH entry it does not follow ZARN_DIST.
std::string DosProgramDirectory();
// Sets the arguments from main's argv (called by DosSessionStart's callers);
// takes ZARN_TAIL out of the process environment.
void DosSetArguments(int argc, char** argv);
