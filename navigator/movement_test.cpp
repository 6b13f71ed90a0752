/*
 * Checks moveCursor against a table of key presses, each with the indexes before it and the exact
 * Movement expected after it. One loop runs the whole table, and since moveCursor keeps no state
 * the cases do not depend on their order. The groups differ in what is listed: directories alone,
 * a short last file column, enough files to move the window, and nothing at all.
 */
#include "navigator/movement.h"

#include <gtest/gtest.h>

namespace {

// The codes are written out here instead of taken from the key code header, so a wrong constant or
// a swapped table row there shows up as a failing case.
constexpr uint8_t kUp = 0x48, kDown = 0x50, kPgUp = 0x49, kPgDn = 0x51, kLeft = 0x4B, kRight = 0x4D,
                  kHome = 0x47, kEnd = 0x4F, kCtrlHome = 0x77, kCtrlPgUp = 0x84, kCtrlEnd = 0x75,
                  kCtrlPgDn = 0x76;
// Names the last value of a row where a beep is expected; those rows also expect the starting
// index and kRedrawNone.
constexpr bool kBeeps = true;

// The fields after the text follow the argument order of moveCursor, then the three fields of
// Movement, so a row reads from input to result.
struct Case {
  const char* what;
  uint8_t scan;
  int16_t c, D, L;
  int16_t expected;
  uint8_t redraw;
  bool beep;
};

TEST(Movement, FollowsTheTableAndNeverWraps) {
  // An L of 255 stands for no file and a D of -1 for no directory. Directories 0..39 make pages
  // starting at 0, 16 and 32, the last one short. Files 256..275 make a full column and one of
  // four rows, so Right from 262 finds no row 6 and takes 275. Files 256..355 make seven columns;
  // End from row 2 gives 352 + 2 = 354.
  const Case cases[] = {
      // 40 directories (0..39), no file.
      {"PgDn within the first page", kPgDn, 3, 39, 255, 15, kRedrawNone, false},
      {"PgDn on row 15 shows page 2", kPgDn, 15, 39, 255, 31, kRedrawDirectories, false},
      {"PgDn to the last directory", kPgDn, 31, 39, 255, 39, kRedrawDirectories, false},
      {"PgDn on the last directory", kPgDn, 39, 39, 255, 39, kRedrawNone, kBeeps},
      {"PgUp to the top of its page", kPgUp, 39, 39, 255, 32, kRedrawDirectories, false},
      {"PgUp from a top row", kPgUp, 32, 39, 255, 16, kRedrawDirectories, false},
      {"PgUp into the first page", kPgUp, 16, 39, 255, 0, kRedrawDirectories, false},
      {"PgUp on entry 0", kPgUp, 0, 39, 255, 0, kRedrawNone, kBeeps},
      {"Down into the next page", kDown, 15, 39, 255, 16, kRedrawDirectories, false},
      {"Up into the previous page", kUp, 16, 39, 255, 15, kRedrawDirectories, false},
      {"Down within a page", kDown, 3, 39, 255, 4, kRedrawNone, false},
      {"Down on the last directory", kDown, 39, 39, 255, 39, kRedrawNone, kBeeps},
      {"Up on the first directory", kUp, 0, 39, 255, 0, kRedrawNone, kBeeps},
      {"Left in the Directories pane", kLeft, 5, 39, 275, 5, kRedrawNone, kBeeps},
      {"Home in the Directories pane", kHome, 5, 39, 275, 5, kRedrawNone, kBeeps},
      {"Right with no file", kRight, 5, 39, 255, 5, kRedrawNone, kBeeps},
      {"End with no file", kEnd, 5, 39, 255, 5, kRedrawNone, kBeeps},
      // 20 files (256..275).
      {"Right to a missing row takes the last file", kRight, 262, 2, 275, 275, kRedrawNone, false},
      {"Left keeps the row", kLeft, 275, 2, 275, 259, kRedrawNone, false},
      {"Left from column 0 to the last directory", kLeft, 259, 2, 275, 2, kRedrawDirectories,
       false},
      {"Left from column 0 to the same row", kLeft, 259, 5, 275, 3, kRedrawDirectories, false},
      {"Left from column 0 with no directory", kLeft, 259, -1, 275, 259, kRedrawNone, kBeeps},
      {"Right in the last column", kRight, 275, 2, 275, 275, kRedrawNone, kBeeps},
      {"Up on row 0 of a column", kUp, 272, 2, 275, 272, kRedrawNone, kBeeps},
      {"Down on row 15 of a column", kDown, 271, 2, 275, 271, kRedrawNone, kBeeps},
      {"Down on the last file", kDown, 275, 2, 275, 275, kRedrawNone, kBeeps},
      {"PgUp in a column, also at its top", kPgUp, 256, 2, 275, 256, kRedrawNone, false},
      {"PgDn to the last file of a short column", kPgDn, 273, 2, 275, 275, kRedrawNone, false},
      {"Right from a directory into column 0", kRight, 18, 39, 275, 258, kRedrawDirectories, false},
      {"Right from a directory, row past the last file", kRight, 9, 39, 260, 260,
       kRedrawDirectories, false},
      // 100 files (256..355): the window moves at the fourth column.
      {"Right to column 3 keeps the window", kRight, 290, 2, 355, 306, kRedrawNone, false},
      {"Right to column 4 moves the window", kRight, 306, 2, 355, 322, kRedrawFiles, false},
      {"Left back to column 3 moves it back", kLeft, 322, 2, 355, 306, kRedrawFiles, false},
      {"Left to column 2 keeps the window", kLeft, 306, 2, 355, 290, kRedrawNone, false},
      // Home, End, Ctrl-Home, Ctrl-End.
      {"Home to the directory of the row", kHome, 262, 9, 275, 6, kRedrawBoth, false},
      {"Home to the last directory", kHome, 262, 2, 275, 2, kRedrawBoth, false},
      {"Home with no directory", kHome, 273, -1, 275, 257, kRedrawFiles, false},
      {"End to the same row of the last column", kEnd, 3, 9, 275, 275, kRedrawBoth, false},
      {"End to the last column's row", kEnd, 2, 9, 355, 354, kRedrawBoth, false},
      {"End in the last column", kEnd, 354, 9, 355, 354, kRedrawNone, kBeeps},
      {"Ctrl-Home from file column 6", kCtrlHome, 354, 3, 400, 0, kRedrawBoth, false},
      {"Ctrl-PgUp with no directory", kCtrlPgUp, 300, -1, 400, 256, kRedrawBoth, false},
      {"Ctrl-Home on entry 0", kCtrlHome, 0, 3, 400, 0, kRedrawNone, kBeeps},
      {"Ctrl-End from the Files pane", kCtrlEnd, 300, 3, 400, 3, kRedrawBoth, false},
      {"Ctrl-PgDn on the last directory", kCtrlPgDn, 3, 3, 400, 3, kRedrawNone, kBeeps},
      {"Ctrl-End with no directory stays", kCtrlEnd, 300, -1, 400, 300, kRedrawNone, kBeeps},
      // Nothing listed: no key touches an entry.
      {"Down with nothing listed", kDown, -1, -1, 255, -1, kRedrawNone, kBeeps},
      {"Ctrl-Home with nothing listed", kCtrlHome, -1, -1, 255, -1, kRedrawNone, kBeeps},
  };
  // The EXPECT checks let the loop go on after a failure, and the text of the case tells which row
  // failed.
  for (const Case& k : cases) {
    Movement m = moveCursor(k.scan, k.c, k.D, k.L);
    EXPECT_EQ(m.cursor, k.expected) << k.what;
    // The redraw bits must match exactly, so drawing a pane too many fails just as drawing one too
    // few does. Home from 262 with D 9, for example, expects both panes, while Left from 259
    // expects the Directories pane alone.
    EXPECT_EQ(m.redraw, k.redraw) << k.what;
    EXPECT_EQ(m.beep, k.beep) << k.what;
  }
}

}  // namespace
