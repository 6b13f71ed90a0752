// Inside the console: a picture's frame as a mosaic of block symbols.
#pragma once

#include <string>

#include "platform/console/picture.h"

// The bytes that draw `frame` over its cells as block elements (halves,
// quadrants, eighths) in two of the 256 indexed colours each: for every cell
// the symbol and the pair of colours closest to the frame's pixels there.
// Each row is placed by its own cursor position, starting at the terminal's
// row `frame.top` and column `frame.left` (0-based). "" for an empty frame.
std::string RenderMosaic(const PictureFrame& frame);
