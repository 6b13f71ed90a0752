/*
 * Lets the user pick an entry from a boxed list with a bar, by the entry's first letter, or leave
 * with a key the caller names. setUp measures the entries, collects the hotkeys and fits the box
 * to the screen; the loop then redraws, reads a key and tries it as hotkey, Enter, bar move and
 * exit key. Entries are numbered from 1, and chosen changes just for a hotkey or Enter, so any
 * other way out returns the caller's value. The last key goes back through key to tell the caller
 * how the choice ended.
 */
#include "installer/chooser.h"

#include <algorithm>
#include <array>

#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "library/support/min_max.h"
#include "library/support/string_utils.h"
#include "platform/console/pc_key_codes.h"
#include "platform/text/ascii.h"

namespace {

constexpr uint8_t kLastColumn = 80;
constexpr uint8_t kLastRow = 25;
// chosen is eight bits wide, so no later entry could be reported.
constexpr uint16_t kMostEntries = 255;

struct Chooser {
  StringList* list = nullptr;
  uint16_t count = 0;
  uint8_t chosen = 0;
  int16_t width = 0;
  uint8_t left = 1;
  uint8_t top = 1;
  uint16_t rowsShown = 0;
  uint16_t firstShown = 1;
  uint16_t bar = 1;
  bool exitAtEdge = false;
  std::array<uint8_t, 256> hotkeys{};
  bool hotkeysUsable = true;
};

bool isEmptyEntry(Chooser& c, uint16_t index) {
  return ListGet(*c.list, index).empty();
}

// Entries scrolled out of view are skipped here, so callers may pass any index. The padding to the
// full width wipes a longer entry drawn on that row before.
void drawEntry(Chooser& c, uint16_t index, bool withBar) {
  if (index < c.firstShown || index >= c.firstShown + c.rowsShown)
    return;
  bool isChosen = index == c.chosen;
  uint8_t attr = withBar ? (isChosen ? 0xF0 : 0x70) : (isChosen ? 0x09 : 0x07);
  LongText line = PadRight(ListGet(*c.list, index).view(), c.width);
  line.truncate(c.width);
  WriteAt(c.left, static_cast<uint8_t>(c.top + index - c.firstShown), attr, line.view());
}

void drawEntries(Chooser& c, bool withBar) {
  for (uint16_t j = 1; j <= c.count; ++j)
    drawEntry(c, j, withBar && j == c.bar);
}

// Keeps the bar inside the rows shown when the list is taller than the screen.
void scrollToBar(Chooser& c) {
  if (c.rowsShown == 0)
    return;
  // Scrolls by the least that shows the bar: with 10 rows from entry 1, a bar at 12 makes entry 3
  // the first shown.
  if (c.bar < c.firstShown)
    c.firstShown = c.bar;
  else if (c.bar >= c.firstShown + c.rowsShown)
    c.firstShown = static_cast<uint16_t>(c.bar - c.rowsShown + 1);
}

// Each move returns true when it ends the choice (an edge exit).
bool moveUp(Chooser& c) {
  if (c.bar == 1) {
    if (c.exitAtEdge)
      return true;
    c.bar = c.count;
    return false;
  }
  --c.bar;
  // Empty entries are passed over, but the search stops at entry 1 even if that one is empty, so
  // the bar stays in the list.
  while (isEmptyEntry(c, c.bar) && c.bar > 1)
    --c.bar;
  return false;
}

bool moveDown(Chooser& c) {
  if (c.bar == c.count) {
    if (c.exitAtEdge)
      return true;
    c.bar = 1;
    return false;
  }
  ++c.bar;
  while (isEmptyEntry(c, c.bar) && c.bar < c.count)
    ++c.bar;
  return false;
}

bool moveFirst(Chooser& c) {
  c.bar = 1;
  return false;
}

bool moveLast(Chooser& c) {
  c.bar = c.count;
  return false;
}

struct BarMove {
  uint8_t scan;
  bool (*move)(Chooser&);
};

constexpr std::array<BarMove, 8> kBarMoves = {{
    {72, moveUp},      // Up
    {80, moveDown},    // Down
    {71, moveFirst},   // Home
    {119, moveFirst},  // Ctrl-Home
    {73, moveFirst},   // PgUp
    {79, moveLast},    // End
    {117, moveLast},   // Ctrl-End
    {81, moveLast},    // PgDn
}};

const BarMove* barMoveFor(const KeyPair& key) {
  // Scan codes are compared for extended keys alone, so a character key cannot move the bar by a
  // scan code it shares.
  if (key.code != 0)
    return nullptr;
  for (const BarMove& m : kBarMoves)
    if (m.scan == key.scan)
      return &m;
  return nullptr;
}

void setUp(Chooser& c, std::string_view frameStyle, std::string_view title) {
  // The title sets the least width, so it fits the frame even over short entries, unless the
  // screen is too narrow.
  c.width = static_cast<int16_t>(title.size());
  for (uint16_t i = 1; i <= c.count; ++i) {
    LongText entry = ListGet(*c.list, i);
    c.width = IntMax(c.width, static_cast<int16_t>(entry.length()));
    if (entry.empty())
      continue;
    uint8_t first = AsciiUpper(entry.byteAt(1));
    // Two entries with the same first letter, such as "Copy" and "Compare", turn hotkeys off for
    // the whole list.
    if (c.hotkeys[first] != 0)
      c.hotkeysUsable = false;
    else
      c.hotkeys[first] = static_cast<uint8_t>(i);
  }
  int border = frameStyle.empty() ? 0 : 1;
  // With a frame at column 70, 80 - 70 + 1 - 2 leaves 9 columns; the lower bound of 0 covers a box
  // that starts at or past the edge.
  int columnsFree = std::max(0, kLastColumn - c.left + 1 - 2 * border);
  int rowsFree = std::max(0, kLastRow - c.top + 1 - 2 * border);
  c.width = static_cast<int16_t>(std::min<int>(c.width, columnsFree));
  c.rowsShown = static_cast<uint16_t>(std::min<int>(c.count, rowsFree));

  uint8_t right = static_cast<uint8_t>(c.left + c.width + 1);
  uint8_t bottom = static_cast<uint8_t>(c.top + c.rowsShown + 1);
  if (border) {
    DrawFrame(c.left, c.top, right, bottom, frameStyle, kFrameAttr, title.substr(0, c.width));
    // From here on left and top mean the first text cell, which is what drawEntry counts from.
    ++c.left;
    ++c.top;
    --right;
    --bottom;
  }
  // Without a frame the blanked box keeps the frame's size, as far as the
  // screen reaches.
  if (c.width > 0 && c.rowsShown > 0)
    ClearBox(c.left, c.top, std::min(right, kLastColumn), std::min(bottom, kLastRow));
}

}  // namespace

void chooseFromList(uint8_t& chosen, uint8_t initialIndex, StringList& list, uint8_t left,
                    uint8_t top, std::string_view frameStyle, std::string_view title,
                    const CharSet& exitKeys, const CharSet& exitScanCodes, bool exitAtEdge,
                    KeyPair& key, ReadKeyFunction readKeyProc) {
  Chooser c;
  c.list = &list;
  c.count = WordMin(ListCount(list), kMostEntries);
  c.chosen = chosen;
  c.left = left;
  c.top = top;
  c.exitAtEdge = exitAtEdge;
  HideCursor();
  setUp(c, frameStyle, title);
  c.bar = initialIndex == 0 ? 1 : initialIndex;
  scrollToBar(c);

  for (;;) {
    drawEntries(c, true);
    key = readKeyProc();
    key.code = AsciiUpper(key.code);
    // Hotkeys come before the exit keys, so a letter that is both picks its entry.
    if (c.hotkeysUsable && c.hotkeys[key.code] != 0) {
      c.chosen = c.hotkeys[key.code];
      // Reported as Enter, so the caller sees one result for both ways of choosing.
      key.code = kCharEnter;
      break;
    }
    drawEntry(c, c.bar, false);
    bool ends = KeyInSets(key, exitKeys, exitScanCodes);
    // An empty list has no bar to move or accept, so just an exit key gets out; this also keeps
    // Enter from choosing an entry that does not exist.
    if (c.count == 0) {
      if (ends)
        break;
      Beep();
      continue;
    }
    if (key.code == kCharEnter) {
      c.chosen = static_cast<uint8_t>(c.bar);
      break;
    }
    if (const BarMove* m = barMoveFor(key)) {
      // Leaving over the edge keeps the arrow key in key and chosen as it was.
      if (m->move(c))
        break;
      scrollToBar(c);
    } else if (!ends) {
      Beep();
    }
    // Tested after the move, so a key that both moves the bar and exits does both.
    if (ends)
      break;
  }

  // Drawn once more without the bar, which leaves the chosen entry in its own colour on the
  // screen.
  drawEntries(c, false);
  ShowCursor();
  chosen = c.chosen;
}
