// INSTALL's fatal error report: the first failed file or directory operation
// ends the run. The report gives the error code and what it means, waits for
// a key (so the text stays readable before the terminal is handed back) and
// ends the program with the code as its exit code. Nothing is undone.
#pragma once

#include <string_view>

#include "platform/dos/errors.h"

// ZARN.EXE holds no configuration block: it is not the navigator's file.
constexpr DosError kNoConfigBlock = kDosInvalidFormat;

// meaning: what went wrong, when the code alone would not tell.
[[noreturn]] void fatalError(DosError code, std::string_view meaning = {});
// Ends the run through fatalError unless code is 0.
void check(DosError code);
