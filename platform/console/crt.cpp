// Console text output at the BIOS cursor.
#include "platform/console/crt.h"

#include "platform/console/console_host.h"
#include "platform/console/video_memory.h"

namespace {

// Writes text straight into video memory and leaves the cursor to the BIOS. CrtWrite fetches the
// cursor once, passes row and column by reference through PutChar and NewLine, and stores them at
// the end. Positions are 0-based inside; the public cursor functions convert from and to 1-based.
constexpr uint8_t kTextAttribute = 0x07;

void NewLine(uint8_t& row) {
  if (row + 1 < kScreenRows) {
    ++row;
  } else {
    BiosScrollUp(1, kTextAttribute, 0, 0, kScreenRows - 1, kScreenColumns - 1);
  }
}

void PutChar(uint8_t ch, uint8_t& row, uint8_t& col) {
  switch (ch) {
    case '\r':
      col = 0;
      return;
    case '\n':
      NewLine(row);
      return;
    case '\b':
      if (col > 0) {
        --col;
      }
      return;
    case '\a':
      HostRingBell();
      return;
    default:
      break;
  }
  // A cell is two bytes, character then attribute: at 80 columns, row 1, column 2 starts at byte
  // 164.
  uint8_t* cell = VideoMemory() + (row * kScreenColumns + col) * 2;
  cell[0] = ch;
  cell[1] = kTextAttribute;
  // Wrapping at once keeps col a valid index, so filling the bottom right cell already scrolls.
  if (++col == kScreenColumns) {
    col = 0;
    NewLine(row);
  }
}

}  // namespace

void CrtGotoXY(uint8_t column, uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  BiosSetCursorPosition(row - 1, column - 1);
}

uint8_t CrtWhereX() {
  uint8_t row, col;
  BiosGetCursorPosition(&row, &col);
  return col + 1;
}

uint8_t CrtWhereY() {
  uint8_t row, col;
  BiosGetCursorPosition(&row, &col);
  return row + 1;
}

void CrtClearScreen() {
  BiosScrollUp(0, kTextAttribute, 0, 0, kScreenRows - 1, kScreenColumns - 1);
  BiosSetCursorPosition(0, 0);
}

void CrtWrite(std::string_view text) {
  uint8_t row, col;
  BiosGetCursorPosition(&row, &col);
  // A cursor beyond the screen would make PutChar address cells outside it.
  if (row >= kScreenRows) {
    row = kScreenRows - 1;
  }
  if (col >= kScreenColumns) {
    col = kScreenColumns - 1;
  }
  for (char c : text) {
    PutChar(static_cast<uint8_t>(c), row, col);
  }
  BiosSetCursorPosition(row, col);
}

void CrtWriteLine(std::string_view text) {
  CrtWrite(text);
  CrtWrite("\r\n");
}

void CrtRestoreTextMode() {
  BiosSetVideoMode(ConsoleStartMode());
}
