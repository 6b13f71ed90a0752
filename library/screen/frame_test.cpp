/*
 * Checks frames by drawing them over a screen full of dots and reading back characters and
 * attributes. In each case Dots resets the screen, DrawFrame draws one frame, and Rows returns a
 * window larger than the frame, so a stray write shows up as a missing dot. The first table varies
 * the style at a fixed position, the second the size and title in the double style. Without Dots
 * before a frame, the previous case's frame would remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "library/screen/text_windows.h"

namespace {

using ScreenFrame = HeadlessScreen;

// The interior and the surroundings hold dots, which a frame never touches.
void Dots() {
  for (int y = 1; y <= 25; ++y)
    WriteAt(1, y, 0x07, std::string(80, '.'));
}

std::vector<std::string> Rows(int y1, int y2, int x1, int x2) {
  std::vector<std::string> r;
  for (int y = y1; y <= y2; ++y)
    r.push_back(RowText(y, x1, x2));
  return r;
}

TEST_F(ScreenFrame, StyleChoosesCornersAndEdges) {
  struct Case {
    const char* name;
    std::string style;
    const char* chars;  // TL top TR right BR bottom BL left
  };
  // A single character picks a ready-made set; four are matched corner by corner. In the mixed
  // arms case 0xC9 gives edge 0xCD, 0xBF gives 0xB3, 0xBC gives 0xCD and 0xC0 gives 0xB3,
  // clockwise from the top.
  const Case cases[] = {
      {"double", "\xC9", "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"},
      {"double by a vertical", "\xBA", "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"},
      {"double by a horizontal", "\xCD", "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"},
      {"single", "\xDA", "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3"},
      {"single by a corner", "\xD9", "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3"},
      {"double vertical", "\xBD", "\xD6\xC4\xB7\xBA\xBD\xC4\xD3\xBA"},
      {"double horizontal", "\xD4", "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3"},
      {"any other character", "*", "********"},
      {"only the first of two counts", "\xDAx", "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3"},
      {"four corners", "\xD5\xB8\xBE\xD4", "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3"},
      {"each edge from its own corner", "\xDA\xBB\xD9\xC8", "\xDA\xC4\xBB\xBA\xD9\xC4\xC8\xBA"},
      {"mixed arms", "\xC9\xBF\xBC\xC0", "\xC9\xCD\xBF\xB3\xBC\xCD\xC0\xB3"},
      {"letters give blank edges", "ABCD", "A B C D "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dots();
    DrawFrame(3, 2, 7, 5, c.style, 0x1A, "");
    std::string s(c.chars);
    // Columns 3 to 7 leave three cells between the corners, hence three edge characters and three
    // dots. The indices in s run clockwise, so the bottom left corner is s[6] and the left edge
    // s[7].
    std::string top = s.substr(0, 1) + std::string(3, s[1]) + s[2];
    std::string side = s.substr(7, 1) + "..." + s[3];
    std::string bottom = s.substr(6, 1) + std::string(3, s[5]) + s[4];
    std::vector<std::string> expected = {"." + std::string(5, '.') + ".",
                                         "." + top + ".",
                                         "." + side + ".",
                                         "." + side + ".",
                                         "." + bottom + ".",
                                         std::string(7, '.')};
    EXPECT_EQ(Rows(1, 6, 2, 8), expected);
    EXPECT_EQ(AttrAt(3, 2), 0x1A);
    EXPECT_EQ(AttrAt(5, 5), 0x1A);
    EXPECT_EQ(AttrAt(7, 3), 0x1A);
    EXPECT_EQ(AttrAt(5, 3), 0x07);
  }
}

TEST_F(ScreenFrame, NarrowFramesAndLongTitles) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    const char* title;
    std::vector<std::string> rows;  // rows 1..5, columns 1..9
  };
  // Some rows are split into two literals because a hex escape takes in every hex digit that
  // follows, and the title's A would be one.
  const Case cases[] = {
      {"no inner width",
       2,
       1,
       3,
       4,
       "",
       {".\xC9\xBB......", ".\xBA\xBA......", ".\xBA\xBA......", ".\xC8\xBC......", "........."}},
      {"no inner height",
       2,
       1,
       6,
       2,
       "",
       {".\xC9\xCD\xCD\xCD\xBB...", ".\xC8\xCD\xCD\xCD\xBC...", ".........", ".........",
        "........."}},
      {"title on the edge",
       1,
       1,
       8,
       3,
       "Ab",
       {"\xC9"
        "Ab\xCD\xCD\xCD\xCD\xBB.",
        "\xBA......\xBA.", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC.", ".........", "........."}},
      {"title past the corner",
       1,
       1,
       5,
       3,
       "ABCDEFG",
       {"\xC9"
        "ABCDEFG.",
        "\xBA...\xBA....", "\xC8\xCD\xCD\xCD\xBC....", ".........", "........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dots();
    DrawFrame(c.x1, c.y1, c.x2, c.y2, "\xC9", 0x87, c.title);
    EXPECT_EQ(Rows(1, 5, 1, 9), c.rows);
  }
  // The screen is still that of the last case: its title fills columns 2 to 8, so column 8 lies
  // past the right edge at 5 and yet has the frame's attribute.
  EXPECT_EQ(AttrAt(8, 1), 0x87);
}

}  // namespace
