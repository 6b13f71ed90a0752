// The DOS environment block and the program's arguments.
//
// The block is the host environment with PATH in DOS form (entries on mapped
// drives plus the directory of our own executables, joined by ';') and COMSPEC
// naming our COMMAND.COM: a sequence of zero-terminated NAME=value strings
// ended by an empty string. Host programs get the host forms back.
#pragma once

#include <string>
#include <vector>

// The environment block of this program.
const char* DosEnvironmentBlock();
// The command tail as DOS would hand it (without the leading blank).
const std::string& DosCommandTail();
// The program's arguments, as separate words.
const std::vector<std::string>& DosArguments();
// Sets the arguments from main's argv (called by DosSessionStart's callers).
void DosSetArguments(int argc, char** argv);
