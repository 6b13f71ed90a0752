#include "platform/console/video_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the screen so that every cell tells where it came from: the
// character is 'A' + row, the attribute the column.
void FillScreen() {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      uint8_t* cell = VideoMemory() + (r * kScreenColumns + c) * 2;
      cell[0] = static_cast<uint8_t>('A' + r);
      cell[1] = static_cast<uint8_t>(c);
    }
  }
}

// One row of columns [left, right] as characters, '.' for a blank cell with
// the fill attribute 0x1E, '?' for a blank cell with any other attribute.
std::string Row(int row, int left, int right) {
  std::string s;
  for (int c = left; c <= right; ++c) {
    const uint8_t* cell = VideoMemory() + (row * kScreenColumns + c) * 2;
    if (cell[0] == ' ') {
      s += cell[1] == 0x1E ? '.' : '?';
    } else {
      s += static_cast<char>(cell[0]);
      EXPECT_EQ(cell[1], c) << "attribute moved sideways at row " << row << " col " << c;
    }
  }
  return s;
}

// The window is rows 3..6 of column 10, holding D E F G; the cells around it
// must not move.
struct ScrollCase {
  const char* name;
  bool down;
  uint8_t lines;
  const char* rows[6];  // rows 2..7, columns 9..11
};

const ScrollCase kScrollCases[] = {
    {"up 2", false, 2, {"CCC", "DFD", "DGD", "D.D", "D.D", "HHH"}},
    {"down 2", true, 2, {"CCC", "D.D", "D.D", "DDD", "DED", "HHH"}},
    {"up 0 blanks", false, 0, {"CCC", "D.D", "D.D", "D.D", "D.D", "HHH"}},
    {"down 0 blanks", true, 0, {"CCC", "D.D", "D.D", "D.D", "D.D", "HHH"}},
    {"up past height blanks", false, 9, {"CCC", "D.D", "D.D", "D.D", "D.D", "HHH"}},
    {"down 1", true, 1, {"CCC", "D.D", "DDD", "DED", "DFD", "HHH"}},
};

TEST(BiosScrollTest, MovesOnlyTheWindowAndBlanksWithTheAttribute) {
  for (const ScrollCase& c : kScrollCases) {
    FillScreen();
    for (int r = 3; r <= 6; ++r) {
      for (int col = 9; col <= 11; ++col) {
        VideoMemory()[(r * kScreenColumns + col) * 2] = col == 10 ? 'D' + (r - 3) : 'D';
      }
    }
    if (c.down) {
      BiosScrollDown(c.lines, 0x1E, 3, 10, 6, 10);
    } else {
      BiosScrollUp(c.lines, 0x1E, 3, 10, 6, 10);
    }
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Row(2 + i, 9, 11), c.rows[i]) << c.name << ", row " << 2 + i;
    }
  }
}

TEST(BiosScrollTest, WholeScreenScrollKeepsRowContents) {
  FillScreen();
  BiosScrollUp(1, 0x1E, 0, 0, kScreenRows - 1, kScreenColumns - 1);
  EXPECT_EQ(Row(0, 0, 3), "BBBB");
  EXPECT_EQ(Row(23, 76, 79), "YYYY");
  EXPECT_EQ(Row(24, 0, 79), std::string(80, '.'));
}

TEST(BiosScrollTest, WindowPastTheScreenEdgeIsCutToIt) {
  FillScreen();
  BiosScrollUp(1, 0x1E, 23, 78, 200, 200);
  EXPECT_EQ(Row(23, 77, 79), "XYY");
  EXPECT_EQ(Row(24, 77, 79), "Y..");
}

TEST(BiosVideoModeTest, SettingTheModeClearsAndResetsTheCursor) {
  FillScreen();
  BiosSetCursorPosition(5, 6);
  BiosSetVideoMode(7);
  EXPECT_EQ(BiosGetVideoMode(), 7);
  EXPECT_EQ(BiosDataVideoMode(), 7);
  EXPECT_EQ(BiosGetCursorShape(), 0x0B0C);
  uint8_t row = 9, col = 9;
  BiosGetCursorPosition(&row, &col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(VideoMemory()[0], ' ');
  EXPECT_EQ(VideoMemory()[kVideoBytes - 1], 0x07);
  BiosSetVideoMode(3);
  EXPECT_EQ(BiosGetCursorShape(), 0x0607);
}

// The characters beyond code page 437 go with the mode: set one by one or
// written into the table and announced, none is left after a new mode, and
// the table's change shows in its generation.
TEST(BiosVideoModeTest, SettingTheModeDropsTheExtraGlyphs) {
  BiosSetVideoMode(3);
  EXPECT_FALSE(VideoAnyExtraGlyph());
  VideoSetExtraGlyph(2, 4, U'\u20AC', 1);
  VideoExtraGlyphs()[10 * kScreenColumns + 7] = VideoExtraGlyph{U'\u4E2D', 2, 'x', 0x07};
  VideoExtraChanged();
  ASSERT_TRUE(VideoAnyExtraGlyph());
  const uint32_t before = VideoExtraGeneration();
  BiosSetVideoMode(3);
  EXPECT_NE(VideoExtraGeneration(), before);
  EXPECT_FALSE(VideoAnyExtraGlyph());
  int width = 0;
  EXPECT_EQ(VideoExtraGlyphAt(2, 4, &width), 0u);
  EXPECT_EQ(VideoExtraGlyphAt(10, 7, &width), 0u);
  EXPECT_EQ(VideoExtraGlyphs()[10 * kScreenColumns + 7].code, 0);
}

}  // namespace
