/*
 * Shows one file on a 25-row screen until a quit key comes. viewFile opens the window, picks the
 * text or hex view from the first bytes and then loops: draw, report a read error, take a key, act
 * on it. The moves change fields of the Viewer, and the next draw shows them. In the text view
 * v.lines holds the rows laid out; each draw rebuilds it, and goDown and goUp keep it in step so
 * that page moves can repeat them without drawing. In the hex view top stays a multiple of 16.
 */
#include "companions/ogle/viewer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "companions/ogle/file_window.h"
#include "companions/ogle/text_lines.h"
#include "library/screen/line_editor.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "library/support/text.h"
#include "platform/console/console.h"
#include "platform/console/pc_key_codes.h"

namespace {

constexpr uint8_t kFirstRow = 4;
// 25 - 4 + 1 = 22 rows are left below the three-row header, which makes a hex page 22 * 16 = 352
// bytes.
constexpr int kRows = 25 - kFirstRow + 1;
constexpr int kColumns = 80;
constexpr uint32_t kHexBytesPerRow = 16;
constexpr uint32_t kHexPage = kHexBytesPerRow * kRows;
constexpr uint32_t kSideStep = 8;
// A NUL among the first bytes makes a file binary.
constexpr uint32_t kSniffBytes = 1024;

constexpr uint8_t kTextAttr = 0x07, kMarkAttr = 0x70;
constexpr std::string_view kSingleFrame = "\xDA";
constexpr std::string_view kHelp = "F7 / find  n next  F4 hex  Esc Q quit";

struct Viewer {
  FileWindow window;
  std::string_view name;
  bool hex = false;
  uint32_t top = 0;  // first byte of the top row
  // Counted from 1, and meaningful only in the text view while lineKnown is set.
  uint32_t topLine = 1;
  bool lineKnown = true;
  uint32_t leftColumn = 0;
  LongText searchText;
  bool hasMatch = false;
  // The match is the range [matchStart, matchEnd), valid only while hasMatch is set.
  uint32_t matchStart = 0, matchEnd = 0;
  bool readErrorReported = false;
  std::vector<TextLine> lines;  // the rows shown in the text view
};

enum class Action {
  kNone,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kToggleHex,
  kFind,
  kFindAgain,
  kQuit
};

struct KeyBinding {
  uint8_t code;  // 0: an extended key, matched by scan
  uint8_t scan;
  Action action;
};

constexpr KeyBinding kKeys[] = {
    {0, kScanUp, Action::kUp},        {0, kScanDown, Action::kDown},
    {0, kScanPgUp, Action::kPageUp},  {0, kScanPgDn, Action::kPageDown},
    {0, kScanHome, Action::kHome},    {0, kScanEnd, Action::kEnd},
    {0, kScanLeft, Action::kLeft},    {0, kScanRight, Action::kRight},
    {0, kScanF4, Action::kToggleHex}, {0, kScanF7, Action::kFind},
    {'/', 0, Action::kFind},          {'n', 0, Action::kFindAgain},
    {'N', 0, Action::kFindAgain},     {kCharEsc, 0, Action::kQuit},
    {'q', 0, Action::kQuit},          {'Q', 0, Action::kQuit},
    {kCharEnter, 0, Action::kDown},
};

Action actionFor(KeyPair key) {
  // A key with a character is matched by its code alone, whatever its scan. The extended keys
  // share code 0, so for them the scan must agree too.
  for (const KeyBinding& b : kKeys)
    if (b.code == key.code && (b.code != 0 || b.scan == key.scan))
      return b.action;
  return Action::kNone;
}

// A key typed ahead (End pressed with the command, PgDn held down) is taken
// without showing the screen it would only replace; otherwise the screen is
// shown and the next key awaited.
KeyPair nextKey() {
  BiosKey key{0, 0};
  if (ConsoleReadKey(&key, 0))
    return KeyPair{key.code, key.scan};
  return ReadKeyPair();
}

bool looksBinary(FileWindow& window) {
  // One span is enough, as the first 1024 bytes lie in one block. An empty file gives an empty
  // span and so opens as text.
  std::string_view head = WindowSpan(window, 0, kSniffBytes);
  return head.find('\0') != std::string_view::npos;
}

void layoutLines(Viewer& v) {
  v.lines.clear();
  uint32_t start = v.top;
  for (int i = 0; i < kRows; ++i) {
    TextLine line = LineAt(v.window, start);
    v.lines.push_back(line);
    // The first test ends the page at the end of the file, after one line even when the file is
    // empty. The second stops when LineAt made no headway because nothing could be read; without
    // it the same empty line would fill the page.
    if (line.next >= v.window.size || line.next == start)
      break;
    start = line.next;
  }
}

// Bytes shown up to the bottom row, for the percentage.
uint32_t shownThrough(const Viewer& v) {
  if (v.hex)
    return std::min(v.window.size, v.top + kHexPage);
  return v.lines.empty() ? v.top : v.lines.back().next;
}

void drawHeader(Viewer& v) {
  ClearBox(1, 1, kColumns, 3);
  std::string_view title = v.name;
  // A name too long for the frame loses its beginning, so the file's own name at the end stays
  // visible.
  if (title.size() > kColumns - 4)
    title = title.substr(title.size() - (kColumns - 4));
  DrawFrame(1, 1, kColumns, 3, kSingleFrame, kFrameAttr, title);
  char position[48];
  uint32_t through = shownThrough(v);
  // The product needs 64 bits once through exceeds 42949672. An empty file would divide by zero,
  // so it counts as fully shown.
  unsigned percent =
      v.window.size == 0 ? 100u : static_cast<unsigned>(uint64_t{through} * 100 / v.window.size);
  if (v.hex)
    std::snprintf(position, sizeof position, "Offset %08X  %3u%%", v.top, percent);
  else if (v.lineKnown)
    std::snprintf(position, sizeof position, "Line %-9u %3u%%", v.topLine, percent);
  else
    std::snprintf(position, sizeof position, "Line ?         %3u%%", percent);
  WriteAt(3, 2, kTextAttr, position);
  WriteAt(static_cast<uint8_t>(kColumns - kHelp.size() - 1), 2, kTextAttr, kHelp);
}

void writeRow(uint8_t row, const RowImage& image) {
  for (int x = 0; x < kColumns; ++x) {
    char c = static_cast<char>(image.chars[x]);
    WriteAt(static_cast<uint8_t>(x + 1), row, image.marked[x] ? kMarkAttr : kTextAttr,
            std::string_view(&c, 1));
  }
}

void drawText(Viewer& v) {
  RowImage image;
  for (int i = 0; i < kRows; ++i) {
    if (i < static_cast<int>(v.lines.size())) {
      // Without a match both bounds are 0, an empty range that marks no cell.
      ExpandLine(v.window, v.lines[i], v.leftColumn, kColumns, v.hasMatch ? v.matchStart : 0,
                 v.hasMatch ? v.matchEnd : 0, &image);
    } else {
      std::fill(image.chars, image.chars + kColumns, ' ');
      std::fill(image.marked, image.marked + kColumns, false);
    }
    writeRow(static_cast<uint8_t>(kFirstRow + i), image);
  }
}

void drawHex(Viewer& v) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < kRows; ++i) {
    RowImage image;
    std::fill(image.chars, image.chars + kColumns, ' ');
    std::fill(image.marked, image.marked + kColumns, false);
    uint32_t offset = v.top + static_cast<uint32_t>(i) * kHexBytesPerRow;
    if (offset < v.window.size) {
      char label[12];
      std::snprintf(label, sizeof label, "%08X", offset);
      std::copy(label, label + 8, image.chars + 1);
      for (uint32_t k = 0; k < kHexBytesPerRow && offset + k < v.window.size; ++k) {
        uint8_t b = WindowByte(v.window, offset + k);
        bool mark = v.hasMatch && offset + k >= v.matchStart && offset + k < v.matchEnd;
        // Bytes from the ninth on move one cell right to leave a gap in the middle: k = 7 starts
        // at 32, k = 8 at 36 and k = 15 at 57, which ends short of the bar at 60.
        int x = static_cast<int>(11 + 3 * k + (k >= 8 ? 1 : 0));
        image.chars[x] = static_cast<uint8_t>(kDigits[b >> 4]);
        image.chars[x + 1] = static_cast<uint8_t>(kDigits[b & 15]);
        image.marked[x] = image.marked[x + 1] = mark;
        image.chars[61 + k] = b;
        image.marked[61 + k] = mark;
      }
      image.chars[60] = image.chars[61 + kHexBytesPerRow] = 0xB3;
    }
    writeRow(static_cast<uint8_t>(kFirstRow + i), image);
  }
}

void draw(Viewer& v) {
  // Must come before drawHeader, whose percentage is taken from the last line laid out.
  if (!v.hex)
    layoutLines(v);
  drawHeader(v);
  if (v.hex)
    drawHex(v);
  else
    drawText(v);
}

bool canGoDown(const Viewer& v) {
  if (v.hex)
    return v.top + kHexPage < v.window.size;
  // A page that is not full already shows the end of the file. The test also means that goDown
  // never meets an empty lines vector.
  return static_cast<int>(v.lines.size()) == kRows && v.lines.back().next < v.window.size;
}

void goDown(Viewer& v) {
  if (!canGoDown(v))
    return;
  if (v.hex) {
    v.top += kHexBytesPerRow;
    return;
  }
  // A piece of an overlong line ends without a newline, so passing it leaves the line number as it
  // is.
  v.topLine += v.lines.front().endsWithNewline ? 1 : 0;
  v.top = v.lines.front().next;
  v.lines.erase(v.lines.begin());
  // The new bottom line starts where the old one ended, which keeps the page at kRows lines for
  // the next step.
  v.lines.push_back(LineAt(v.window, v.lines.back().next));
}

void goUp(Viewer& v) {
  if (v.top == 0)
    return;
  if (v.hex) {
    // In the hex view top is a multiple of 16, and it is not 0 here, so this cannot wrap.
    v.top -= kHexBytesPerRow;
    return;
  }
  uint32_t previous = PreviousLineStart(v.window, v.top);
  // Only an LF just before top means that a line is crossed; a cut inside an overlong line is
  // none. The number stops at 1, where goEnd and toggleHex set it when the true one is unknown.
  if (WindowByte(v.window, v.top - 1) == 0x0A && v.topLine > 1)
    --v.topLine;
  v.top = previous;
  v.lines.insert(v.lines.begin(), LineAt(v.window, previous));
  if (static_cast<int>(v.lines.size()) > kRows)
    v.lines.pop_back();
}

void goHome(Viewer& v) {
  v.top = 0;
  v.topLine = 1;
  v.lineKnown = true;
  v.leftColumn = 0;
}

void goEnd(Viewer& v) {
  if (v.hex) {
    uint32_t rowsInFile = (v.window.size + kHexBytesPerRow - 1) / kHexBytesPerRow;
    // For 1000 bytes there are 63 rows, so top becomes (63 - 22) * 16 = 656 and the bottom row
    // starts at 992.
    v.top = rowsInFile > static_cast<uint32_t>(kRows) ? (rowsInFile - kRows) * kHexBytesPerRow : 0;
    return;
  }
  uint32_t top = LastPageTop(v.window, kRows);
  // If the last page is already up, its line number is kept. After a jump the number is unknown
  // unless top is 0, since LastPageTop works back from the end and counts no lines from the start.
  if (top != v.top) {
    v.lineKnown = top == 0;
    v.topLine = 1;
  }
  v.top = top;
}

void toggleHex(Viewer& v) {
  v.hex = !v.hex;
  if (v.hex) {
    // Rounds down to a whole row, so 100 becomes 96 and the old top byte stays in the top row.
    v.top -= v.top % kHexBytesPerRow;
    return;
  }
  uint32_t top = LineStartOf(v.window, v.top);
  // The moves in the hex view do not keep topLine up to date, so the number is known again only at
  // the start of the file.
  v.lineKnown = top == 0;
  v.topLine = 1;
  v.top = top;
}

uint32_t widestShownLine(Viewer& v) {
  uint32_t widest = 0;
  RowImage scratch;
  // ExpandLine returns the full width of the line however few cells it fills, so a row one cell
  // wide will do.
  for (const TextLine& line : v.lines)
    widest = std::max(widest, ExpandLine(v.window, line, 0, 1, 0, 0, &scratch));
  return widest;
}

// Asks for the text on rows 23-25; false when left with Esc or empty.
bool askSearchText(Viewer& v) {
  uint8_t saved[800];
  // Five rows of 80 cells at two bytes each take the 800 bytes. The restore below must name the
  // same rectangle.
  SaveRect(saved, 1, 21, 80, 25);
  ClearBox(1, 23, 80, 25);
  DrawFrame(1, 23, 80, 25, "\xC9", 0x87, "Find (F7 or Enter: search, Esc: cancel)");
  KeyPair exitKey;
  ShowCursor();
  EditLine(v.searchText, exitKey,
           {.acceptChars = CharSet{{0x20, 0xFF}},
            .exitChars = CharSet{kCharEnter, kCharEsc},
            .exitScans = CharSet{kScanF7},
            .column = 2,
            .row = 24,
            .startPos = 255,
            .width = 78,
            .editAttr = 0x70,
            .doneAttr = 0x07,
            .readKey = &ReadKeyPair});
  HideCursor();
  RestoreRect(saved, 1, 21, 80, 25);
  return exitKey.code != kCharEsc && !v.searchText.empty();
}

uint32_t newlinesBetween(FileWindow& window, uint32_t from, uint32_t to) {
  uint32_t n = 0;
  // Goes span by span, as the range may cross many blocks; bytes that cannot be read end the count
  // early.
  while (from < to) {
    std::string_view span = WindowSpan(window, from, to - from);
    if (span.empty())
      break;
    n += static_cast<uint32_t>(std::count(span.begin(), span.end(), '\n'));
    from += static_cast<uint32_t>(span.size());
  }
  return n;
}

void findNext(Viewer& v) {
  if (v.searchText.empty())
    return;
  // From a match at or after top the search moves on by one byte, so an overlapping match is found
  // as well. If the page has moved past the last match, the search begins at top instead.
  uint32_t from = v.hasMatch && v.matchStart >= v.top ? v.matchStart + 1 : v.top;
  // A search may pass a long way through a large file: say so meanwhile.
  ClearBox(2, 2, kColumns - 1, 2);
  WriteAt(3, 2, kTextAttr, ("Searching for " + v.searchText).view().substr(0, kColumns - 4));
  ConsolePresent();
  FoundText found = FindText(v.window, from, v.searchText.view());
  if (!found.found) {
    ShowMessage(("Not found: " + v.searchText).view().substr(0, 78));
    return;
  }
  v.hasMatch = true;
  v.matchStart = found.offset;
  v.matchEnd = found.offset + static_cast<uint32_t>(v.searchText.length());
  if (v.hex) {
    // A match that starts on the page leaves the page where it is; otherwise its row becomes the
    // top row.
    if (v.matchStart < v.top || v.matchStart >= v.top + kHexPage)
      v.top = v.matchStart - v.matchStart % kHexBytesPerRow;
    return;
  }
  uint32_t lineStart = LineStartOf(v.window, found.offset);
  if (v.lineKnown)
    v.topLine += newlinesBetween(v.window, v.top, from) + found.newlines;
  v.top = lineStart;
  uint32_t column = ColumnOf(v.window, LineAt(v.window, lineStart), found.offset);
  // A match in a visible column does not scroll. Otherwise column 100 gives (100 - 40) / 8 * 8 =
  // 56, which puts the match near the middle, and a column below 80 goes back to the left edge.
  if (column < v.leftColumn || column >= v.leftColumn + kColumns)
    v.leftColumn = column < kColumns ? 0 : (column - kColumns / 2) / kSideStep * kSideStep;
}

void reportReadError(Viewer& v) {
  // The window keeps its first error, so without the flag the message would come up again after
  // every draw.
  if (v.window.readError == kDosOk || v.readErrorReported)
    return;
  v.readErrorReported = true;
  ShowError((LongText(v.name) + ": " + dosErrorMessage(v.window.readError)).view());
}

void act(Viewer& v, Action action) {
  switch (action) {
    case Action::kUp:
      goUp(v);
      break;
    case Action::kDown:
      goDown(v);
      break;
    case Action::kPageUp:
      // Each goUp brings top and lines up to date, so the steps can follow one another without a
      // draw between them.
      for (int i = 0; i < kRows && v.top > 0; ++i)
        goUp(v);
      break;
    case Action::kPageDown:
      // canGoDown is asked before each step, so paging stops as soon as the end of the file is on
      // the page.
      for (int i = 0; i < kRows && canGoDown(v); ++i)
        goDown(v);
      break;
    case Action::kHome:
      goHome(v);
      break;
    case Action::kEnd:
      goEnd(v);
      break;
    case Action::kLeft:
      // Takes off no more than is there, since the unsigned column would wrap below 0.
      v.leftColumn -= std::min(v.leftColumn, kSideStep);
      break;
    case Action::kRight:
      // Moves only while a line on the page reaches past the right edge.
      if (!v.hex && widestShownLine(v) > v.leftColumn + kColumns)
        v.leftColumn += kSideStep;
      break;
    case Action::kToggleHex:
      toggleHex(v);
      break;
    case Action::kFind: {
      // The same text again goes on from the last match; a new one from the top row.
      LongText previous = v.searchText;
      if (askSearchText(v)) {
        v.hasMatch = v.hasMatch && v.searchText == previous;
        findNext(v);
      }
      break;
    }
    case Action::kFindAgain:
      findNext(v);
      break;
    case Action::kNone:
    case Action::kQuit:
      break;
  }
}

}  // namespace

const char* dosErrorMessage(int error) {
  struct Message {
    int error;
    const char* text;
  };
  static constexpr Message kMessages[] = {
      {kDosFileNotFound, "File not found"},
      {kDosPathNotFound, "Path not found"},
      {kDosTooManyOpenFiles, "Too many open files"},
      {kDosAccessDenied, "Access denied"},
      {kDosInvalidHandle, "Invalid handle"},
      {kDosNotEnoughMemory, "Insufficient memory"},
      {kDosInvalidAccess, "Invalid access code"},
      {kDosInvalidDrive, "Invalid drive specification"},
      {kCriticalWriteProtect, "Write protect error"},
      {kCriticalDriveNotReady, "Drive not ready"},
  };
  for (const Message& m : kMessages)
    if (m.error == error)
      return m.text;
  // Codes not in the table are told apart only by whether they lie in the critical error range.
  return error >= kCriticalErrorBase ? "General failure" : "Read fault";
}

int viewFile(std::string_view path) {
  Viewer v;
  v.name = path;
  DosError error = WindowOpen(v.window, path);
  // A failed open returns its code before the view is drawn, and there is no window to close.
  if (error != kDosOk) {
    ShowError((LongText(path) + ": " + dosErrorMessage(error)).view());
    return error;
  }
  v.hex = looksBinary(v.window);
  HideCursor();
  Action action = Action::kNone;
  while (action != Action::kQuit) {
    draw(v);
    // Comes after draw because drawing reads the bytes. An error met while acting on a key is
    // reported on the next round.
    reportReadError(v);
    action = actionFor(nextKey());
    act(v, action);
  }
  WindowClose(v.window);
  ShowCursor();
  return kDosOk;
}
