/*
 * Checks the picture code from the font lookup to the file on disk. The fixture loads the font
 * anew for each test that draws or looks up glyphs, while the colour test needs none. The last
 * test runs a real program in the harness's terminal, compares the drawn pixels with the font's
 * bits, and reads the PNG back to compare it with the image.
 */
#include "tests/e2e/screen_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ScreenPictureTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running with an empty font.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadScreenFont(ZARN_SCREEN_FONT, &font, &error)) << error;
  }
  ScreenFont font;
};

Rgb pixel(const ScreenImage& image, int x, int y) {
  size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

TEST_F(ScreenPictureTest, TheConsoleFontIsFoundByCharacter) {
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(font.glyphs.size(), 256u * 16);
  PtyCell letter;
  letter.glyph = U'A';
  letter.ch = 'A';
  PtyCell line;
  line.glyph = U'\u2500';
  line.ch = 0xC4;
  // The font lacks this character, so the lookup falls back to the code. The result must equal the
  // table's entry for '?', which ties glyph positions to character codes.
  PtyCell unknown;
  unknown.glyph = U'\u4E00';
  unknown.ch = '?';
  EXPECT_EQ(GlyphIndex(font, letter), font.glyphOf.at(U'A'));
  EXPECT_EQ(GlyphIndex(font, line), font.glyphOf.at(U'\u2500'));
  EXPECT_EQ(GlyphIndex(font, unknown), font.glyphOf.at(U'?'));
}

TEST(TerminalColourTest, PaletteCubeGreysAndDirectColours) {
  struct Case {
    int colour;
    bool foreground;
    Rgb rgb;
  } cases[] = {
      {kDefaultColour, true, {0xAA, 0xAA, 0xAA}},
      {kDefaultColour, false, {0, 0, 0}},
      {4, true, {0, 0, 0xAA}},     // blue, in the terminal's order
      {3, true, {0xAA, 0x55, 0}},  // the PC's brown
      {12, false, {0x55, 0x55, 0xFF}},
      {196, true, {0xFF, 0, 0}},
      {244, true, {0x80, 0x80, 0x80}},
      {0x1000000 | 0x123456, true, {0x12, 0x34, 0x56}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalColour(c.colour, c.foreground), c.rgb) << c.colour;
  }
}

// What a program sent is drawn from the harness's cells: glyph bits in the
// foreground colour, the rest in the background, bold brightening; the PNG
// holds exactly those pixels.
TEST_F(ScreenPictureTest, APictureShowsTheCellsAsTheTerminalHoldsThem) {
  PtyOptions options;
  // printf itself expands the octal escapes: a red A on blue, then after a reset a bold green
  // U+2500, sent as its three UTF-8 bytes.
  options.argv = {"printf", "\\033[31;44mA\\033[0;1;32m\\342\\224\\200\\033[0m"};
  PtyProgram p(options);
  ASSERT_TRUE(p.started()) << p.error();
  // Output arrives in order, so once the second character is there the first is too.
  ASSERT_TRUE(p.waitFor([](const PtyProgram& q) { return q.cell(2, 1).glyph == U'\u2500'; }));
  ScreenImage image = DrawScreen(p, font);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);

  // Green 2 turns into bright green 10 through bold. Column 3 was never written and must show a
  // blank in the default colours.
  struct Cell {
    int col;
    char32_t glyph;
    Rgb fg, bg;
  } cells[] = {
      {1, U'A', {0xAA, 0, 0}, {0, 0, 0xAA}},
      {2, U'\u2500', {0x55, 0xFF, 0x55}, {0, 0, 0}},
      {3, U' ', {0xAA, 0xAA, 0xAA}, {0, 0, 0}},
  };
  for (const Cell& c : cells) {
    const uint8_t* rows = &font.glyphs[font.glyphOf.at(c.glyph) * 16];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(pixel(image, (c.col - 1) * 8 + x, y), (rows[y] & (0x80 >> x)) ? c.fg : c.bg)
            << "column " << c.col << " pixel " << x << "," << y;
  }

  fs::path dir = MakeScratchDirectory("zarn-picture");
  std::string error;
  ASSERT_TRUE(WritePng(image, (dir / "s.png").string(), &error)) << error;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, (dir / "s.png").c_str()));
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it.
  read.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
  // A row stride of 0 means rows without padding, the layout of image.rgb, so the two vectors can
  // be compared whole.
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(pixels, image.rgb);
  fs::remove_all(dir);
}

}  // namespace
