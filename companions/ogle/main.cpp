// OGLE FILE...: shows each named file (wildcards as DOS matches them) in turn, as a page of lines
// or of hex bytes, until Esc or Q; a file that cannot be read is reported and skipped.
#include <string>
#include <vector>

#include "companions/ogle/viewer.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/dos/code_page.h"
#include "platform/dos/environment.h"
#include "platform/dos/find.h"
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

// A name with * or ? stands for the files it matches, in the directory's
// order; one that matches nothing is kept, so that it is reported.
std::vector<std::string> expandWildcards(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) {
    if (name.find_first_of("*?") == std::string::npos) {
      files.push_back(name);
      continue;
    }
    size_t cut = name.find_last_of("\\:");
    std::string directory = cut == std::string::npos ? "" : name.substr(0, cut + 1);
    size_t before = files.size();
    DosFindRecord found{};
    for (DosError e = DosFindFirst(name, 0, &found); e == kDosOk; e = DosFindNext(&found))
      files.push_back(directory + found.name);
    if (files.size() == before)
      files.push_back(name);
  }
  return files;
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
  std::vector<std::string> names = expandWildcards(namesOf(tail));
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
