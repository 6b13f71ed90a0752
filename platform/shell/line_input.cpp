/*
 * Edits one command line key by key, with the previous line as a template to copy from.
 * LineInputStart resets the line, then LineInputKey takes each key and appends to *echo what the
 * screen must show; nothing is written here. The line and shownWidths grow and shrink together,
 * one width per character, so that erasing can undo exactly the cells a character took. Columns
 * are taken modulo screenWidth, which must be set and not zero before the first call.
 */
#include "platform/shell/line_input.h"
#include "platform/console/pc_key_codes.h"

#include <string>

namespace {

constexpr size_t kMaxLine = 127;
constexpr int kTabWidth = 8;

int Column(const LineInput& input) {
  int column = input.startColumn;
  for (uint8_t width : input.shownWidths) {
    column += width;
  }
  return column;
}

// Types one character at the end of the line, as the screen shows it.
void Append(LineInput& input, char c, std::string* echo) {
  // A full line only rings the bell; TypeCharacter notices the refusal by the unchanged size.
  if (input.line.size() >= kMaxLine) {
    *echo += '\a';
    return;
  }
  auto b = static_cast<uint8_t>(c);
  int width = 1;
  if (c == '\t') {
    // A tab at column 10 takes 6 cells, to column 16; at column 16 it takes 8.
    width = kTabWidth - Column(input) % kTabWidth;
    echo->append(static_cast<size_t>(width), ' ');
  } else if (b < 0x20) {
    // Control characters show as a caret and a letter: 0x1A + 0x40 is 'Z', so "^Z".
    width = 2;
    *echo += '^';
    *echo += static_cast<char>(b + 0x40);
  } else {
    *echo += c;
  }
  input.line += c;
  input.shownWidths.push_back(static_cast<uint8_t>(width));
  // After the last cell of a row the terminal's cursor waits there instead of moving down;
  // EraseCell needs to know.
  input.pastRowEnd = Column(input) % input.screenWidth == 0;
}

// To the last column of the cursor's row.
void ToRowEnd(const LineInput& input, std::string* echo) {
  *echo += "\r\x1b[" + std::to_string(input.screenWidth - 1) + "C";
}

// Blanks the cell before the cursor and stands on it. At the start of a row
// that cell ends the row above, or this row when the cursor waits past it.
void EraseCell(LineInput& input, int column, std::string* echo) {
  if (column % input.screenWidth != 0) {
    *echo += "\b \b";
    return;
  }
  // A waiting cursor is still on the row of the cell to blank, so going up would hit the wrong
  // row.
  if (!input.pastRowEnd) {
    *echo += "\x1b[A";
  }
  ToRowEnd(input, echo);
  *echo += ' ';
  // Writing the blank in the last column leaves the cursor waiting again, so it is placed anew.
  ToRowEnd(input, echo);
  input.pastRowEnd = false;
}

void TakeBack(LineInput& input, std::string* echo) {
  if (input.line.empty()) {
    return;
  }
  int width = input.shownWidths.back();
  // Taken before the pop, since the column must still include the character being erased.
  int column = Column(input);
  for (int i = 0; i < width; ++i) {
    EraseCell(input, column - i, echo);
  }
  input.line.pop_back();
  input.shownWidths.pop_back();
  if (input.templatePos > 0) {
    --input.templatePos;
  }
}

// Stops before `end`, and at a full line, so that F3 does not ring the bell for each character
// left over.
void CopyTemplate(LineInput& input, size_t end, std::string* echo) {
  while (input.templatePos < end && input.templatePos < input.templ.size() &&
         input.line.size() < kMaxLine) {
    Append(input, input.templ[input.templatePos++], echo);
  }
}

// Where `c` comes next in the template after the current character; npos
// when it does not.
size_t NextInTemplate(const LineInput& input, char c) {
  if (input.templatePos + 1 >= input.templ.size()) {
    return std::string::npos;
  }
  return input.templ.find(c, input.templatePos + 1);
}

// With template "COPY" at position 0, 'P' is found at 2: F2 copies "CO", F4 skips to the 'P'
// without copying.
void FinishAwaited(LineInput& input, char c, std::string* echo) {
  size_t at = NextInTemplate(input, c);
  uint8_t command = input.awaiting;
  input.awaiting = 0;
  if (at == std::string::npos) {
    return;
  }
  if (command == kScanF2) {
    CopyTemplate(input, at, echo);
  } else {
    input.templatePos = at;
  }
}

// A new line on the next row, starting where the abandoned one did.
void StartBelow(LineInput& input, std::string* echo) {
  *echo += "\r\n";
  echo->append(static_cast<size_t>(input.startColumn), ' ');
  LineInputStart(input, input.startColumn);
}

void TypeCharacter(LineInput& input, char c, std::string* echo) {
  size_t before = input.line.size();
  Append(input, c, echo);
  // Overtyping passes one template character for each one typed; in insert mode the template stays
  // where it is.
  if (input.line.size() > before && !input.insert && input.templatePos < input.templ.size()) {
    ++input.templatePos;
  }
}

void ExtendedKey(LineInput& input, uint8_t scan, std::string* echo) {
  switch (scan) {
    case kScanF1:
    case kScanRight:
      CopyTemplate(input, input.templatePos + 1, echo);
      break;
    case kScanF2:
    case kScanF4:
      input.awaiting = scan;
      break;
    case kScanF3:
      CopyTemplate(input, input.templ.size(), echo);
      break;
    case kScanF5:
      *echo += "@";
      // Must come before StartBelow, which clears the line.
      input.templ = input.line;
      StartBelow(input, echo);
      break;
    case kScanF6:
      TypeCharacter(input, '\x1a', echo);
      break;
    case kScanLeft:
      TakeBack(input, echo);
      break;
    case kScanIns:
      input.insert = !input.insert;
      break;
    case kScanDel:
      if (input.templatePos < input.templ.size()) {
        ++input.templatePos;
      }
      break;
    default:
      break;  // the other keys mean nothing on a DOS command line
  }
}

}  // namespace

// Keeps the template and screenWidth, which carry over from line to line.
void LineInputStart(LineInput& input, int startColumn) {
  input.line.clear();
  input.shownWidths.clear();
  input.templatePos = 0;
  input.insert = false;
  input.awaiting = 0;
  input.startColumn = startColumn;
  // Column 0 is also a multiple of the width, but there the cursor really stands at a row's start.
  input.pastRowEnd = startColumn > 0 && startColumn % input.screenWidth == 0;
}

LineStep LineInputKey(LineInput& input, uint8_t code, uint8_t scan, std::string* echo) {
  // The key after F2 or F4 is the character to find, even Enter or Esc; an extended key (code 0)
  // just cancels.
  if (input.awaiting != 0) {
    if (code != 0) {
      FinishAwaited(input, static_cast<char>(code), echo);
    } else {
      input.awaiting = 0;
    }
    return LineStep::kGoOn;
  }
  switch (code) {
    case 0:
      ExtendedKey(input, scan, echo);
      return LineStep::kGoOn;
    case '\r':
    case '\n':
      *echo += "\r\n";
      input.templ = input.line;
      return LineStep::kDone;
    case '\b':
      TakeBack(input, echo);
      return LineStep::kGoOn;
    case kCharEsc:
      *echo += "\\";
      StartBelow(input, echo);
      return LineStep::kGoOn;
    default:
      TypeCharacter(input, static_cast<char>(code), echo);
      return LineStep::kGoOn;
  }
}

// Widths are worked out again because tabs depend on the start: a leading tab takes 5 cells from
// column 3 but 4 from column 4. The template position is untouched.
std::string LineInputRetype(LineInput& input, int startColumn) {
  std::string typed = input.line;
  input.line.clear();
  input.shownWidths.clear();
  input.startColumn = startColumn;
  std::string echo;
  for (char c : typed) {
    Append(input, c, &echo);
  }
  return echo;
}
