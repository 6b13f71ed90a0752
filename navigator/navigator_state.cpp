/*
 * Keeps track of where the navigator stands and which name was highlighted on each drive. The
 * listing has two fixed index ranges, directories from 0 and files from 256, whose last used
 * indexes sit in the global record. rememberSelection saves a highlighted name, changeDirectory
 * replaces it after a successful move, and restoreSelection turns it back into a cursor index.
 * startNavigatorState must run first, since it creates the lists the others use.
 */
#include "navigator/navigator_state.h"

#include <cstring>
#include <string>

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "navigator/listing_identity.h"
#include "platform/dos/drives.h"
#include "platform/text/ascii.h"

NavigatorState navigator;

namespace {

// Entries lie back to back, so entry 256, the first file, starts at byte 13 * 256 = 3328.
uint8_t* entryAddress(const NavigationPass& pass, int16_t index) {
  return FarAddress(pass.listingBuffer) + kListingEntryBytes * index;
}

// Indexes between lastDirIndex and 256 hold no current entry, so both ranges are tested; an empty
// range fails by itself, as 255 lies below the first file index.
bool highlightsEntry(const NavigationPass& pass) {
  int16_t c = pass.cursorIndex;
  return (c >= 0 && c <= navigator.lastDirIndex) ||
         (c >= kFirstFileIndex && c <= navigator.lastFileIndex);
}

// List entries count from 1: 'A' is 65 and gives 1, 'C' gives 3.
uint16_t driveEntry() {
  return static_cast<uint16_t>(navigator.currentDrive - 64);
}

bool startsWithDrive(std::string_view path) {
  char letter = path.empty() ? 0 : AsciiUpper(path[0]);
  return path.size() >= 2 && path[1] == ':' && letter >= 'A' && letter <= 'Z';
}

}  // namespace

Text<12> listingEntry(const NavigationPass& pass, int16_t index) {
  const uint8_t* entry = entryAddress(pass, index);
  return Text<12>(
      std::string_view(reinterpret_cast<const char*>(entry + 1), entry[0] < 12 ? entry[0] : 12));
}

void setListingEntry(NavigationPass& pass, int16_t index, std::string_view name) {
  uint8_t* entry = entryAddress(pass, index);
  Text<12> text(name);
  entry[0] = static_cast<uint8_t>(text.length());
  std::memcpy(entry + 1, text.data(), text.length());
}

void startNavigatorState() {
  navigator.lastUserInput.clear();
  navigator.currentDrive = CurrentDriveLetter();
  navigator.currentDirectory = DirectoryOfDrive(navigator.currentDrive);
  navigator.returnDirectory.clear();
  navigator.screenMode = ScreenMode::kNavigation;
  navigator.deleteSafety = true;
  navigator.matchPattern = "*.*";
  // Each index is one below the start of its range, which makes both ranges empty until a listing
  // is read.
  navigator.lastDirIndex = -1;
  navigator.lastFileIndex = 255;
  ListCreate(navigator.historyList, 20);
  ListCreate(navigator.dirStack, 5);
  ListCreate(navigator.driveSelections, 4);
  ListCreate(navigator.markList, 256);
  for (Text<78>& stored : navigator.storedCommands)
    stored.clear();
  navigator.automenuDrive = navigator.currentDrive;
  // The leading backslash without a drive letter means the root of the current drive, whatever the
  // current directory is.
  navigator.automenuPresent = PathExists("\\AUTOMENU.BAT");
}

bool fillDriveSelections() {
  while (ListCount(navigator.driveSelections) < driveEntry()) {
    uint16_t before = ListCount(navigator.driveSelections);
    ListAppend(navigator.driveSelections, "");
    // An unchanged count means the append was refused; without this test the loop would never end.
    if (ListCount(navigator.driveSelections) == before)
      return false;
  }
  return true;
}

LongText currentSelection() {
  if (!fillDriveSelections())
    return LongText();
  return ListGet(navigator.driveSelections, driveEntry());
}

void rememberSelection(const NavigationPass& pass) {
  if (!fillDriveSelections())
    return;
  Text<12> name;
  if (highlightsEntry(pass))
    name = listingEntry(pass, pass.cursorIndex);
  ListSet(navigator.driveSelections, driveEntry(), name.view());
  rememberSelectionIdentity(navigator.currentDrive, name.view(),
                            highlightsEntry(pass) ? listingIdentity(pass.cursorIndex) : 0);
}

void restoreSelection(NavigationPass& pass) {
  LongText remembered = currentSelection();
  if (!remembered.empty()) {
    std::string_view name = remembered.view();
    size_t slash = name.rfind('\\');
    // After going up from C:\WORK\TMP the entry is that whole path, while the listing holds just
    // TMP.
    if (slash != std::string_view::npos)
      name.remove_prefix(slash + 1);
    for (int16_t i = 0; i <= navigator.lastDirIndex; ++i) {
      if (listingEntry(pass, i) == name) {
        pass.cursorIndex = i;
        return;
      }
    }
    for (int16_t i = kFirstFileIndex; i <= navigator.lastFileIndex; ++i) {
      if (listingEntry(pass, i) == name) {
        pass.cursorIndex = i;
        return;
      }
    }
  }
  if (navigator.lastDirIndex >= 0) {
    pass.cursorIndex = 0;
  } else if (navigator.lastFileIndex >= kFirstFileIndex) {
    pass.cursorIndex = kFirstFileIndex;
  } else {
    pass.cursorIndex = -1;
  }
}

int16_t directoryDepth(std::string_view directory) {
  if (directory.size() >= 2 && directory[directory.size() - 2] == ':')
    return 0;
  int16_t slashes = 0;
  for (char c : directory)
    slashes += c == '\\';
  return static_cast<int16_t>(slashes - 1);
}

bool enterDirectory(std::string_view path) {
  uint8_t startDrive = DosGetCurrentDrive();
  DosError error = kDosOk;
  if (startsWithDrive(path)) {
    uint8_t drive = static_cast<uint8_t>(AsciiUpper(path[0]) - 'A');
    DosSelectDrive(drive);
    std::string ignored;
    if (DosGetCurrentDrive() != drive) {
      error = kDosInvalidDrive;
    } else if (path.size() == 2) {
      // A drive alone: it must still be readable to count as entered.
      error = DosGetCurrentDirectory(0, &ignored);
    }
  }
  if (error == kDosOk && !(startsWithDrive(path) && path.size() == 2)) {
    error = DosChangeDirectory(path);
  }
  // With a path such as D:\NOWHERE the drive is already switched when the directory is refused, so
  // the starting drive is selected again before the state is read back.
  if (error != kDosOk)
    DosSelectDrive(startDrive);
  navigator.currentDrive = CurrentDriveLetter();
  navigator.currentDirectory = DirectoryOfDrive(navigator.currentDrive);
  if (error != kDosOk) {
    ShowError("Directory can not be entered.");
    return false;
  }
  return true;
}

bool marksAreHere() {
  return ListFind(navigator.markList, navigator.currentDirectory.view()) == 1;
}

bool changeDirectory(std::string_view target) {
  fillDriveSelections();
  bool up = target == "..";
  Text<65> leftPath = navigator.currentDirectory;
  leftPath.truncate(leftPath.length() - 1);
  if (!enterDirectory(target))
    return false;
  // The current drive may be another one now, whose entry need not exist yet.
  if (fillDriveSelections()) {
    ListSet(navigator.driveSelections, driveEntry(), up ? leftPath.view() : std::string_view());
  }
  return true;
}

void clearMarks() {
  ListFree(navigator.markList);
  ListCreate(navigator.markList, 256);
}
