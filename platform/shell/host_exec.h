// Starting a host program with an argument vector (argv[0] first), waiting
// for it; its exit code is then DosChildReturnCode(). It gets this process's
// standard streams and the host form of the environment.
#pragma once

#include <string>
#include <vector>

#include "platform/dos/errors.h"

DosError startHostProgram(const std::string& hostPath, const std::vector<std::string>& argv);
