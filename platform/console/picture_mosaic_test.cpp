// The mosaic of block symbols a picture becomes without pixels.
#include "platform/console/picture_mosaic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One cell of 4 x 8 pixels (the title's frame over 80 x 25 cells) in black
// (0), white (1) and light cyan (2), drawn at the top-left cell.
PictureFrame Cell(const std::vector<std::string>& rows) {
  PictureFrame frame;
  frame.width = 4;
  frame.height = 8;
  frame.rows = 1;
  frame.columns = 1;
  frame.palette = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF};
  for (const std::string& row : rows) {
    for (char c : row) {
      frame.pixels.push_back(static_cast<uint8_t>(c - '0'));
    }
  }
  return frame;
}

TEST(PictureMosaicTest, EachCellIsTheSymbolAndColoursClosestToItsPixels) {
  struct Case {
    const char* name;
    std::vector<std::string> pixels;
    std::string drawn;  // after the cell's cursor position
  } cases[] = {
      {"upper half white",
       {"1111", "1111", "1111", "1111", "0000", "0000", "0000", "0000"},
       "\x1b[48;5;16m\x1b[38;5;231m\u2580"},
      {"upper left quadrant white",
       {"1100", "1100", "1100", "1100", "0000", "0000", "0000", "0000"},
       "\x1b[48;5;16m\x1b[38;5;231m\u2598"},
      {"a quarter at the bottom",
       {"0000", "0000", "0000", "0000", "0000", "0000", "1111", "1111"},
       "\x1b[48;5;16m\x1b[38;5;231m\u2582"},
      {"left quarter",
       {"1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000"},
       "\x1b[48;5;16m\x1b[38;5;231m\u258E"},
      {"all light cyan: its background alone",
       {"2222", "2222", "2222", "2222", "2222", "2222", "2222", "2222"},
       "\x1b[48;5;87m "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderMosaic(Cell(c.pixels)), "\x1b[1;1H" + c.drawn) << c.name;
  }
}

// Rows are placed one by one from the frame's cell, and a colour is sent
// only where it changes.
TEST(PictureMosaicTest, RowsArePlacedAndColoursSentOnChange) {
  PictureFrame frame = Cell({"1111", "1111", "1111", "1111", "0000", "0000", "0000", "0000"});
  frame.width = 8;
  frame.height = 16;
  frame.columns = 2;
  frame.rows = 2;
  frame.top = 2;
  frame.left = 10;
  frame.pixels.clear();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      frame.pixels.push_back(y % 8 < 4 ? 1 : 0);
    }
  }
  const std::string cell = "\u2580";
  EXPECT_EQ(RenderMosaic(frame), "\x1b[3;11H\x1b[48;5;16m\x1b[38;5;231m" + cell + cell +
                                     "\x1b[4;11H\x1b[48;5;16m\x1b[38;5;231m" + cell + cell);
  EXPECT_EQ(RenderMosaic(PictureFrame{}), "");
}

}  // namespace
