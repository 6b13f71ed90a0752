/*
 * Ends a run that cannot go on: check hands a nonzero code to fatalError, which takes the caller's
 * text or looks one up, shows it with the code, waits for a key and exits.
 */
#include "installer/fatal_error.h"

#include <array>
#include <cstdlib>
#include <string>

#include "library/config/config_transfer.h"
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"

namespace {

struct ErrorMeaning {
  DosError code;
  std::string_view meaning;
};

constexpr std::array<ErrorMeaning, 13> kMeanings = {{
    {kDosFileNotFound, "file not found"},
    {kDosPathNotFound, "path not found"},
    {kDosTooManyOpenFiles, "too many open files"},
    {kDosAccessDenied, "access denied"},
    {kNoConfigBlock, "ZARN.EXE holds no configuration block"},
    {kDosInvalidDrive, "invalid drive"},
    {kDosCurrentDirectory, "the current directory cannot be removed"},
    {kWriteError, "write fault"},
    {kReadError, "read fault"},
    {kDosDiskFull, "disk full"},
    {kCriticalWriteProtect, "disk write-protected"},
    {kCriticalDriveNotReady, "drive not ready"},
    {kCriticalGeneralFailure, "general failure"},
}};

std::string_view meaningOf(DosError code) {
  for (const ErrorMeaning& m : kMeanings)
    if (m.code == code)
      return m.meaning;
  // A code without a table row gives an empty text, and the report is then just the number and a
  // full stop.
  return {};
}

}  // namespace

void fatalError(DosError code, std::string_view meaning) {
  if (meaning.empty())
    meaning = meaningOf(code);
  std::string report = "Fatal error " + std::to_string(code);
  report += meaning.empty() ? "." : ": " + std::string(meaning) + ".";
  // Away from column 1 the cursor stands behind earlier output; that line is ended first so the
  // report gets its own.
  if (CrtWhereX() != 1)
    CrtWriteLine("");
  CrtWriteLine(report);
  CrtWriteLine("");
  CrtWriteLine("Press any key to exit.");
  ReadKeyPair();
  CrtClearScreen();
  // std::exit does not return to main, so the ConsoleStop there would not be reached.
  ConsoleStop();
  std::exit(code);
}

void check(DosError code) {
  if (code != kDosOk)
    fatalError(code);
}
