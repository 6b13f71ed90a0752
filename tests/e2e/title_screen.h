// ZARN runs its title program at every start, and the title waits for a key:
// whole-program tests that start ZARN wait until the title is on the screen,
// press a key, and then wait for the screen they expect.
#pragma once

#include "tests/e2e/pty_harness.h"

// The graphic title's logo has a left edge of full blocks from row 3 to 13;
// the text title ends in its version line.
inline bool showsTitle(const PtyProgram& p) {
  bool logo = true;
  for (int row = 3; row <= 13; ++row) {
    logo = logo && p.cell(1, row).ch == 0xDB;
  }
  return logo || p.rowText(25).rfind("Version ", 0) == 0;
}

// False when the title never came.
inline bool dismissTitle(PtyProgram& p) {
  return p.waitFor(showsTitle) && p.type(" ");
}
