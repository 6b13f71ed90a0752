// OGLE FILE...: shows each named file in turn, as a page of lines or of hex
// bytes, until Esc or Q; a file that cannot be read is reported and skipped.
#include <string>
#include <vector>

#include "companions/ogle/viewer.h"
#include "library/screen/message_box.h"
#include "library/screen/video.h"
#include "platform/console/console.h"
#include "platform/dos/code_page.h"
#include "platform/dos/environment.h"
#include "platform/dos/session.h"

namespace {

// The names of the command tail: words separated by blanks, as DOS programs read them.
std::vector<std::string> namesOf(std::string_view tail) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t'))
      ++i;
    size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t')
      ++i;
    if (i > start)
      names.emplace_back(tail.substr(start, i - start));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleStart(ConsoleOptions{});
  DosSetArguments(argc, argv);
  DosSessionStart(DosSessionOptions{});
  InitVideo();
  bool exact = true;
  std::string tail =
      DosSessionBootedHere() ? Cp437FromUtf8(DosCommandTail(), &exact) : DosCommandTail();
  std::vector<std::string> names = namesOf(tail);
  int exitCode = 0;
  if (names.empty()) {
    ShowError("Required parameter missing: OGLE file...");
    exitCode = 1;
  }
  for (const std::string& name : names)
    if (viewFile(name) != 0)
      exitCode = 1;
  ConsoleStop();
  return exitCode;
}
