// What the command processor asks the host directly: whether a host file is
// a program it may start.
#pragma once

#include <string>

// True for a regular file the user may execute.
bool hostProgramAt(const std::string& hostPath);
