/*
 * Turns a terminal screen into a PNG in three steps. LoadScreenFont parses a PSF file into glyph
 * bitmaps and a character map, DrawScreen picks a glyph and two colours for each cell and sets its
 * pixels, and WritePng encodes them. A font must have loaded with success before it is drawn with,
 * because drawing takes its height as the glyph size and points straight into its bitmaps. Nothing
 * is kept between calls but what the caller holds.
 */
#include "tests/e2e/screen_picture.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kGlyphWidth = 8;

// gzread hands a file without a gzip header through unchanged, so one loop serves packed and plain
// fonts.
bool readWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr)
    return false;
  uint8_t buffer[8192];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + n);
  gzclose(in);
  // gzread gives 0 at the end of the data and -1 on an error, so the last count tells the two
  // apart.
  return n == 0;
}

// Starts at the highest byte: 72 B5 4A 86 gives 0x864AB572. The caller makes sure that all the
// bytes lie inside b.
uint32_t littleEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | b[at + i];
  return value;
}

// The Unicode table after the glyphs: for each glyph its characters, then an
// end mark; sequences of combining characters (after a start mark) are left
// out, as a terminal cell holds one character.
void readUnicodeTable(const std::vector<uint8_t>& b, size_t at, int count, bool utf8,
                      ScreenFont* font) {
  // Entries carry no glyph number: the position in the table tells it, so each end mark moves on
  // to the next glyph.
  for (int glyph = 0; glyph < count && at < b.size(); ++glyph) {
    bool sequence = false;
    while (at < b.size()) {
      char32_t c;
      if (!utf8) {
        // Half an entry at the end of the data ends the table; the characters found so far stay.
        if (at + 2 > b.size())
          return;
        c = littleEndian(b, at, 2);
        at += 2;
        if (c == 0xFFFF)
          break;
        if (c == 0xFFFE) {
          sequence = true;
          continue;
        }
      } else {
        uint8_t lead = b[at];
        if (lead == 0xFF) {
          ++at;
          break;
        }
        // The bytes 0xFE and 0xFF do not occur in UTF-8, so they can serve as marks between
        // characters.
        if (lead == 0xFE) {
          ++at;
          sequence = true;
          continue;
        }
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload. For E2 94 80 the length is 3, E2 & 0x0F is 2,
        // and the two following bytes add six bits each: 0x2500.
        c = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < b.size(); ++i)
          c = c << 6 | (b[at + i] & 0x3F);
        at += length;
      }
      // A character listed for several glyphs keeps the first one, as emplace does not overwrite.
      if (!sequence)
        font->glyphOf.emplace(c, glyph);
    }
  }
}

}  // namespace

// An unreadable file leaves the caller's font as it was. Any later failure leaves it reset, with
// no glyphs but perhaps a height, so use it only after true.
bool LoadScreenFont(const std::string& path, ScreenFont* font, std::string* error) {
  std::vector<uint8_t> b;
  if (!readWhole(path, &b)) {
    *error = "cannot read " + path + " (Debian package console-data)";
    return false;
  }
  *font = ScreenFont{};
  size_t glyphsAt;
  int count;
  bool table;
  bool utf8;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    font->height = b[3];
    count = (b[2] & 1) ? 512 : 256;
    // Either of the two mode bits announces a table after the glyphs.
    table = (b[2] & 6) != 0;
    utf8 = false;
    glyphsAt = 4;
  } else if (b.size() >= 32 && littleEndian(b, 0, 4) == 0x864AB572) {
    // A PSF2 header states its own length, so the glyphs are found through it and not at a fixed
    // offset.
    glyphsAt = littleEndian(b, 8, 4);
    table = (littleEndian(b, 12, 4) & 1) != 0;
    count = static_cast<int>(littleEndian(b, 16, 4));
    font->height = static_cast<int>(littleEndian(b, 24, 4));
    utf8 = true;
    // Only fonts one byte wide are drawn: a glyph is its height in bytes.
    if (littleEndian(b, 28, 4) != kGlyphWidth ||
        littleEndian(b, 20, 4) != static_cast<uint32_t>(font->height)) {
      *error = path + " is no font 8 pixels wide";
      return false;
    }
  } else {
    *error = path + " is no PSF font";
    return false;
  }
  // 256 glyphs of 16 rows take 4096 bytes, so such a PSF1 file needs at least 4100 with its
  // header.
  size_t bytes = static_cast<size_t>(count) * font->height;
  if (font->height == 0 || glyphsAt + bytes > b.size()) {
    *error = path + " is cut short";
    return false;
  }
  font->glyphs.assign(b.begin() + glyphsAt, b.begin() + glyphsAt + bytes);
  if (table)
    readUnicodeTable(b, glyphsAt + bytes, count, utf8, font);
  return true;
}

Rgb TerminalColour(int colour, bool foreground) {
  // The PC's sixteen colours, in the terminal's order (red 1, green 2, ...).
  static const Rgb kPalette[16] = {
      {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
      {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
      {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
  // The default is settled before the range tests, as it means grey for text and black for the
  // background.
  if (colour == kDefaultColour)
    return kPalette[foreground ? 7 : 0];
  if (colour >= 0x1000000)
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
  if (colour < 16)
    return kPalette[colour];
  if (colour < 232) {
    static const uint8_t kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    // Index 196 gives c = 180, levels 5, 0 and 0, and so pure red.
    int c = colour - 16;
    return {kLevels[c / 36], kLevels[c / 6 % 6], kLevels[c % 6]};
  }
  auto grey = static_cast<uint8_t>(8 + 10 * (colour - 232));
  return {grey, grey, grey};
}

int GlyphIndex(const ScreenFont& font, const PtyCell& cell) {
  auto found = font.glyphOf.find(cell.glyph);
  if (found != font.glyphOf.end())
    return found->second;
  // The fallback takes the code itself as the glyph's position, which relies on a font in code
  // page order. A code past the last glyph becomes '?', position 63.
  int count = static_cast<int>(font.glyphs.size()) / font.height;
  return cell.ch < count ? cell.ch : '?';
}

ScreenImage DrawScreen(const PtyProgram& program, const ScreenFont& font) {
  constexpr int kCols = 80, kRows = 25;
  ScreenImage image;
  image.width = kCols * kGlyphWidth;
  image.height = kRows * font.height;
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      PtyCell cell = program.cell(col, row);
      int fgColour = cell.fg;
      // Bold brightens the eight dark colours, as the PC's intensity bit.
      if (cell.bold && fgColour >= 0 && fgColour < 8)
        fgColour += 8;
      Rgb fg = TerminalColour(fgColour, true);
      Rgb bg = TerminalColour(cell.bg, false);
      // Swapped only after both colours are resolved, so a reversed default cell becomes black on
      // grey and a bold colour moves to the background already brightened.
      if (cell.reverse)
        std::swap(fg, bg);
      const uint8_t* glyph =
          &font.glyphs[static_cast<size_t>(GlyphIndex(font, cell)) * font.height];
      for (int y = 0; y < font.height; ++y) {
        uint8_t bits = glyph[y];
        // The underline fills the last row but one, row 14 of 16, across the full cell width.
        if (cell.underline && y == font.height - 2)
          bits = 0xFF;
        for (int x = 0; x < kGlyphWidth; ++x) {
          const Rgb& c = (bits & (0x80 >> x)) ? fg : bg;
          // Cells count from 1 and pixels from 0: the top left pixel of column 2, row 1 is pixel
          // 8, byte 24.
          size_t at = (static_cast<size_t>((row - 1) * font.height + y) * image.width +
                       (col - 1) * kGlyphWidth + x) *
                      3;
          image.rgb[at] = c.r;
          image.rgb[at + 1] = c.g;
          image.rgb[at + 2] = c.b;
        }
      }
    }
  }
  return image;
}

bool WritePng(const ScreenImage& image, const std::string& path, std::string* error) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // An error in any libpng call below jumps back here with a non-zero value, so this one branch
  // cleans up for all of them. The null test comes first because setjmp needs a valid png.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    *error = "cannot encode " + path;
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show only here.
  if (std::fclose(out) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
