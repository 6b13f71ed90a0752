// Lines of a file seen through a FileWindow, found by reading only around the
// place asked for. A line ends after LF (CR LF counts as one end); a line
// longer than kLineCap bytes is shown as pieces of kLineCap bytes, so no
// single screen row ever needs more than that read. Offsets are 0-based.
#pragma once

#include <cstdint>
#include <string_view>

#include "companions/ogle/file_window.h"

constexpr uint32_t kLineCap = 4096;

struct TextLine {
  uint32_t start = 0;
  uint32_t end = 0;   // the first byte after the text (before CR LF or LF)
  uint32_t next = 0;  // the start of the following line (size at the end)
  bool endsWithNewline = false;
};

// The line that starts at `start` (start <= size; at size it is empty).
TextLine LineAt(FileWindow& window, uint32_t start);
// The start of the line before the one at `start` (0 stays 0).
uint32_t PreviousLineStart(FileWindow& window, uint32_t start);
// The start of the line that holds `offset`.
uint32_t LineStartOf(FileWindow& window, uint32_t offset);
// The top line of the last page of `rows` rows: the last line of the file on
// the last row, or 0 when the whole file fits.
uint32_t LastPageTop(FileWindow& window, int rows);

struct FoundText {
  bool found = false;
  uint32_t offset = 0;
  uint32_t newlines = 0;  // LF bytes between `from` and offset
};
// The first occurrence of `text` at or after `from`, letters compared
// regardless of case (code page 437's accented pairs too).
FoundText FindText(FileWindow& window, uint32_t from, std::string_view text);

// One screen row of a line: tabs expanded to every 8th column, every other
// byte shown as its code page 437 glyph, starting `leftColumn` columns in.
// Fills `cells` (width characters) and returns how many columns the whole
// line takes; columns past the line are blanks. When marked[] is given, it
// tells for each cell whether it shows a byte of [markStart, markEnd).
struct RowImage {
  uint8_t chars[80];
  bool marked[80];
};
// The screen column (0-based, tabs expanded) of the byte at offset in line.
uint32_t ColumnOf(FileWindow& window, const TextLine& line, uint32_t offset);
uint32_t ExpandLine(FileWindow& window, const TextLine& line, uint32_t leftColumn, int width,
                    uint32_t markStart, uint32_t markEnd, RowImage* row);
