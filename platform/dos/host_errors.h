// DOS error codes of host failures (internal to platform/dos).
#pragma once

#include "platform/dos/errors.h"

// The DOS code of errno `err`. ENOENT is "file not found" for the last
// component of a path and "path not found" for a directory on the way.
DosError DosErrorOfErrno(int err, bool lastComponent = true);
