// ZARNINIT, the title program: ZARNINIT <version> <year>.
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/dos/environment.h"
#include "title/title.h"

int main(int argc, char** argv) {
  DosSetArguments(argc, argv);
  const auto& arguments = DosArguments();
  if (!prepareTitle(arguments)) {
    return 0;
  }
  ConsoleStart(ConsoleOptions{.screenLater = true});
  InitVideo();
  // The check above guarantees that both indexes exist. This call returns only after a key, so the
  // console must stay open until then.
  showTitle(arguments[0], arguments[1]);
  ConsoleStop();
  return 0;
}
