/*
 * Works out where the highlight lands for a movement key, which panes must be drawn again, and
 * whether the key beeps instead. moveCursor looks the scan code up in kMovementKeys and runs the
 * rule for the pane that holds the cursor; the rules share one signature so that the table can
 * hold them. They keep no state and draw nothing, so the caller has to apply the Movement. The row
 * arithmetic serves both panes because the first file index, 256, is a multiple of 16.
 */
#include "navigator/movement.h"

#include <algorithm>
#include <iterator>

#include "navigator/navigator_state.h"
#include "platform/console/pc_key_codes.h"

namespace {

int16_t row(int16_t c) {
  return static_cast<int16_t>(c % 16);
}
// Clearing the low four bits gives the first index of a page or column: 39 becomes 32 and 275
// becomes 272.
int16_t top(int16_t c) {
  return static_cast<int16_t>(c & ~15);
}
int16_t bottom(int16_t c) {
  return static_cast<int16_t>(c | 15);
}
int16_t smaller(int a, int b) {
  return static_cast<int16_t>(std::min(a, b));
}
bool inLastFileColumn(int16_t c, int16_t L) {
  return top(c) == top(L);
}

Movement beep(int16_t c) {
  return {c, kRedrawNone, true};
}
Movement to(int c, uint8_t redraw = kRedrawNone) {
  return {static_cast<int16_t>(c), redraw, false};
}

// Directories pane rules.
Movement upDirectories(int16_t c, int16_t, int16_t) {
  if (c == 0)
    return beep(c);
  // Landing on row 15 from below means a page edge was crossed, as from 16 to 15, so the previous
  // page must be drawn.
  return to(c - 1, row(c - 1) == 15 ? kRedrawDirectories : kRedrawNone);
}
Movement downDirectories(int16_t c, int16_t D, int16_t) {
  if (c == D)
    return beep(c);
  return to(c + 1, row(c + 1) == 0 ? kRedrawDirectories : kRedrawNone);
}
Movement pageUpDirectories(int16_t c, int16_t, int16_t) {
  if (c == 0)
    return beep(c);
  // Entry 0 has already beeped, so a cursor on row 0 is at least 16 and the result cannot go
  // negative: 39 goes to 32, then 16, then 0.
  return to(row(c) == 0 ? c - 16 : top(c), kRedrawDirectories);
}
Movement pageDownDirectories(int16_t c, int16_t D, int16_t) {
  if (c == D)
    return beep(c);
  // From the bottom row the cursor moves a whole page, cut at D: with D 39, 15 goes to 31 and 31
  // goes to 39.
  if (row(c) == 15)
    return to(smaller(D, c + 16), kRedrawDirectories);
  return to(smaller(D, bottom(c)));
}
Movement leftDirectories(int16_t c, int16_t, int16_t) {
  return beep(c);
}
Movement rightDirectories(int16_t c, int16_t, int16_t L) {
  if (L < kFirstFileIndex)
    return beep(c);
  // The row is kept if column 0 has it: 18 is row 2 and gives 258, while 9 with L 260 would give
  // 265 and is cut to 260.
  return to(smaller(kFirstFileIndex + row(c), L), kRedrawDirectories);
}
Movement homeDirectories(int16_t c, int16_t, int16_t) {
  return beep(c);
}

// Files pane rules.
Movement upFiles(int16_t c, int16_t, int16_t) {
  if (row(c) == 0)
    return beep(c);
  return to(c - 1);
}
Movement downFiles(int16_t c, int16_t, int16_t L) {
  if (c == L || row(c) == 15)
    return beep(c);
  return to(c + 1);
}
Movement pageUpFiles(int16_t c, int16_t, int16_t) {
  return to(top(c));
}
Movement pageDownFiles(int16_t c, int16_t, int16_t L) {
  if (c == L || row(c) == 15)
    return beep(c);
  return to(smaller(L, bottom(c)));
}
Movement leftFiles(int16_t c, int16_t D, int16_t) {
  // The Files window shifts back only when the target is in the fourth column or beyond: 322 to
  // 306 redraws, 306 to 290 does not.
  if (c >= kFirstFileIndex + 16)
    return to(c - 16, c - 16 >= 304 ? kRedrawFiles : kRedrawNone);
  if (D < 0)
    return beep(c);
  return to(smaller(row(c), D), kRedrawDirectories);
}
Movement rightFiles(int16_t c, int16_t, int16_t L) {
  // moveCursor has already beeped for the last column, so the cut at L still lands in the next
  // column: 262 with L 275 gives 275 instead of 278.
  int16_t next = smaller(c + 16, L);
  return to(next, next >= 320 ? kRedrawFiles : kRedrawNone);
}
Movement homeFiles(int16_t c, int16_t D, int16_t L) {
  if (D >= 0)
    return to(smaller(row(c), D), kRedrawBoth);
  return to(smaller(kFirstFileIndex + row(c), L), kRedrawFiles);
}

// Rules that do not depend on the pane.
Movement endAnywhere(int16_t c, int16_t, int16_t L) {
  if (L < kFirstFileIndex || inLastFileColumn(c, L))
    return beep(c);
  return to(smaller(top(L) + row(c), L), kRedrawBoth);
}
Movement firstItem(int16_t c, int16_t D, int16_t L) {
  if (c == 0)
    return beep(c);
  return to(D >= 0 ? 0 : (L >= kFirstFileIndex ? kFirstFileIndex : -1), kRedrawBoth);
}
Movement lastDirectory(int16_t c, int16_t D, int16_t) {
  if (c == D || D < 0)
    return beep(c);
  return to(D, kRedrawBoth);
}

using Rule = Movement (*)(int16_t c, int16_t D, int16_t L);

struct MovementKey {
  uint8_t scan;
  Rule inDirectories;
  Rule inFiles;
  bool checksLastFileColumn;  // beeps first when c is in the last file column
};

constexpr MovementKey kMovementKeys[] = {
    {kScanUp, upDirectories, upFiles, false},
    {kScanDown, downDirectories, downFiles, false},
    {kScanPgUp, pageUpDirectories, pageUpFiles, false},
    {kScanPgDn, pageDownDirectories, pageDownFiles, false},
    {kScanLeft, leftDirectories, leftFiles, false},
    {kScanRight, rightDirectories, rightFiles, true},
    {kScanHome, homeDirectories, homeFiles, false},
    {kScanEnd, endAnywhere, endAnywhere, false},
    {kScanCtrlHome, firstItem, firstItem, false},
    {kScanCtrlPgUp, firstItem, firstItem, false},
    {kScanCtrlEnd, lastDirectory, lastDirectory, false},
    {kScanCtrlPgDn, lastDirectory, lastDirectory, false},
};

const MovementKey* findKey(uint8_t scan) {
  auto it = std::find_if(std::begin(kMovementKeys), std::end(kMovementKeys),
                         [scan](const MovementKey& k) { return k.scan == scan; });
  return it == std::end(kMovementKeys) ? nullptr : it;
}

}  // namespace

bool isMovementKey(uint8_t scan) {
  return findKey(scan) != nullptr;
}

Movement moveCursor(uint8_t scan, int16_t c, int16_t D, int16_t L) {
  const MovementKey* key = findKey(scan);
  // A cursor of -1 must stop here, because the rules take its row and the remainder of a negative
  // index is negative.
  if (key == nullptr || c < 0)
    return beep(c);
  if (key->checksLastFileColumn && inLastFileColumn(c, L))
    return beep(c);
  return c < kFirstFileIndex ? key->inDirectories(c, D, L) : key->inFiles(c, D, L);
}
