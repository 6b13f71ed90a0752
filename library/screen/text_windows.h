// Text windows and video output: texts written straight into video memory,
// rectangles blanked, scrolled, saved and restored, frames, cursor shape, keys.
//
// Columns 1..80 and rows 1..25, rectangles by inclusive corners. A saved
// rectangle is the caller's buffer of (x2 - x1 + 1) * 2 bytes per row,
// character then attribute, rows y1..y2 without gaps. Nothing is clipped.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/screen/key_pair.h"

// Takes the normal cursor shape of the adapter the video mode names.
void InitVideo();
uint8_t GetVideoMode();
// The cursor in the shape InitVideo took, or hidden.
void ShowCursor();
void HideCursor();
void ScrollBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, int16_t lines, uint8_t attr);
void ClearBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Writes straight into video memory without moving the cursor; a text that
// runs past column 80 continues on the next row. Cells past the last row are
// dropped (they would lie outside the screen).
void WriteAt(uint8_t x, uint8_t y, uint8_t attr, std::string_view text);
void SaveRect(uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void RestoreRect(const uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Copies bytes / 2 words between video memory and a buffer, either way;
// overlapping areas come out as copying word by word in the safe direction.
void CopyScreenWords(const uint8_t* source, uint8_t* destination, uint16_t bytes);
// The attribute of the programs' screen frames: light green on black.
constexpr uint8_t kFrameAttr = 0x0A;
// style: four characters are the corners TL, TR, BR, BL (edges follow from
// their arms); any other length picks a whole set by its first character.
// Needs x2 >= x1 + 1 and y2 >= y1 + 1; the interior is not touched.
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view style, uint8_t attr,
               std::string_view title);
KeyPair ReadKeyPair();
