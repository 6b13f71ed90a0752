// Code page 437, the character set of every DOS-side text, against the UTF-8
// of host names.
//
// Bytes below 0x80 are ASCII; the upper half maps to the Unicode characters
// the PC shows for them (the console's glyph table, Cp437ToUnicode). Host text
// that has no code page 437 character (unmapped code points, malformed UTF-8)
// becomes '_'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/cp437.h"
// A UTF-8 host text in code page 437; *exact is false when a character had to
// become '_'.
std::string Cp437FromUtf8(std::string_view utf8, bool* exact);
// Code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// DOS's upper and lower case: ASCII letters and the accented letters that
// code page 437 holds in both cases.
uint8_t Cp437Upper(uint8_t c);
uint8_t Cp437Lower(uint8_t c);
