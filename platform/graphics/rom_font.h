// The PC ROM BIOS's 8 x 8 character table at F000:FA6E: 8 bytes for each
// code 0..127 (byte r of code c at 8c + r), the top row first, bit 7 the
// leftmost dot. Codes of 128 and above are not in it.
#pragma once

#include <cstdint>

constexpr int kRomFontCodes = 128;

const uint8_t* BiosRomFont8x8();
