// Inside the drawing library: the frame buffer as a terminal picture, made
// by libchafa. Not for use outside platform/graphics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/picture.h"

// The frame as red, green, blue, alpha bytes, row after row, in the colours
// the text screen shows.
std::vector<uint8_t> GraphFrameRgba();
// The bytes that draw the frame over the terminal's 80 x 25 cells: sixels or
// a kitty image sized to those cells, or chafa's best mosaic of block and
// line symbols in 256 colours, one row after another, each placed by its
// own cursor position (so no line end can scroll the screen).
std::string GraphFramePicture(const PictureTerminal& terminal);
