// The glyph table of code page 437.
#include "platform/console/cp437.h"

#include <algorithm>
#include <array>

namespace {

// The index is the code, 16 to a line; the 257th element is the literal's terminating zero.
constexpr char32_t kGlyphs[257] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The upper half by glyph, for the way back; host names and typed text look
// up every character that is not ASCII.
struct GlyphCode {
  char32_t glyph;
  uint8_t code;
};
// Sorted at compile time, since the lower_bound in Cp437UpperFromUnicode needs the glyphs in
// ascending order.
constexpr auto kUpperHalfByGlyph = [] {
  std::array<GlyphCode, 128> t{};
  for (int i = 0; i < 128; ++i)
    t[i] = {kGlyphs[0x80 + i], static_cast<uint8_t>(0x80 + i)};
  std::sort(t.begin(), t.end(), [](GlyphCode a, GlyphCode b) {
    return a.glyph != b.glyph ? a.glyph < b.glyph : a.code < b.code;
  });
  return t;
}();

// The box drawing and block characters (U+2500 to U+25FF), a quarter of the
// upper half and most of what a screen draws with it, by direct look-up;
// 0 where 437 has none.
constexpr char32_t kBoxesFrom = 0x2500;
constexpr auto kBoxes = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 128; ++i) {
    char32_t glyph = kGlyphs[0x80 + i];
    // 0 can mean none because the codes stored are 80 and up. U+2500 is code C4, so t[0] becomes
    // C4.
    if (glyph >= kBoxesFrom && glyph < kBoxesFrom + t.size() && t[glyph - kBoxesFrom] == 0) {
      t[glyph - kBoxesFrom] = static_cast<uint8_t>(0x80 + i);
    }
  }
  return t;
}();

// Every glyph in UTF-8, for the screens written out cell by cell.
struct Utf8Glyph {
  char bytes[3];  // every glyph of 437 is in the first plane
  uint8_t length;
};
constexpr auto kUtf8Glyphs = [] {
  std::array<Utf8Glyph, 256> t{};
  for (int i = 0; i < 256; ++i) {
    char32_t c = kGlyphs[i];
    Utf8Glyph& g = t[i];
    if (c < 0x80) {
      g = {{static_cast<char>(c), 0, 0}, 1};
    } else if (c < 0x800) {
      // E9 becomes C3 A9: its upper bits, 3, go into C0 and its lower six, 29, into 80.
      g = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    } else {
      g = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))},
           3};
    }
  }
  return t;
}();

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  return kGlyphs[code];
}

// The length travels with the view because a three-byte glyph leaves no room for a terminator. The
// view points into a static table, so it stays valid.
std::string_view Cp437Utf8(uint8_t code) {
  return {kUtf8Glyphs[code].bytes, kUtf8Glyphs[code].length};
}

int Cp437UpperFromUnicode(char32_t glyph) {
  if (glyph >= kBoxesFrom && glyph < kBoxesFrom + kBoxes.size()) {
    // In this range the table's answer is final: U+256D finds 0 and gives -1 without a search.
    uint8_t code = kBoxes[glyph - kBoxesFrom];
    return code != 0 ? code : -1;
  }
  const auto* found =
      std::lower_bound(kUpperHalfByGlyph.begin(), kUpperHalfByGlyph.end(), glyph,
                       [](GlyphCode entry, char32_t wanted) { return entry.glyph < wanted; });
  // lower_bound gives the first glyph not below the wanted one, so the two must still be compared:
  // for A it stops at the first entry, which is another glyph.
  return found != kUpperHalfByGlyph.end() && found->glyph == glyph ? found->code : -1;
}

Utf8Decoded DecodeUtf8(std::string_view bytes) {
  auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80)
    return {Utf8Status::kComplete, 1, lead};
  // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 and up
  // would lie beyond U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4)
    return {Utf8Status::kMalformed, 1, 0};
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Strips the length marker: for E2 the length is 3, the mask 7F >> 3 is 0F, and 2 remains.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size())
      return {Utf8Status::kIncomplete, i, 0};
    auto b = static_cast<uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80)
      return {Utf8Status::kMalformed, i, 0};
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by length. E0 83 A9 decodes to E9, below the 800 at which three-byte forms start, so
  // it is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return {Utf8Status::kMalformed, length, 0};
  return {Utf8Status::kComplete, length, c};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  char bytes[4];
  size_t length = 0;
  if (c < 0x800) {
    bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
    bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
    bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  // The lowest six bits go out the same way for each length above one.
  bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
  out.append(bytes, length);
}
