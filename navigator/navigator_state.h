// NavigatorState: the navigator's one global record, read and written directly
// by the navigation screen, the commands and the command line screen. It lives
// for the whole run; nothing of it is saved. NavigationPass is the state of
// one pass of the navigation screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/dos/dos_search.h"
#include "library/screen/key_pair.h"
#include "library/support/dos_memory.h"
#include "library/support/string_list.h"
#include "library/support/text.h"

struct NavigatorState {
  char currentDrive = 'C';
  Text<65> currentDirectory;
  Text<78> storedCommands[10];
  Text<12> matchPattern = "*.*";
  KeyPair lastKey;
  SearchRecord findRecord;
  bool deleteSafety = true;
  bool automenuPresent = false;
  uint8_t screenMode = 0;  // 0 navigation, 1 command line, 2 run \AUTOMENU.BAT
  Text<65> returnDirectory;
  Text<78> pendingCommand;
  Text<78> lastUserInput;
  StringList historyList;
  StringList dirStack;
  StringList driveSelections;
  StringList markList;
  int16_t lastDirIndex = -1;
  int16_t lastFileIndex = 255;
};

extern NavigatorState navigator;

constexpr int kListingEntries = 5040;
constexpr int kListingEntryBytes = 13;
constexpr int kListingBytes = kListingEntries * kListingEntryBytes;  // 65,520
constexpr int16_t kFirstFileIndex = 256;

struct NavigationPass {
  // 5040 entries of 13 bytes, each a counted string of at most 12 characters,
  // in a block of conventional memory obtained for the pass.
  FarPointer listingBuffer;
  int16_t cursorIndex = -1;
  int16_t directoryDepth = 0;
  uint8_t normalColours[2] = {0x07, 0x09};
  uint8_t highlightColours[2] = {0x70, 0xF0};
  Text<12> savedPattern;
};

// Operations on the state shared by the navigation screen and the commands.
// The driveSelections entry of currentDrive (after filling); empty if none.
LongText currentSelection();
// True when entry 1 of markList equals currentDirectory exactly.
bool marksAreHere();
// Changes to a listed directory name, "..", "\" or a drive path, and updates
// currentDrive and currentDirectory; false (and nothing changed) when DOS
// refuses the change.
bool changeDirectory(std::string_view target);
// Empties markList (frees and re-creates it with capacity 256).
void clearMarks();
