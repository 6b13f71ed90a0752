// REBOOT: what INSTALL's final restart means here. A restart would make the
// new AUTOEXEC.BAT's PATH take effect; on this system that happens when a
// new session starts, so REBOOT says so, waits for a key and ends. It never
// restarts the host.
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"

int main() {
  ConsoleStart(ConsoleOptions{});
  InitVideo();
  CrtClearScreen();
  CrtWriteLine("The installation is complete.");
  CrtWriteLine("");
  CrtWriteLine("Start a new shell session so that the new PATH takes effect;");
  CrtWriteLine("this DOS session ends when you leave it.");
  CrtWriteLine("");
  CrtWriteLine("Press any key to continue.");
  ReadKeyPair();
  CrtClearScreen();
  ConsoleStop();
  return 0;
}
