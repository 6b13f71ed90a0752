/*
 * Writes the title straight to the text screen and returns without waiting for a key. The emblem
 * rows are built at compile time as fixed 80-character arrays, while the product name is enlarged
 * at run time from the ROM font, one screen cell for each dot.
 */
#include "title/text_title.h"

#include <array>

#include "library/screen/text_windows.h"
#include "library/support/string_utils.h"
#include "library/support/text.h"
#include "platform/graphics/rom_font.h"
#include "title/title.h"

namespace {

constexpr int kLineWidth = 80;
using StoredLine = std::array<char, kLineWidth>;

// '#' in the pattern is the emblem's right half block (code 222).
constexpr StoredLine stored(const char (&pattern)[kLineWidth + 1]) {
  StoredLine line{};
  for (int i = 0; i < kLineWidth; ++i) {
    line[i] = pattern[i] == '#' ? static_cast<char>(222) : pattern[i];
  }
  return line;
}

// The parameter type of stored admits only literals of exactly 80 characters, so a row that is too
// short or too long does not compile.
constexpr std::array<StoredLine, 9> kStoredLines = {
    stored("       ######                                                                   "),
    stored("     ##      ##         Q U I L L M O O R   S O F T W O R K S                   "),
    stored("    ##        ##                                                                "),
    stored("    ##        ##        12 Tannery Walk                                         "),
    stored("    ##    ##  ##        Brackenfold, Eastmere                                   "),
    stored("    ##     ####                                                                 "),
    stored("     ##     ###         Telephone (555) 014-2290                                "),
    stored("       ########                                                                 "),
    stored("               ##                                                               "),
};

constexpr uint8_t kBright = 0x0A;
constexpr uint8_t kPlain = 0x07;
constexpr uint8_t kFullBlock = 219;

}  // namespace

void drawBigText(uint8_t x, uint8_t y, uint8_t on, uint8_t off, std::string_view text) {
  const uint8_t* font = BiosRomFont8x8();
  // Indexed by the dot's state: 0 gives the clear cell, 1 the set one.
  const char cells[2] = {static_cast<char>(off), static_cast<char>(on)};
  for (size_t k = 1; k <= text.size(); ++k) {
    int code = static_cast<uint8_t>(text[k - 1]);
    for (int r = 0; r < 8; ++r) {
      // Codes past the ROM table have no shape: their block stays clear.
      uint8_t dots = code < kRomFontCodes ? font[code * 8 + r] : 0;
      for (int b = 0; b < 8; ++b) {
        bool set = dots & (1 << b);
        // Bit 7 is the leftmost dot, hence the minus b. With x = 1 and k = 2, bit 7 lands in
        // column 10 and bit 0 in column 17; column x itself is not written.
        WriteAt(static_cast<uint8_t>(x + 8 * (k - 1) + 8 - b), static_cast<uint8_t>(y + r), kPlain,
                std::string_view(&cells[set], 1));
      }
    }
  }
}

void drawTextTitle(std::string_view version, std::string_view year) {
  HideCursor();
  ClearBox(1, 1, 80, 25);
  for (size_t i = 0; i < kStoredLines.size(); ++i) {
    WriteAt(1, static_cast<uint8_t>(i + 1), kBright,
            std::string_view(kStoredLines[i].data(), kLineWidth));
  }
  // Ten characters from x = 1 end in column 81, one past the edge. The tenth is a space, so what
  // runs on into the next row is blank.
  drawBigText(1, 14, kFullBlock, ' ', Center(kProductName, 10).view());
  WriteAt(1, 25, kBright, (LongText("Version ") + version + "  " + year).view());
}
