// The PC text screen as the video BIOS and video memory present it.
//
// Video memory is 80 x 25 cells of two bytes (character in code page 437, then
// attribute), row after row; the cell of 0-based (col, row) is at byte
// (row * 80 + col) * 2. The BIOS video mode is 3 (colour) or 7 (monochrome).
// Coordinates of the BIOS calls are 0-based, as the BIOS takes them.
#pragma once

#include <cstdint>

// The two text modes, both 80 x 25.
constexpr uint8_t kColourMode = 3;
constexpr uint8_t kMonochromeMode = 7;

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kVideoBytes = kScreenColumns * kScreenRows * 2;

// The 4,000 bytes of video memory.
uint8_t* VideoMemory();
// The BIOS data area byte at 0040:0049: the current video mode.
uint8_t BiosDataVideoMode();
// Int 10h function 0Fh.
uint8_t BiosGetVideoMode();
// Int 10h function 00h: sets the mode and clears the screen.
void BiosSetVideoMode(uint8_t mode);
// Int 10h function 01h: high byte start line, low byte end line; bit 5 of the
// start line hides the cursor.
constexpr uint16_t kCursorHidden = 0x2000;
void BiosSetCursorShape(uint16_t shape);
uint16_t BiosGetCursorShape();
// Int 10h functions 02h and 03h, page 0.
void BiosSetCursorPosition(uint8_t row, uint8_t col);
void BiosGetCursorPosition(uint8_t* row, uint8_t* col);
// Int 10h functions 06h (up) and 07h (down): lines 0 blanks the rectangle.
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);
void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);

// Characters beyond code page 437. The screen of a DOS program holds code
// page 437 only; a child program of the terminal may write any character.
// Where 437 has no form for one, video memory holds '?' (what a program
// reading the screen sees) and this table, which lives here beside video
// memory, keeps the character at its cell for the presenter to draw as
// itself. An entry counts only while its cell (and for a wide character the
// cell after it, which it covers) still holds what was written with it, so
// whatever else draws over the cell hides it. The child terminal clears
// entries cell by cell as it overwrites, erases and scrolls; a mode set
// clears the table.
struct VideoExtraGlyph {
  char32_t glyph = 0;  // 0: none
  uint8_t width = 0;   // cells it covers, 1 or 2
  uint8_t code = 0;    // the cell's character and attribute when written
  uint8_t attribute = 0;
};
// The table, one entry per cell in video memory's order, for whoever moves
// cells together with their entries.
VideoExtraGlyph* VideoExtraGlyphs();
// Records `glyph` for the cell as it now stands; glyph 0 clears the entry.
void VideoSetExtraGlyph(int row, int column, char32_t glyph, int width);
// Clears the entries of a row's cells `from` up to (not including) `to`.
void VideoClearExtraGlyphs(int row, int from, int to);
// False when no cell has a character beyond code page 437 to draw.
bool VideoAnyExtraGlyph();
// The character to draw at the cell instead of its code page 437 one, with
// the cells it covers; 0 when there is none (or it no longer counts).
char32_t VideoExtraGlyphAt(int row, int column, int* width);
// Changes whenever the table does, so the presenter can tell what to redraw.
uint32_t VideoExtraGeneration();
// Call after changing VideoExtraGlyphs() directly.
void VideoExtraChanged();
