/*
 * Copies lines from a reader to an open file, leaving out the first one whose leading word is
 * PATH.
 */
#include "installer/autoexec.h"

#include "library/support/string_utils.h"

bool isPathLine(std::string_view line) {
  LongText words = UpperCase(line);
  return NextToken(CharSet{'=', ' '}, words) == "PATH";
}

DosError copyBehindPathLine(TextReader& from, DosHandle to) {
  bool pathLineDropped = false;
  LongText line;
  for (;;) {
    bool gotLine = false;
    if (DosError e = readTextLine(from, line, &gotLine))
      return e;
    if (!gotLine)
      return kDosOk;
    if (!pathLineDropped && isPathLine(line.view())) {
      // Once this is set, later PATH lines fail the test above and are written like any other.
      pathLineDropped = true;
      continue;
    }
    if (DosError e = writeTextLine(to, line.view()))
      return e;
  }
}
