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

// Which screen the main loop runs next.
enum class ScreenMode : uint8_t { kNavigation, kCommandLine, kAutomenu };

struct NavigatorState {
  char currentDrive = 'C';
  Text<65> currentDirectory;
  Text<78> storedCommands[10];
  Text<12> matchPattern = "*.*";
  KeyPair lastKey;
  SearchRecord findRecord;
  bool deleteSafety = true;
  bool automenuPresent = false;
  char automenuDrive = 'C';  // the drive current at start-up, whose root was looked at
  ScreenMode screenMode = ScreenMode::kNavigation;
  Text<65> returnDirectory;
  Text<78> pendingCommand;
  Text<78> lastUserInput;
  StringList historyList;
  StringList dirStack;
  StringList driveSelections;
  StringList markList;
  int16_t lastDirIndex = -1;
  int16_t lastFileIndex = 255;
  // Set when a command line run through the command processor for the
  // pending command ended with a failure; the executor clears it.
  bool commandFailed = false;
  // The directory whose cut listing was reported last: the listing is read
  // again after every command, and the notice need not stop each of them.
  Text<65> cutListingReported;
  // Shown over the first navigation screen, then cleared: the session could
  // not start where ZARN was started (DosStartNotice).
  Text<78> startNotice;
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
  // Set by the reading when the directory held more entries than the
  // listing has room for (the rest were not stored).
  bool listingCut = false;
  // Set by the reading when the directory could be entered but not searched
  // (no read permission): the listing is empty for that reason.
  bool unreadable = false;
};

// What a key's action asks of the pass: go on reading keys, go back to the
// rebuild point (highlight by name, everything below the path line drawn
// again, the directory not read again), or end the pass.
enum class PassStep : uint8_t { kContinue, kRebuild, kEnd };

// Entry i of the listing (a directory for 0..255, a file for 256..5039).
Text<12> listingEntry(const NavigationPass& pass, int16_t index);
void setListingEntry(NavigationPass& pass, int16_t index, std::string_view name);

// Operations on the state shared by the navigation screen and the commands.

// Start-up steps of the state, after the title run: the current drive and
// directory, the defaults of every field and the four lists.
void startNavigatorState();
// Appends empty entries to driveSelections until the entry of currentDrive
// exists; false when the heap refused an append (the filling stops there and
// that drive's entry counts as empty).
bool fillDriveSelections();
// The driveSelections entry of currentDrive (after filling); empty if none.
LongText currentSelection();
// Stores the highlighted name of the pass (or the empty text when nothing is
// highlighted) as the entry of currentDrive.
void rememberSelection(const NavigationPass& pass);
// Puts the highlight on the remembered name (the text behind its last
// backslash), compared exactly with the directories and then the files;
// otherwise on the first directory, the first file, or nowhere (-1).
void restoreSelection(NavigationPass& pass);
// Levels of a directory form below its root: 0 for C:\, 2 for C:\DOS\UTIL\.
int16_t directoryDepth(std::string_view directory);
// Changes the DOS current drive and directory to a path ("D:" alone changes
// only the drive) and reads currentDrive and currentDirectory back. When DOS
// refuses, the refusal is shown with ShowError, the drive and directory stay
// as they were and the result is false.
bool enterDirectory(std::string_view path);
// True when entry 1 of markList equals currentDirectory exactly.
bool marksAreHere();
// Changes to a listed directory name, "..", "\" or a drive path, and updates
// currentDrive and currentDirectory; the entry of the new drive in
// driveSelections becomes the directory left by "..", else empty. False (and
// nothing changed, the refusal shown with ShowError) when DOS refuses.
bool changeDirectory(std::string_view target);
// Empties markList (frees and re-creates it with capacity 256).
void clearMarks();
