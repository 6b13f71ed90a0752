// What the command processor asks the host directly: whether a host file is
// a program it may start, and how many bytes a drive has free.
#pragma once

#include <cstdint>
#include <string>

// True for a regular file the user may execute.
bool hostProgramAt(const std::string& hostPath);
// Free bytes of the file system holding hostPath (0 when unknown).
uint64_t hostFreeBytes(const std::string& hostPath);
// The process's own host PATH (empty when unset).
std::string hostSearchPath();
