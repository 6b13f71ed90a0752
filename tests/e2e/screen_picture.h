// Pictures of what a program shows: the cells of a PtyProgram's terminal,
// read as the tests read them, drawn with an 8 x 16 console font (a PSF file
// that Debian ships) in their colours, and written as a PNG image of 640 x
// 400 pixels. The cursor is not drawn; blinking text is drawn as shown.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"

struct ScreenFont {
  int height = 0;                   // pixels; each glyph is 8 wide, one byte a row
  std::vector<uint8_t> glyphs;      // glyph g's rows start at g * height
  std::map<char32_t, int> glyphOf;  // from the font's Unicode table
};

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top down, three bytes a pixel
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Reads a PSF1 or PSF2 font, gzipped or not; false with the reason.
bool LoadScreenFont(const std::string& path, ScreenFont* font, std::string* error);
// The colour a terminal shows for a cell colour of the harness: a palette
// index (the PC's colours in the terminal's order, then the 256-colour
// cube and greys), a 24-bit value above the palette, or the default.
Rgb TerminalColour(int colour, bool foreground);
// The glyph of a cell: by its Unicode character, else its code page 437 code.
int GlyphIndex(const ScreenFont& font, const PtyCell& cell);
// The screen as the terminal shows it, cell by cell.
ScreenImage DrawScreen(const PtyProgram& program, const ScreenFont& font);
// Writes the image as a PNG (no time stamp, so the same screen gives the same
// bytes); false with the reason.
bool WritePng(const ScreenImage& image, const std::string& path, std::string* error);
