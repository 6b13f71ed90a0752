// Code page 437 and Unicode: every one of the 256 codes has a visible glyph,
// the control codes 00-1F and 7F included (0x00 shows as a blank).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(uint8_t code);
// The same glyph in UTF-8, as a terminal is sent it.
std::string_view Cp437Utf8(uint8_t code);
// The code 80-FF whose glyph is `glyph`, or -1. Glyphs of the codes below 80
// are left out on purpose: typed or pasted text never turns into control codes.
int Cp437UpperFromUnicode(char32_t glyph);
// One UTF-8 character at the start of a text that is not empty.
enum class Utf8Status : uint8_t {
  kComplete,    // `character` holds it; `length` bytes long
  kIncomplete,  // the text ends inside it: `length` is the text's size
  // The lead byte starts no character (`length` 1), the byte at `length` is
  // no continuation byte, or the whole `length` bytes are an overlong form,
  // a surrogate or beyond U+10FFFF.
  kMalformed,
};
struct Utf8Decoded {
  Utf8Status status = Utf8Status::kMalformed;
  size_t length = 1;
  char32_t character = 0;
};
Utf8Decoded DecodeUtf8(std::string_view bytes);
// Appends the character in UTF-8, the encoding terminals and host names use
// for the glyphs.
void AppendUtf8(std::string& out, char32_t c);
