// Font data built into the program from Debian's font packages by a build
// step (embed_fonts.cmake); nothing is read from files at run time.
//
// The Hershey texts hold one glyph a line for the characters 32..127 in
// order: a number (5 columns), a count of coordinate pairs (3 columns), then
// the pairs, each coordinate a character less 'R'; the first pair is the
// glyph's left and right edge, " R" lifts the pen. The 8 x 8 table holds 8
// bytes per character for codes 0..127, the top row first, bit 7 leftmost.
#pragma once

#include <cstddef>

extern const unsigned char kTriplexStrokes[];
extern const size_t kTriplexStrokesBytes;
extern const unsigned char kSimplexStrokes[];
extern const size_t kSimplexStrokesBytes;
extern const unsigned char kFont8x8[];
extern const size_t kFont8x8Bytes;
