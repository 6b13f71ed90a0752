// INSTALL: puts ZARN from the distribution diskette in drive A: on the hard
// disk. Start-up in the order every program of ours keeps: console, DOS
// session, heap and list status, video, the command processor's path.
#include "installer/install_flow.h"
#include "library/dos/dos_services.h"
#include "library/screen/text_windows.h"
#include "library/support/heap.h"
#include "library/support/string_list.h"
#include "platform/console/console.h"
#include "platform/dos/environment.h"
#include "platform/dos/session.h"

namespace {

// Room for the candidate list: 25 entries of up to 255 characters.
constexpr uint32_t kHeapBytes = 16384;

}  // namespace

int main(int argc, char** argv) {
  ConsoleStart(ConsoleOptions{});
  DosSetArguments(argc, argv);
  DosSessionStart(DosSessionOptions{});
  HeapInit(kHeapBytes);
  ListError = 0;
  InitVideo();
  ReadCommandProcessorPath();
  int exitCode = runInstaller();
  ConsoleStop();
  return exitCode;
}
