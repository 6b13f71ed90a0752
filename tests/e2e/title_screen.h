// ZARN runs its title program at every start, and the title waits for a key:
// whole-program tests that start ZARN wait until the title is on the screen,
// press a key, and then wait for the screen they expect.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/e2e/pty_harness.h"

// The mosaic of symbols uses block elements that code page 437 lacks (quadrants,
// eighths): the cells holding one.
inline int mosaicCells(const PtyProgram& p) {
  int n = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      char32_t g = p.cell(col, row).glyph;
      bool block = g >= 0x2580 && g <= 0x259F;
      n += block && Cp437FromGlyph(g) == '?' ? 1 : 0;
    }
  }
  return n;
}

// The graphic title's logo has a left edge of full blocks from row 3 to 13
// in half-blocks, and its picture as a mosaic of symbols has hundreds of
// blocks that code page 437 lacks; the text title ends in its version line.
inline bool showsTitle(const PtyProgram& p) {
  bool logo = true;
  for (int row = 3; row <= 13; ++row) {
    logo = logo && p.cell(1, row).ch == 0xDB;
  }
  return logo || mosaicCells(p) > 100 || p.rowText(25).rfind("Version ", 0) == 0;
}

// False when the title never came.
inline bool dismissTitle(PtyProgram& p) {
  return p.waitFor(showsTitle) && p.type(" ");
}

// The options of ZARN.EXE from the build's distribution folder, with C: mapped
// to driveC and started in the host directory workingDirectory.
inline PtyOptions distZarnOptions(const std::string& driveC, const std::string& workingDirectory) {
  PtyOptions options;
  const char* dist = std::getenv("ZARN_DIST");
  options.argv = {std::string(dist ? dist : ".") + "/ZARN.EXE"};
  options.setEnv = {{"ZARN_DRIVES", "C=" + driveC}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = workingDirectory;
  return options;
}
