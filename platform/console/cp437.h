// Code page 437 and Unicode: every one of the 256 codes has a visible glyph,
// the control codes 00-1F and 7F included (0x00 shows as a blank).
#pragma once

#include <cstdint>
#include <string>

char32_t Cp437ToUnicode(uint8_t code);
// The code 80-FF whose glyph is `glyph`, or -1. Glyphs of the codes below 80
// are left out on purpose: typed or pasted text never turns into control codes.
int Cp437UpperFromUnicode(char32_t glyph);
// Appends the character in UTF-8, the encoding terminals and host names use
// for the glyphs.
void AppendUtf8(std::string& out, char32_t c);
