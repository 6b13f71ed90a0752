// The text title for a monochrome text adapter: the maker's emblem and
// address, the product name in big letters and the version line.
#pragma once

#include <cstdint>
#include <string_view>

// Draws the title on the text screen, cursor hidden.
void drawTextTitle(std::string_view version, std::string_view year);
// Draws each character of text as 8 x 8 cells from the ROM's 8 x 8 font:
// character k (from 1) covers columns x + 8k - 7 to x + 8k and rows y to
// y + 7, a set dot as `on`, a clear one as `off`, attribute 7. Cells past
// column 80 continue on the next row, as every direct write does.
void drawBigText(uint8_t x, uint8_t y, uint8_t on, uint8_t off, std::string_view text);
