// The two panes of the navigation screen and the rest of its fixed layout:
// reading the current directory into the listing of a pass, and drawing the
// Directories pane (one page of 16), the Files pane (a window of 4 columns of
// 16), the item under the highlight, the KEY box and the delete-safety status.
//
// The listing holds at most 256 directories (entries 0..255) and 4784 files
// (entries 256..5039) in the order DOS returns them; the search stops at
// either limit and sets the pass's listingCut. Directory names are kept as DOS
// reports them, file names in lower case; "." is never listed.
#pragma once

#include <cstdint>

#include "navigator/navigator_state.h"

constexpr int16_t kLastDirectorySlot = 255;
constexpr int16_t kLastFileSlot = kListingEntries - 1;  // 5039

void readDirectories(NavigationPass& pass);
// Lists the files matching matchPattern; a pattern ending in ".!" is searched
// three times, with each "!" replaced by BAT, then COM, then EXE.
void readFiles(NavigationPass& pass);
// Both, as the pass reads them. The directories are searched alone and the
// files only up to the listing's limit, so a directory of a million files
// costs the reading of its table and little more.
void readListing(NavigationPass& pass);

// First entry of the shown page of directories and of the shown window of files.
int16_t directoriesPageStart(const NavigationPass& pass);
int16_t filesWindowStart(const NavigationPass& pass);
// True when the marks belong here and the name is one of them.
bool isMarked(std::string_view name);

void drawDirectoriesPane(const NavigationPass& pass);
void drawFilesPane(const NavigationPass& pass);
// Draws only the characters of the entry under the highlight, with the
// attribute of the pair for an unmarked (0) or a marked (1) item.
void drawItem(const NavigationPass& pass, const uint8_t pair[2]);
void drawKeyBox();
void drawSafetyStatus();
