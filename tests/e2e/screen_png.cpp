// screen_png: runs a program in the pty harness's terminal and, once its
// output has been quiet for a while, draws the screen as the terminal holds
// it (glyphs and colours read back from the emulator) with an 8 x 16 PSF
// console font into a PNG image, for looking at what a program shows.
//
//   screen_png OUT.png FONT.psf.gz [NAME=VALUE ...] -- PROGRAM [ARGUMENT ...]
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"

namespace {

// The index maps a character to its glyph number; the glyph's rows start at 16 times that number.
struct Font {
  std::vector<uint8_t> glyphs;  // 16 bytes each
  std::map<char32_t, int> index;
};

// Takes PSF1 fonts of height 16 only, as the drawing below counts on 16 bytes a glyph. On false
// the font is left untouched.
bool readFont(const char* path, Font* font) {
  gzFile in = gzopen(path, "rb");
  if (in == nullptr)
    return false;
  std::vector<uint8_t> data;
  uint8_t buffer[4096];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  gzclose(in);
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 16)
    return false;
  int count = (data[2] & 1) ? 512 : 256;
  // The table follows the 4 header bytes and the glyphs: at 4100 for 256 glyphs, at 8196 for 512.
  size_t table = 4 + static_cast<size_t>(count) * 16;
  if (data.size() < table)
    return false;
  font->glyphs.assign(data.begin() + 4, data.begin() + table);
  int glyph = 0;
  // The entries are 16-bit, low byte first. Testing i + 1 keeps the read inside the data when its
  // length is odd.
  for (size_t i = table; i + 1 < data.size() && glyph < count; i += 2) {
    char32_t c = data[i] | data[i + 1] << 8;
    if (c == 0xFFFF)
      ++glyph;
    else if (c != 0xFFFE)
      font->index.emplace(c, glyph);
  }
  return true;
}

// The xterm palette for the 16 indexed colours.
constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The tests run from the special values down to the index ranges; a direct colour carries its red,
// green and blue in the low 24 bits.
void colourOf(int c, bool foreground, uint8_t out[3]) {
  if (c == kDefaultColour) {
    // 229 is also the level of palette entry 7, so default text looks the same as text set to
    // colour 7.
    uint8_t v = foreground ? 229 : 0;
    out[0] = out[1] = out[2] = v;
  } else if (c >= 0x1000000) {
    out[0] = (c >> 16) & 0xFF;
    out[1] = (c >> 8) & 0xFF;
    out[2] = c & 0xFF;
  } else if (c < 16) {
    std::memcpy(out, kPalette[c], 3);
  } else if (c < 232) {
    // The 6 x 6 x 6 colour cube.
    constexpr uint8_t kLevel[6] = {0, 95, 135, 175, 215, 255};
    // Index 208 gives i = 192, levels 5, 2 and 0, and so 255, 135, 0.
    int i = c - 16;
    out[0] = kLevel[i / 36];
    out[1] = kLevel[i / 6 % 6];
    out[2] = kLevel[i % 6];
  } else {
    // The greys run from 8 at index 232 to 238 at index 255.
    out[0] = out[1] = out[2] = static_cast<uint8_t>(8 + 10 * (c - 232));
  }
}

// Block elements (U+2580-U+259F) are drawn from their definition, since an
// 8 x 16 console font holds few of them: true where the pixel is set; false
// with *known false for any other glyph.
bool blockPixel(char32_t g, int x, int y, bool* known) {
  *known = true;
  bool left = x < 4, top = y < 8;
  // Bars growing from the bottom by an eighth, two rows at a time: U+2584 sets rows 8 to 15,
  // U+2588 all of them.
  if (g >= 0x2581 && g <= 0x2588)
    return y >= 16 - 2 * static_cast<int>(g - 0x2580);
  // Bars from the left that shrink by one column a step: U+2589 is 7 wide, U+258C 4 and U+258F 1.
  if (g >= 0x2589 && g <= 0x258F)
    return x < 0x2590 - static_cast<int>(g);
  switch (g) {
    case 0x2580:
      return top;
    case 0x2590:
      return !left;
    case 0x2591:
      // One pixel in four, shifted by two columns from row to row; U+2593 below is its exact
      // inverse with three in four.
      return (x + 2 * y) % 4 == 0;
    case 0x2592:
      return (x + y) % 2 == 0;
    case 0x2593:
      return (x + 2 * y) % 4 != 0;
    case 0x2594:
      return y < 2;
    case 0x2595:
      return x >= 7;
    case 0x2596:
      return left && !top;
    case 0x2597:
      return !left && !top;
    case 0x2598:
      return left && top;
    case 0x2599:
      return left || !top;
    case 0x259A:
      // Equal flags mean the upper left and lower right quarters; U+259E takes the other two.
      return left == top;
    case 0x259B:
      return left || top;
    case 0x259C:
      return !left || top;
    case 0x259D:
      return !left && top;
    case 0x259E:
      return left != top;
    case 0x259F:
      return !left || !top;
    default:
      break;
  }
  *known = false;
  return false;
}

}  // namespace

// Returns 2 for wrong usage and 1 when the font, the program's start or the writing of the image
// fails.
int main(int argc, char** argv) {
  // The shortest call has five entries: the tool's name, the image, the font, the two dashes and a
  // program.
  if (argc < 5) {
    std::fprintf(stderr, "usage: screen_png OUT.png FONT.psf.gz [NAME=VALUE ...] -- PROGRAM ...\n");
    return 2;
  }
  Font font;
  if (!readFont(argv[2], &font)) {
    std::fprintf(stderr, "screen_png: %s is no 8 x 16 PSF1 font\n", argv[2]);
    return 1;
  }
  PtyOptions options;
  int i = 3;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string setting = argv[i];
    size_t eq = setting.find('=');
    options.setEnv.push_back({setting.substr(0, eq), setting.substr(eq + 1)});
  }
  // The first step skips the two dashes; all that follows goes to the program, even arguments with
  // an equals sign.
  for (++i; i < argc; ++i)
    options.argv.push_back(argv[i]);
  PtyProgram p(options);
  if (!p.started()) {
    std::fprintf(stderr, "screen_png: %s\n", p.error().c_str());
    return 1;
  }
  // Quiet for half a second: the screen is complete.
  uint64_t seen = ~0ull;
  // After 40 rounds, about 20 seconds, a program that still sends is drawn as it stands.
  for (int round = 0; round < 40 && seen != p.bytesRead(); ++round) {
    seen = p.bytesRead();
    p.pause(std::chrono::milliseconds(500));
  }
  const int width = 80 * 8, height = 25 * 16;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      PtyCell c = p.cell(col, row);
      uint8_t fg[3], bg[3];
      colourOf(c.fg, true, fg);
      colourOf(c.bg, false, bg);
      if (c.reverse)
        std::swap(fg, bg);
      auto at = font.index.find(c.glyph);
      bool drawn = false;
      // Only the flag matters here: it tells whether the character is a block element, so that no
      // missing glyph is reported for one.
      blockPixel(c.glyph, 0, 0, &drawn);
      if (at == font.index.end() && !drawn)
        std::fprintf(stderr, "screen_png: no glyph for U+%04X at %d,%d\n",
                     static_cast<unsigned>(c.glyph), col, row);
      // Without a glyph of its own a character shows as '?', or as glyph 0 in a font that lacks
      // that too.
      int glyph = at != font.index.end()   ? at->second
                  : font.index.count(U'?') ? font.index[U'?']
                                           : 0;
      for (int y = 0; y < 16; ++y) {
        uint8_t bits = font.glyphs[static_cast<size_t>(glyph) * 16 + y];
        for (int x = 0; x < 8; ++x) {
          bool known = false;
          bool set = blockPixel(c.glyph, x, y, &known);
          // A block element follows its definition even where the font has a glyph for it; the
          // bits count only for other characters.
          const uint8_t* colour = (known ? set : (bits & (0x80 >> x)) != 0) ? fg : bg;
          std::memcpy(
              &rgb[((static_cast<size_t>(row - 1) * 16 + y) * width + (col - 1) * 8 + x) * 3],
              colour, 3);
        }
      }
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  bool written = png_image_write_to_file(&image, argv[1], 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  // The image is already written. The key lets a program that waits for one end, and the exit code
  // does not depend on whether it does within two seconds.
  p.type("x");
  p.waitExit(std::chrono::milliseconds(2000));
  return written ? 0 : 1;
}
