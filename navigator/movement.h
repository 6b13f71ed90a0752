// Movement of the highlight on the navigation screen. The Directories pane is
// one column of pages of 16; the Files pane a grid of columns of 16 rows, to
// the right of it. Movement never wraps.
//
// c is the cursor index (0..D a directory, 256..L a file, -1 none), D the
// last directory index (-1 none) and L the last file index (255 none). A move
// that beeps leaves the cursor where it is; with no item at all every movement
// key beeps, and so does Ctrl-End when there is no directory to go to.
#pragma once

#include <cstdint>

enum PaneRedraw : uint8_t {
  kRedrawNone = 0,
  kRedrawDirectories = 1,
  kRedrawFiles = 2,
  kRedrawBoth = 3,
};

struct Movement {
  int16_t cursor;
  uint8_t redraw;  // PaneRedraw bits: the panes whose page or window changed
  bool beep;
};

// True for the scan codes of the movement keys.
bool isMovementKey(uint8_t scan);
// The effect of a movement key.
Movement moveCursor(uint8_t scan, int16_t c, int16_t D, int16_t L);
