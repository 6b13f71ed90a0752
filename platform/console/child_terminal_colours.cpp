// Colour and glyph mapping of the child terminal (child_terminal_colours.h).
#include "platform/console/child_terminal_colours.h"

#include <array>
#include <utility>

#include "platform/console/cp437.h"

namespace {

// Glyphs 437 lacks that programs commonly draw, with the 437 glyph a PC showed.
struct Substitute {
  char32_t codePoint;
  uint8_t code;
};
constexpr Substitute kSubstitutes[] = {
    {0x03B2, 0xE1}, {0x2126, 0xEA}, {0x256D, 0xDA}, {0x256E, 0xBF}, {0x256F, 0xD9},
    {0x2570, 0xC0}, {0x2205, 0xED}, {0x2208, 0xEE}, {0x2016, 0xBA}, {0x25CF, 0x07},
};

// The PC's sixteen colours as the CGA showed them, in attribute order.
constexpr std::array<std::array<uint8_t, 3>, 16> kPcColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
// The terminal's eight colours (black, red, green, yellow, blue, magenta,
// cyan, white) in the PC's order of bits (blue, green, red).
constexpr uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ColourIndex(const VTermColor& colour) {
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    return ChildTerminalPcColour(colour.indexed.idx, 0, 0, 0);
  }
  return ChildTerminalPcColour(-1, colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

int Foreground(const ChildTerminalPen& pen) {
  return VTERM_COLOR_IS_DEFAULT_FG(&pen.foreground) ? 7 : ColourIndex(pen.foreground);
}

int Background(const ChildTerminalPen& pen) {
  return VTERM_COLOR_IS_DEFAULT_BG(&pen.background) ? 0 : ColourIndex(pen.background) & 7;
}

}  // namespace

uint8_t ChildTerminalPenAttribute(const ChildTerminalPen& pen, bool monochrome) {
  uint8_t blink = pen.blink ? 0x80 : 0;
  if (monochrome) {
    // The monochrome adapter knows only these looks; colours mean nothing to it.
    if (pen.reverse) {
      return blink | 0x70;
    }
    return blink | (pen.bold ? 0x08 : 0) | (pen.underline ? 0x01 : 0x07);
  }
  int foreground = Foreground(pen);
  int background = Background(pen);
  if (pen.bold && foreground < 8) {
    foreground += 8;
  }
  if (pen.reverse) {
    std::swap(foreground, background);
    background &= 7;
  }
  return static_cast<uint8_t>(blink | background << 4 | foreground);
}

uint8_t ChildTerminalEraseAttribute(const ChildTerminalPen& pen, bool monochrome) {
  return monochrome ? 0x07 : static_cast<uint8_t>(Background(pen) << 4 | 0x07);
}

uint8_t ChildTerminalPcColour(int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (index >= 0 && index < 16) {
    return static_cast<uint8_t>(kPcOfAnsi[index & 7] | (index & 8));
  }
  if (index >= 16 && index < 232) {
    constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    int cube = index - 16;
    red = kLevels[cube / 36];
    green = kLevels[cube / 6 % 6];
    blue = kLevels[cube % 6];
  } else if (index >= 232) {
    red = green = blue = static_cast<uint8_t>(8 + 10 * (index - 232));
  }
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = red - kPcColours[i][0];
    long dg = green - kPcColours[i][1];
    long db = blue - kPcColours[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t ChildTerminalCodePage437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) {
    return static_cast<uint8_t>(codePoint);
  }
  if (int high = Cp437UpperFromUnicode(codePoint); high >= 0) {
    return static_cast<uint8_t>(high);
  }
  // The glyphs of the control codes are fine in video memory, which shows
  // them rather than acting on them.
  for (int code : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 127}) {
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == codePoint) {
      return static_cast<uint8_t>(code);
    }
  }
  for (const Substitute& s : kSubstitutes) {
    if (s.codePoint == codePoint) {
      return s.code;
    }
  }
  return '?';
}
