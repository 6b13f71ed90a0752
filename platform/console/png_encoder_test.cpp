// PNG images of palette indices, read back by libpng.
#include "platform/console/png_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/console/png_test_reader.h"

namespace {

// Four colours of three bytes each, so indices 0 to 3 have an entry and anything from 4 up lies
// past the end.
const std::vector<uint8_t> kPalette = {0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA,
                                       0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

std::vector<uint8_t> Expected(const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> rgb;
  for (uint8_t index : indices) {
    for (int c = 0; c < 3; ++c) {
      // Index 3 reads bytes 9 to 11, white; index 9 would start at byte 27 of 12, so it yields
      // three zeros, the black the encoder pads with.
      size_t at = index * 3u + c;
      rgb.push_back(at < kPalette.size() ? kPalette[at] : 0);
    }
  }
  return rgb;
}

TEST(PngEncoderTest, ImagesReadBackAsTheirColours) {
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  struct Case {
    const char* name;
    int width;
    int height;
    std::vector<uint8_t> indices;
  } cases[] = {
      {"one pixel", 1, 1, {2}},
      {"a run longer than the longest match", 700, 2, std::vector<uint8_t>(1400, 1)},
      {"stripes: each row like the one above", 50, 40, {}},
      {"noise", 97, 31, {}},
      {"rows wider than the window a match reaches", 40000, 2, {}},
      {"an index past the palette is black", 3, 1, {3, 9, 1}},
  };
  for (Case& c : cases) {
    // Empty indices ask for generated pixels.
    if (c.indices.empty()) {
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          // The name's first letter picks the pattern: renaming a case to or from an initial 's'
          // changes its pixels. Stripes ignore y, so rows are identical: x 0 to 6 gives 0, x 7 to
          // 13 gives 1, and x 28 is 0 again.
          bool noise = c.name[0] != 's';
          c.indices.push_back(static_cast<uint8_t>(noise ? random() % 4 : x / 7 % 4));
        }
      }
    }
    DecodedPng decoded = ReadPngBytes(EncodePng(c.width, c.height, c.indices, kPalette));
    ASSERT_TRUE(decoded.ok) << c.name;
    EXPECT_EQ(decoded.width, c.width) << c.name;
    EXPECT_EQ(decoded.height, c.height) << c.name;
    EXPECT_EQ(decoded.rgb, Expected(c.indices)) << c.name;
  }
}

// A screen of pixel art is mostly runs and rows repeated: those cost a few
// bytes, not one a pixel.
TEST(PngEncoderTest, RunsAndRepeatedRowsAreCompressed) {
  const int width = 640;
  const int height = 400;
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Blocks of 40 x 50 pixels: x 45, y 60 gives (1 + 1) % 4 = 2.
      indices.push_back(static_cast<uint8_t>((x / 40 + y / 50) % 4));
    }
  }
  std::string png = EncodePng(width, height, indices, kPalette);
  // 256000 pixels must fit in under 12800 bytes, container included.
  EXPECT_LT(png.size(), indices.size() / 20);
  EXPECT_EQ(ReadPngBytes(png).rgb, Expected(indices));
}

}  // namespace
