// A parent for the child terminal's end-to-end tests: boots the console and
// the DOS session, draws a three-line header, runs `exec_driver PROGRAM TAIL`
// through DosExec with the cursor on row 4, shows "done E/C" (DOS error and
// exit code) at the right of row 1, and ends at the key x. The keys it reads
// before (those the child left unread, then any typed) are listed on row 2
// from column 40 as "kept:" and each key's code and scan code in hex.
#include <cstdio>
#include <string>

#include "platform/console/child_terminal_offer.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"
#include "platform/console/keyboard.h"
#include "platform/console/video_memory.h"
#include "platform/dos/exec.h"
#include "platform/dos/session.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: exec_driver PROGRAM [TAIL]\n", stderr);
    return 2;
  }
  DosSessionStart({});
  ConsoleStart({});
  OfferChildTerminal(&kChildTerminal);
  CrtClearScreen();
  CrtWriteLine("EXEC DRIVER header line 1");
  CrtWriteLine("header line 2");
  CrtWriteLine("header line 3");
  DosError error = DosExec(argv[1], argc > 2 ? argv[2] : "");
  char done[24];
  std::snprintf(done, sizeof done, "done %u/%u", unsigned{error}, unsigned{DosChildReturnCode()});
  uint8_t row = 0;
  uint8_t column = 0;
  BiosGetCursorPosition(&row, &column);
  CrtGotoXY(60, 1);
  CrtWrite(done);
  CrtGotoXY(static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1));
  std::string kept = "kept:";
  for (BiosKey key = BiosReadKey(); key.code != 'x'; key = BiosReadKey()) {
    char pair[8];
    std::snprintf(pair, sizeof pair, " %02X%02X", unsigned{key.code}, unsigned{key.scan});
    kept += pair;
    CrtGotoXY(40, 2);
    CrtWrite(kept);
    CrtGotoXY(static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1));
  }
  ConsoleStop();
  return 0;
}
