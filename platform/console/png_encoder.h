// An image of palette indices as a PNG file's bytes: what the graphics
// screen is written as, and what a kitty terminal is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `width` x `height` indices, row after row, into `palette` (red, green,
// blue of each colour; an index past it is black) as a PNG of 8-bit
// palette indices, its rows unfiltered and compressed by ZlibCompress.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<uint8_t>& palette);
