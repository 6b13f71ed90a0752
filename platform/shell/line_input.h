// Editing a typed command line as DOS's buffered keyboard input does. The
// previous line is the template: F1 (or Right) copies its next character,
// F2 and a character copy it up to that character, F3 copies the rest, F4
// and a character skip it up to that character, Del skips one, F5 makes the
// line typed so far the template and starts over, Ins toggles insertion
// (typed characters then leave the template's place alone), Esc abandons
// the line, Backspace (or Left) takes back the last character, F6 types
// Ctrl-Z. Control characters are shown as "^" and a letter. A line holds at
// most 127 characters; more rings the bell.
//
// Pure: keys in, the text the screen must show out, so it needs no terminal.
// Taking back a character at the start of a row moves the cursor with the
// ANSI sequences CR, CSI A (up) and CSI C (right), since a backspace does not
// go up a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LineInput {
  std::string line;        // typed so far, code page 437
  std::string templ;       // the previous line
  size_t templatePos = 0;  // the template character F1 copies next
  bool insert = false;
  uint8_t awaiting = 0;              // F2's or F4's scan code, until the character that ends it
  int startColumn = 0;               // where the line begins on screen, for tabs
  std::vector<uint8_t> shownWidths;  // the screen width of each character of `line`
  // The terminal's width, and whether its cursor waits past the last column
  // of a row just filled (the next character goes to the next row first).
  int screenWidth = 80;
  bool pastRowEnd = false;
};

enum class LineStep { kGoOn, kDone };

// A new line to edit against the template kept in `input`.
void LineInputStart(LineInput& input, int startColumn);
// Applies one key (PC key pair); appends what the screen must show to
// *echo. kDone after Enter: `line` holds the line, now also the template.
LineStep LineInputKey(LineInput& input, uint8_t code, uint8_t scan, std::string* echo);
// Shows the line typed so far again, from `startColumn` (the screen was
// written over meanwhile); returns what the screen must show.
std::string LineInputRetype(LineInput& input, int startColumn);
