// The command line screen (screenMode 1) and its list of previous commands.
//
// Rows 1-3 are the header: a frame titled with the current directory, the
// directory of the marks on its bottom edge, the remembered item on its top
// edge, and the command line on row 2. Rows 4-25 keep the output of the
// commands run from here until the next one runs. The screen ends when a
// command is pending (Enter, Ins, Enter in the list) or on Tab; the line typed
// so far lives only while the screen runs.
#pragma once

#include "library/support/text.h"

// The command line screen (screenMode 1).
void runCommandScreen();

// The ten stored commands under F1-F10: recall into a line, store a line.
// Both show the key's label on row 25.
void recallStoredCommand(int k, Text<78>& line);
void storeCommand(int k, const Text<78>& line);
