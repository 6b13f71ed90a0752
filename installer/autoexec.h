// Rewriting AUTOEXEC.BAT: the old file's lines follow the new PATH line, less
// the first line that sets the path.
#pragma once

#include <string_view>

#include "installer/text_file.h"

// True when the first word of the line, in any case, after any leading blanks
// or '=', is PATH followed by '=', a blank or the end of the line. SET PATH=
// is not such a line.
bool isPathLine(std::string_view line);
// Copies every line of `from` into `to`, dropping the first PATH line; later
// PATH lines are copied unchanged.
DosError copyBehindPathLine(TextReader& from, DosHandle to);
