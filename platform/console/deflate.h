// A zlib stream (deflate with the fixed Huffman codes) of a picture's bytes,
// for the PNG images the platform writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `data` compressed as one zlib stream. Pictures repeat themselves in two
// ways, runs of one colour and rows like the row above, so the only matches
// looked for are the bytes just before and those `period` bytes back (a
// PNG's row with its filter byte); 0 looks for runs alone.
std::string ZlibCompress(const std::vector<uint8_t>& data, size_t period);
