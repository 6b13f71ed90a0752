// A picture over the text screen, for a frame of the graphics adapter that a
// terminal can draw better than code page 437 cells: in pixels (sixels or
// the kitty protocol) or as a mosaic of Unicode symbols in many colours.
// Video memory keeps the cells under it (the screen as the program and
// headless mode see it); the presenter draws the picture over them whenever
// it shows the screen after a change, and the cells alone again once the
// picture is removed.
//
// A program of ours that runs in another one's child terminal has no terminal
// of its own to draw on: its presenter hands the frame on through the
// pseudo-terminal, inside a control string (EncodePictureFrame), and the
// child terminal shows it as its program's picture, over the cells it covers
// there, until the child's output changes one of them, the child takes it
// back or ends. So the picture reaches the real terminal however deep the
// program runs, drawn once, by the console that owns that terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class PictureProtocol : uint8_t { kNone, kSixels, kKitty, kSymbols };

struct PictureTerminal {
  PictureProtocol protocol = PictureProtocol::kNone;
  int cellWidth = 0;  // pixels of one cell, as the terminal reports them
  int cellHeight = 0;
  int rows = 25;  // rows of the terminal the screen is shown in (its last is the bottom)
};

// What the terminal can show, found once per console start. The setting
// ZARN_GRAPHICS_VIEW chooses: "blocks" no picture, "sixels", "kitty" or
// "symbols" that protocol; without it (or "auto"), a terminal that names
// itself as one with the kitty graphics protocol (outside tmux or screen)
// gets that, one whose device attributes list sixels (4) gets sixels, and
// any other gets symbols. kNone while not presenting, on the Linux console
// and a monochrome screen, and for a program that another of ours started
// (its pictures go to that program: ConsoleTakesPictures).
PictureTerminal ConsolePictureTerminal();
// True when a picture shown now reaches a terminal: ours draws it
// (ConsolePictureTerminal), or the program of ours whose child terminal this
// program runs in is handed it, unless ZARN_GRAPHICS_VIEW asks for blocks.
bool ConsoleTakesPictures();

// A frame of pixels and the cells of the 80 x 25 screen it covers.
struct PictureFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // palette indices, row after row
  std::vector<uint8_t> palette;  // red, green, blue of each index
  int top = 0;                   // the covered cells: 0-based first row and column
  int left = 0;
  int rows = 0;
  int columns = 0;
};

// Gives the frame as it stands; called when the presenter needs it.
using PictureSource = PictureFrame (*)();
// The picture has changed (or is new): the presenter calls `source` the next
// time it shows the screen.
void ConsoleShowPicture(PictureSource source);
void ConsoleRemovePicture();
// The picture over the screen now (nullptr when there is none).
PictureSource ConsoleCurrentPicture();

// Whoever shows a picture (the drawing library, the child terminal) calls
// this first, which links the sixel and kitty encoders into the program: a
// program without pictures carries none of them. The mosaic of symbols
// needs none.
void ConsoleEnablePixelPictures();

// The bytes that draw `frame` with its top-left cell at the terminal's row
// `frame.top` and column `frame.left` (0-based) on the terminal described: a
// sixel or kitty image scaled to the cells' pixels, or a mosaic of
// block symbols in 256 colours, each row placed by its own cursor position
// (so no line end can scroll the screen). "" for kNone or an empty frame.
std::string RenderPicture(const PictureTerminal& terminal, const PictureFrame& frame);

// The control string that hands `frame` to the child terminal a program runs
// in; with no frame, the one that takes the picture back.
std::string EncodePictureFrame(const std::optional<PictureFrame>& frame);
// The payload of an application program command (what stands between
// "ESC _" and "ESC \"): nullopt when it is not ours, a frame of no pixels
// when it takes the picture back, else the frame. A malformed one of ours
// (sizes that disagree, an index past the palette, cells off the screen) is
// nullopt too, so that nothing a child sends can draw outside its screen.
std::optional<PictureFrame> DecodePictureFrame(std::string_view payload);
