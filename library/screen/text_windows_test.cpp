/*
 * These tests drive the text window routines against a headless console and judge them by the
 * bytes left in video memory. Most cases paint a known pattern, make one call and then compare
 * cells inside and outside the target area, so stray writes show up as well as missing ones. The
 * copy test works on a plain string and needs no console.
 */
#include "library/screen/text_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "platform/console/video_memory.h"

namespace {

using ScreenVideo = HeadlessScreen;

TEST_F(ScreenVideo, WriteAtWrapsPastColumn80AndKeepsTheRest) {
  FillScreen();
  ScreenImage before = TakeScreen();
  // The write starts at byte ((3 - 1) * 80 + 74) * 2 = 468. Six cells reach column 80, and the
  // next offset, 480, is already column 1 of row 4.
  WriteAt(75, 3, 0x1E, "0123456789");
  ScreenImage after = TakeScreen();
  EXPECT_EQ(RowText(after, 3, 75, 80), "012345");
  EXPECT_EQ(RowText(after, 4, 1, 4), "6789");
  for (int x = 75; x <= 80; ++x)
    EXPECT_EQ(AttrAt(after, x, 3), 0x1E);
  for (int x = 1; x <= 4; ++x)
    EXPECT_EQ(AttrAt(after, x, 4), 0x1E);
  // Only those ten cells changed.
  int changed = 0;
  // Each step covers one cell, and the || adds at most 1 even when both of its bytes differ.
  for (int i = 0; i < kVideoBytes; i += 2)
    changed += before[i] != after[i] || before[i + 1] != after[i + 1];
  EXPECT_EQ(changed, 10);
}

TEST_F(ScreenVideo, WriteAtEmptyTextAndTextPastTheLastCell) {
  FillScreen();
  ScreenImage before = TakeScreen();
  WriteAt(10, 10, 0x70, "");
  EXPECT_EQ(TakeScreen(), before);
  // The cells beyond row 25 do not exist; the visible ones are written.
  WriteAt(79, 25, 0x70, "abcdef");
  EXPECT_EQ(RowText(25, 79, 80), "ab");
  EXPECT_EQ(AttrAt(80, 25), 0x70);
}

TEST_F(ScreenVideo, ScrollBoxMovesRowsAndFillsWithTheAttribute) {
  struct Case {
    int16_t lines;
    std::vector<std::string> rows;  // rows 2..6, columns 2..5
  };
  // Row y starts out holding the digit y - 1, so the box holds 1 to 5. Scrolling by 2 drops 1 and
  // 2 at the top, and by -2 drops 4 and 5 at the bottom.
  const Case cases[] = {
      {2, {"3333", "4444", "5555", "    ", "    "}},
      {-2, {"    ", "    ", "1111", "2222", "3333"}},
      {0, {"    ", "    ", "    ", "    ", "    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    for (int y = 1; y <= 7; ++y)
      WriteAt(1, y, 0x07, "#" + std::string(4, '0' + y - 1) + "#");
    ScrollBox(2, 2, 5, 6, c.lines, 0x1F);
    for (int y = 2; y <= 6; ++y) {
      EXPECT_EQ(RowText(y, 2, 5), c.rows[y - 2]) << "row " << y;
      // Only blanked rows take the new attribute, so moved rows are not checked for it.
      if (c.rows[y - 2] == "    ") {
        EXPECT_EQ(AttrAt(3, y), 0x1F) << "row " << y;
      }
      EXPECT_EQ(RowText(y, 1, 1) + RowText(y, 6, 6), "##") << "row " << y;
    }
    EXPECT_EQ(RowText(1, 1, 6), "#0000#");
    EXPECT_EQ(RowText(7, 1, 6), "#6666#");
  }
}

TEST_F(ScreenVideo, SavedRectangleLayoutAndRoundTrip) {
  FillScreen();
  ScreenImage original = TakeScreen();
  std::vector<uint8_t> buffer(8 * 2 * 4, 0);
  SaveRect(buffer.data(), 3, 4, 10, 7);
  // Row by row, character then attribute, no gap between rows.
  EXPECT_EQ(buffer[0], CharAt(original, 3, 4));
  EXPECT_EQ(buffer[1], AttrAt(original, 3, 4));
  // Eight columns make 16 bytes a row: byte 15 is the attribute of column 10, byte 16 starts row
  // 5, and byte 63 ends the fourth row.
  EXPECT_EQ(buffer[15], AttrAt(original, 10, 4));
  EXPECT_EQ(buffer[16], CharAt(original, 3, 5));
  EXPECT_EQ(buffer[63], AttrAt(original, 10, 7));

  ClearBox(1, 1, 80, 25);
  RestoreRect(buffer.data(), 3, 4, 10, 7);
  ScreenImage restored = TakeScreen();
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      bool inside = x >= 3 && x <= 10 && y >= 4 && y <= 7;
      EXPECT_EQ(CharAt(restored, x, y), inside ? CharAt(original, x, y) : ' ');
      EXPECT_EQ(AttrAt(restored, x, y), inside ? AttrAt(original, x, y) : 0x07);
    }
  }
}

TEST(ScreenCopy, OverlappingCopiesComeOutIntact) {
  struct Case {
    int from, to;
    uint16_t bytes;
    std::string expected;
  };
  // In the last case 5 / 2 * 2 = 4 bytes move, so "abcd" lands at offset 2 and "gh" stays.
  const Case cases[] = {
      {2, 0, 6, "cdefghgh"},  // source above: forwards
      {0, 2, 6, "ababcdef"},  // source below: backwards
      {0, 2, 5, "ababcdgh"},  // an odd byte is left over
  };
  for (const Case& c : cases) {
    std::string s = "abcdefgh";
    auto* p = reinterpret_cast<uint8_t*>(s.data());
    CopyScreenWords(p + c.from, p + c.to, c.bytes);
    EXPECT_EQ(s, c.expected) << c.from << "->" << c.to;
  }
}

TEST_F(ScreenVideo, InitVideoFollowsTheMode) {
  struct Case {
    uint8_t mode;
    uint16_t cursorNormal;
  };
  for (Case c : {Case{7, 0x0B0C}, Case{3, 0x0607}}) {
    BiosSetVideoMode(c.mode);
    // InitVideo must follow the mode change, because ShowCursor uses the shape stored then and
    // does not look at the mode again.
    InitVideo();
    EXPECT_EQ(GetVideoMode(), c.mode);
    ShowCursor();
    EXPECT_EQ(BiosGetCursorShape(), c.cursorNormal);
    HideCursor();
    EXPECT_EQ(BiosGetCursorShape(), 0x2000);
    // Both adapters' memory is the one screen the console shows.
    WriteAt(1, 1, 0x07, "m");
    EXPECT_EQ(CharAt(1, 1), 'm');
  }
}

}  // namespace
