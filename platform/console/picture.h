// A picture over the text screen, for a frame of the graphics adapter that a
// terminal can draw better than code page 437 cells: in pixels (sixels or
// the kitty protocol) or as a mosaic of Unicode symbols in many colours.
// Video memory keeps the cells under it (the screen as the program and
// headless mode see it); the presenter draws the picture over them whenever
// it shows the screen after a change, and the cells alone again once the
// picture is removed.
#pragma once

#include <cstdint>
#include <string>

enum class PictureProtocol : uint8_t { kNone, kSixels, kKitty, kSymbols };

struct PictureTerminal {
  PictureProtocol protocol = PictureProtocol::kNone;
  int cellWidth = 0;  // pixels of one cell, as the terminal reports them
  int cellHeight = 0;
};

// What the terminal can show, found once per console start. The setting
// ZARN_GRAPHICS_VIEW chooses: "blocks" no picture, "sixels", "kitty" or
// "symbols" that protocol; without it (or "auto"), a terminal that names
// itself as one with the kitty graphics protocol (outside tmux or screen)
// gets that, one whose device attributes list sixels (4) gets sixels, and
// any other gets symbols. kNone while not presenting, on the Linux console
// and a monochrome screen, and for a program that another of ours started:
// it draws into that program's child terminal, which keeps the PC's cells.
PictureTerminal ConsolePictureTerminal();

// Makes the bytes that draw the picture from the top-left cell over the 80 x
// 25 cells of the terminal described.
using PictureRenderer = std::string (*)(const PictureTerminal&);
// The picture has changed (or is new): the presenter calls `render` the next
// time it shows the screen.
void ConsoleShowPicture(PictureRenderer render);
void ConsoleRemovePicture();
