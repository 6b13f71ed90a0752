#include "navigator/builtins.h"

#include <cstdlib>

#include "library/dos/dos_search.h"
#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "library/support/dos_memory.h"
#include "library/support/heap.h"
#include "library/support/string_utils.h"
#include "navigator/cd_file.h"
#include "navigator/navigator_state.h"
#include "navigator/number_format.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/errors.h"

namespace {

constexpr int kDirStackDepth = 5;
// A saved path of 65 characters costs a text block and a slot of the list.
constexpr uint32_t kPushdHeapNeed = 70;
constexpr uint8_t kOrdinaryFiles = 0;

// The text behind the keyword: everything up to the first blank and the
// blanks that follow it removed ("MARK   *.TXT" gives "*.TXT").
std::string_view patternOf(std::string_view upper) {
  size_t blank = upper.find(' ');
  std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : upper.substr(blank);
  size_t start = rest.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : rest.substr(start);
}

bool isMarked(std::string_view name) {
  uint16_t count = ListCount(navigator.markList);
  for (uint16_t i = 2; i <= count; ++i) {
    if (ListGet(navigator.markList, i).view() == name)
      return true;
  }
  return false;
}

void markCommand(std::string_view upper) {
  Text<65> here = DirectoryOfDrive(CurrentDriveLetter());
  if (ListCount(navigator.markList) > 0 && ListGet(navigator.markList, 1).view() != here.view()) {
    clearMarks();
    ListAppend(navigator.markList, here.view());
  }
  SearchRecord& found = navigator.findRecord;
  for (FindFirst(patternOf(upper), kOrdinaryFiles, found); LastDosError == 0; FindNext(found)) {
    LongText name = LowerCase(found.name.view());
    if (name.view() == ".." || isMarked(name.view()))
      continue;
    if (ListCount(navigator.markList) == 0)
      ListAppend(navigator.markList, here.view());
    ListAppend(navigator.markList, name.view());
  }
  if (ListCount(navigator.markList) == 1)
    clearMarks();
}

// The support library's wildcard match does not let ".*" or a final "." match
// a name without an extension, as DOS users expect; that case is added here.
bool unmarkMatches(std::string_view pattern, std::string_view name) {
  if (WildcardMatch(pattern, name))
    return true;
  bool anyExtension = Occurs(".*", pattern) || (!pattern.empty() && pattern.back() == '.');
  return anyExtension && !Occurs(".", name);
}

void unmarkCommand(std::string_view upper) {
  LongText pattern = LowerCase(patternOf(upper));
  if (ListCount(navigator.markList) < 2)
    return;
  for (uint16_t i = ListCount(navigator.markList); i >= 2; --i) {
    if (unmarkMatches(pattern.view(), ListGet(navigator.markList, i).view())) {
      ListDelete(navigator.markList, i);
    }
  }
  if (ListCount(navigator.markList) == 1)
    clearMarks();
}

void pushdCommand() {
  if (HeapMaxAvail() < kPushdHeapNeed || ListCount(navigator.dirStack) >= kDirStackDepth) {
    ShowError("Insufficient room to save current path.");
    return;
  }
  Text<65> here = DirectoryOfDrive(CurrentDriveLetter());
  if (here.at(here.length() - 1) != ':')
    here.truncate(here.length() - 1);
  ListAppend(navigator.dirStack, here.view());
}

// A path that cannot be entered because the drive is not ready (a diskette
// taken out) may work again later, so it stays saved; one whose directory or
// drive is gone would block every older entry for ever, so it is dropped.
void popdCommand() {
  uint16_t top = ListCount(navigator.dirStack);
  if (top == 0) {
    ShowError("No paths have been saved by PUSHD.");
    return;
  }
  LongText path = ListGet(navigator.dirStack, top);
  DosError error = DosChangeDirectory(path.view());
  if (error == kDosOk) {
    DosSelectDrive(static_cast<uint8_t>(path.at(1) - 'A'));
    ListDelete(navigator.dirStack, top);
    navigator.currentDrive = CurrentDriveLetter();
    navigator.currentDirectory = DirectoryOfDrive(navigator.currentDrive);
  } else if (error >= kCriticalErrorBase) {
    ShowError(Text<78>("Cannot enter " + path + " now; it stays saved.").view());
  } else {
    ListDelete(navigator.dirStack, top);
    ShowError(Text<78>("Cannot enter " + path + "; dropped from saved paths.").view());
  }
}

void runCommandLine(std::string_view line) {
  if (!RunThroughCommandProcessor(line))
    navigator.commandFailed = true;
}

void autoexecGuard(std::string_view line) {
  if (AskYesNo("Did you really intend to execute AUTOEXEC.BAT?", &navigator.lastKey)) {
    runCommandLine(line);
  }
}

enum class Match { kPrefix, kWhole };

struct SegmentBuiltin {
  std::string_view keyword;
  Match match;
  void (*run)(std::string_view line, std::string_view upper);
};

const SegmentBuiltin kSegmentBuiltins[] = {
    {"MARK ", Match::kPrefix, [](std::string_view, std::string_view u) { markCommand(u); }},
    {"UNMARK ", Match::kPrefix, [](std::string_view, std::string_view u) { unmarkCommand(u); }},
    {"PUSHD", Match::kWhole, [](std::string_view, std::string_view) { pushdCommand(); }},
    {"POPD", Match::kWhole, [](std::string_view, std::string_view) { popdCommand(); }},
    {"AUTOEXEC.BAT", Match::kWhole, [](std::string_view s, std::string_view) { autoexecGuard(s); }},
};

}  // namespace

bool startedAsShell() {
  const auto& arguments = DosArguments();
  return !arguments.empty() && UpperCase(arguments.front()).view() == "SHELL";
}

void exitCommand() {
  if (startedAsShell())
    return;
  bool handedOver = writeCdFile();
  CrtClearScreen();
  ConsoleStop();
  std::exit(handedOver ? 0 : 1);
}

void memCommand() {
  ShowMessage((formatNumber(DosMaxAvail()) + " bytes free memory.").view());
}

void runSegment(std::string_view line) {
  LongText upper = UpperCase(line);
  for (const SegmentBuiltin& builtin : kSegmentBuiltins) {
    bool hit = builtin.match == Match::kPrefix ? upper.view().starts_with(builtin.keyword)
                                               : upper.view() == builtin.keyword;
    if (hit) {
      builtin.run(line, upper.view());
      return;
    }
  }
  runCommandLine(line);
}

void tabToNextScreen() {
  CrtClearScreen();
  navigator.screenMode =
      navigator.automenuPresent ? ScreenMode::kAutomenu : ScreenMode::kNavigation;
  navigator.pendingCommand.clear();
}

// The batch file is the one found at start-up, in the root of the drive that
// was current then, whichever drive the user is on now.
void runAutomenu() {
  RunThroughCommandProcessor(std::string(1, navigator.automenuDrive) + ":\\AUTOMENU.BAT");
  navigator.pendingCommand.clear();
  navigator.screenMode = ScreenMode::kNavigation;
}
