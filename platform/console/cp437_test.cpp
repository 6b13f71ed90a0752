/*
 * Checks the glyph table and the UTF-8 conversions against each other and against fixed byte
 * strings. AppendUtf8 is held to literal encodings, and the loop over all 256 codes then uses it
 * as the measure for the ready-made forms of Cp437Utf8. The upper half is sent to Unicode and
 * back, and DecodeUtf8 is tried on whole, cut-off and malformed input.
 */
#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437Test, AppendUtf8EncodesEachLength) {
  const struct {
    char32_t c;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7f"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x2554, "\xe2\x95\x94"},
      {0xFFFD, "\xef\xbf\xbd"},
      {0x1F600, "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    // The x in front shows that the text is appended to and not replaced.
    std::string out = "x";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, std::string("x") + c.utf8) << std::hex << uint32_t{c.c};
  }
}

}  // namespace

namespace {

TEST(Cp437Test, EveryGlyphsUtf8FormIsItsEncoding) {
  for (int code = 0; code <= 0xFF; ++code) {
    std::string encoded;
    AppendUtf8(encoded, Cp437ToUnicode(static_cast<uint8_t>(code)));
    EXPECT_EQ(Cp437Utf8(static_cast<uint8_t>(code)), encoded) << code;
  }
}

TEST(Cp437Test, UpperHalfGlyphsLeadBackToTheirCodes) {
  // The way back works only while no glyph stands twice in the upper half, since a glyph leads to
  // one code.
  for (int code = 0x80; code <= 0xFF; ++code)
    EXPECT_EQ(Cp437UpperFromUnicode(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
  EXPECT_EQ(Cp437UpperFromUnicode(U'A'), -1);  // below 80: never a control code
  EXPECT_EQ(Cp437UpperFromUnicode(0x1F600), -1);
  EXPECT_EQ(Cp437UpperFromUnicode(0x256D), -1);  // a box drawing 437 lacks
}

TEST(Cp437Test, DecodeUtf8TellsCompleteIncompleteAndMalformed) {
  const struct {
    // The view made from this pointer ends before the literal's zero byte, so E2 95 really stops
    // after two bytes.
    const char* bytes;
    Utf8Status status;
    size_t length;
    char32_t character;
  } cases[] = {
      {"A", Utf8Status::kComplete, 1, U'A'},
      {"\xc3\xa9x", Utf8Status::kComplete, 2, 0xE9},
      {"\xe2\x95\x94", Utf8Status::kComplete, 3, 0x2554},
      {"\xf0\x9f\x98\x80", Utf8Status::kComplete, 4, 0x1F600},
      {"\xe2\x95", Utf8Status::kIncomplete, 2, 0},
      {"\x80", Utf8Status::kMalformed, 1, 0},      // a continuation byte first
      {"\xc1\xbf", Utf8Status::kMalformed, 1, 0},  // overlong lead
      {"\xe2\x41", Utf8Status::kMalformed, 1, 0},  // no continuation byte
      {"\xe2\x95\x41", Utf8Status::kMalformed, 2, 0},
      {"\xe0\x83\xa9", Utf8Status::kMalformed, 3, 0},      // overlong U+00E9
      {"\xed\xa0\x80", Utf8Status::kMalformed, 3, 0},      // a surrogate
      {"\xf4\x90\x80\x80", Utf8Status::kMalformed, 4, 0},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    Utf8Decoded d = DecodeUtf8(c.bytes);
    EXPECT_EQ(d.status, c.status) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
    // The 0 in the other rows is a filler, so `character` is compared for complete results only.
    if (c.status == Utf8Status::kComplete) {
      EXPECT_EQ(d.character, c.character) << c.bytes;
    }
  }
}

}  // namespace
