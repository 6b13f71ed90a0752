/*
 * Reads the current directory into the listing of a pass and paints that listing with the fixed
 * parts of the navigation screen. Reading comes first: it sets lastDirIndex and lastFileIndex,
 * which bound the drawing loops and supply the counts on the frames. Directories and files share
 * one index range, split at kFirstFileIndex, and the cursor's index alone decides which page or
 * window is shown. The searches share navigator.findRecord, so one must end before the next
 * begins.
 */
#include "navigator/directory_panes.h"

#include <string>

#include "library/dos/dos_search.h"
#include "library/dos/dos_services.h"
#include "library/screen/text_windows.h"
#include "library/support/string_utils.h"
#include "navigator/config_block.h"
#include "navigator/listing_identity.h"
#include "platform/dos/find.h"

namespace {

constexpr uint8_t kSearchFiles = 0x00;
constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kSafetyAttr = 0x09;
constexpr char kHorizontalLine = '\xC4';
constexpr std::string_view kSingleLine = "\xDA";
// The ends of a search that read the directory: no (more) matching names.
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kNoMoreFiles = 18;

// After a search loop: any other end means the directory could not be read.
void noteSearchEnd(NavigationPass& pass) {
  // The flag is only ever raised here, so a failed search stays noted when a later one succeeds.
  if (LastDosError != kNoMoreFiles && LastDosError != kFileNotFound)
    pass.unreadable = true;
}

// Stores a directory name; false (and the cut noted) when the directories are full.
bool addDirectory(NavigationPass& pass, std::string_view name) {
  // Testing before the increment means a directory that exactly fills the 256 slots is not
  // reported as cut; only a further name sets the flag.
  if (navigator.lastDirIndex == kLastDirectorySlot) {
    pass.listingCut = true;
    return false;
  }
  ++navigator.lastDirIndex;
  setListingEntry(pass, navigator.lastDirIndex, name);
  // The identity comes from the record of the current match, so it must be taken before FindNext
  // moves on.
  setListingIdentity(navigator.lastDirIndex, FoundIdentity(navigator.findRecord));
  return true;
}

// Stores a file name in lower case; false (and the cut noted) when the files are full.
bool addFile(NavigationPass& pass, std::string_view name) {
  if (navigator.lastFileIndex == kLastFileSlot) {
    pass.listingCut = true;
    return false;
  }
  ++navigator.lastFileIndex;
  setListingEntry(pass, navigator.lastFileIndex, LowerCase(name).view());
  setListingIdentity(navigator.lastFileIndex, FoundIdentity(navigator.findRecord));
  return true;
}

// One search of the files; false when the listing became full.
bool searchFiles(NavigationPass& pass, std::string_view pattern) {
  SearchRecord& found = navigator.findRecord;
  for (FindFirst(pattern, kSearchFiles, found); LastDosError == 0; FindNext(found)) {
    // A full listing returns without noteSearchEnd: LastDosError is still 0 at that point, which
    // would be taken for an unreadable directory.
    if (found.name != "." && !addFile(pass, found.name.view()))
      return false;
  }
  noteSearchEnd(pass);
  return true;
}

// A count on the bottom edge of a frame: right-aligned in 5 characters, the
// padding drawn as the frame's own line.
void writeCount(uint8_t column, int count) {
  // Five cells hold the largest count, 4784. A count of 37 is drawn as three line characters and
  // "37"; a negative one becomes 0.
  std::string digits = std::to_string(count < 0 ? 0 : count);
  std::string cell(digits.size() < 5 ? 5 - digits.size() : 0, kHorizontalLine);
  WriteAt(column, 20, kFrameAttr, cell + digits);
}

bool markedHere(bool here, std::string_view name) {
  // A hit at position 1 does not count as a mark; marks start at the second list entry.
  return here && ListFind(navigator.markList, name) >= 2;
}

}  // namespace

void readDirectories(NavigationPass& pass) {
  navigator.lastDirIndex = -1;
  SearchRecord& found = navigator.findRecord;
  for (FindFirst("*.*", kAttrDirectory | kFindDirectoriesOnly, found); LastDosError == 0;
       FindNext(found)) {
    // The attribute must equal the directory bit exactly, so a directory that is also hidden or
    // system is left out. ".." passes and takes a slot.
    if (found.name == "." || found.attr != kAttrDirectory)
      continue;
    if (!addDirectory(pass, found.name.view()))
      return;
  }
  noteSearchEnd(pass);
}

void readFiles(NavigationPass& pass) {
  navigator.lastFileIndex = kFirstFileIndex - 1;
  std::string_view pattern = navigator.matchPattern.view();
  // The size test keeps the subtraction from wrapping on a one-character pattern. "*.!" becomes
  // "*.BAT", "*.COM" and "*.EXE", whose matches are appended in that order.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".!") {
    for (std::string_view extension : {"BAT", "COM", "EXE"}) {
      if (!searchFiles(pass, ReplaceAll("!", extension, pattern).view()))
        return;
    }
  } else {
    searchFiles(pass, pattern);
  }
}

void readListing(NavigationPass& pass) {
  readDirectories(pass);
  readFiles(pass);
}

int16_t directoriesPageStart(const NavigationPass& pass) {
  int16_t c = pass.cursorIndex;
  // Clearing the low four bits gives the page start: entry 37 is on the page from 32. With the
  // cursor on a file, the first page is shown.
  return (c >= 16 && c <= kLastDirectorySlot) ? static_cast<int16_t>(c & ~15) : 0;
}

int16_t filesWindowStart(const NavigationPass& pass) {
  int16_t c = pass.cursorIndex;
  // Entries 256 to 319 fill the first window. From 320 on, the window starts three columns before
  // the cursor's column: 321 gives 273, rounded down to 272, which keeps the cursor in the fourth
  // column.
  return c < 320 ? kFirstFileIndex : static_cast<int16_t>((c - 48) & ~15);
}

bool isMarked(std::string_view name) {
  return markedHere(marksAreHere(), name);
}

void drawDirectoriesPane(const NavigationPass& pass) {
  ClearBox(1, 3, 14, 20);
  DrawFrame(1, 3, 14, 20, kSingleLine, kFrameAttr, "Directories");
  // Below the root, entry 0 is "..", which is not counted, so the last index is itself the count.
  // At the root, five directories end at index 4 and one is added.
  writeCount(9, pass.directoryDepth > 0 ? navigator.lastDirIndex : navigator.lastDirIndex + 1);
  bool here = marksAreHere();
  int16_t first = directoriesPageStart(pass);
  for (int16_t i = 0; i < 16 && first + i <= navigator.lastDirIndex; ++i) {
    Text<12> name = listingEntry(pass, first + i);
    WriteAt(2, 4 + i, pass.normalColours[markedHere(here, name.view())], name.view());
  }
}

void drawFilesPane(const NavigationPass& pass) {
  ClearBox(16, 3, 80, 20);
  DrawFrame(16, 3, 80, 20, kSingleLine, kFrameAttr, "Files");
  writeCount(75, navigator.lastFileIndex - (kFirstFileIndex - 1));
  if (navigator.lastFileIndex < kFirstFileIndex)
    return;
  bool here = marksAreHere();
  int16_t first = filesWindowStart(pass);
  for (int16_t p = 0; p < 64 && first + p <= navigator.lastFileIndex; ++p) {
    Text<12> name = listingEntry(pass, first + p);
    // Files run down each column first: p = 37 lands in column 49, row 9.
    WriteAt(17 + 16 * (p / 16), 4 + p % 16, pass.normalColours[markedHere(here, name.view())],
            name.view());
  }
}

void drawItem(const NavigationPass& pass, const uint8_t pair[2]) {
  int16_t c = pass.cursorIndex;
  uint8_t column;
  if (c >= 0 && c < kFirstFileIndex) {
    if (navigator.lastDirIndex < 0)
      return;
    column = 2;
  } else if (c >= kFirstFileIndex) {
    if (navigator.lastFileIndex < kFirstFileIndex)
      return;
    // This must agree with filesWindowStart: from entry 320 the highlight is in the fourth column,
    // at 65. The row can use c % 16 because every page and window starts at a multiple of 16.
    column = c < 320 ? static_cast<uint8_t>(17 + 16 * ((c - kFirstFileIndex) / 16)) : 65;
  } else {
    return;
  }
  Text<12> name = listingEntry(pass, c);
  WriteAt(column, static_cast<uint8_t>(4 + c % 16), pair[isMarked(name.view())], name.view());
}

void drawKeyBox() {
  DrawFrame(1, 21, 80, 25, kSingleLine, kFrameAttr, "KEY");
  ClearBox(2, 22, 79, 24);
  const ConfigBlock& block = config();
  for (uint8_t line = 0; line < 3; ++line) {
    WriteAt(2, static_cast<uint8_t>(22 + line), kTextAttr, block.helpLines[line].text().view());
  }
}

void drawSafetyStatus() {
  // The ON text is one character shorter and starts at column 68, so without clearing, the "D" of
  // the OFF text would remain at 67.
  ClearBox(67, 1, 80, 1);
  if (navigator.deleteSafety) {
    WriteAt(68, 1, kSafetyAttr, "Del Safety ON");
  } else {
    WriteAt(67, 1, kSafetyAttr, "Del Safety OFF");
  }
}
