// Font data built into the program from Debian's font packages by a build
// step (embed_fonts.cmake); nothing is read from files at run time.
//
// The Hershey texts hold one glyph a line for the characters 32..127 in
// order: a number (5 columns), a count of coordinate pairs (3 columns), then
// the pairs, each coordinate a character less 'R'; the first pair is the
// glyph's left and right edge, " R" lifts the pen. The 8 x 8 table holds 8
// bytes per character for codes 0..127, the top row first, bit 7 leftmost.
#pragma once

// The arrays are constants in this header (kTriplexStrokes and
// kTriplexStrokesBytes, kSimplexStrokes..., kFont8x8...), so that the stroke
// fonts' glyph tables are read from them while compiling.
#include "platform/graphics/embedded_font_data.h"
