// Files named by host paths, for what the session hands back to the host
// (the directory a host shell should follow when the session's program ends).
#pragma once

#include <string_view>

#include "platform/dos/errors.h"

// Writes `text` as the whole content of the host file `hostPath`, an absolute
// path: an existing file is emptied first, a new one is made with the user's
// umask. kDosPathNotFound for a relative or missing directory, else the DOS
// code of the host's failure; on failure the file may be left empty.
DosError DosWriteHostFile(std::string_view hostPath, std::string_view text);
