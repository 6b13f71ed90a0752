/*
 * Runs viewFile with scripted keys over a headless screen and checks the characters, colours and
 * return codes that come out. A test puts a file on the temporary C: and View queues the keys;
 * when the viewer has used them up, a hook takes the screen and queues the Esc that ends the call.
 * What is checked is thus the last screen before leaving.
 */
#include "companions/ogle/viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "library/screen/screen_test_fixture.h"
#include "platform/dos/dos_test_fixture.h"

namespace {

constexpr BiosKey kDown{0, 0x50}, kPgDn{0, 0x51}, kEnd{0, 0x4F}, kHome{0, 0x47}, kF4{0, 0x3E},
    kF7{0, 0x41}, kRight{0, 0x4D}, kEsc{0x1B, 0x01}, kEnter{0x0D, 0x1C};

// The viewer over a headless screen and a DOS session with C: on a temporary folder.
class ViewerTest : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    screen_.SetUp();
    BootOnC();
  }
  void TearDown() override {
    screen_.TearDown();
    DosSessionTest::TearDown();
  }
  // Runs the viewer on C:\NAME with the keys, taking the screen when they run
  // out, then leaves with Esc.
  ScreenImage View(const std::string& name, std::initializer_list<BiosKey> keys) {
    ScreenImage shot{};
    HeadlessPushKeys(keys);
    Hook::onKeysExhausted = [&] {
      shot = TakeScreen();
      HeadlessPushKeys({kEsc});
    };
    EXPECT_EQ(viewFile("C:\\" + name), 0);
    return shot;
  }

  static std::string Numbered(int lines) {
    std::string s;
    for (int i = 1; i <= lines; ++i)
      s += "line " + std::to_string(i) + "\r\n";
    return s;
  }

 protected:
  // The empty TestBody makes this fixture a complete class, so it can be a member beside the DOS
  // fixture that ViewerTest derives from.
  struct Hook : HeadlessScreen {
    using HeadlessScreen::onKeysExhausted;
    void TestBody() override {}
    using HeadlessScreen::SetUp;
    using HeadlessScreen::TearDown;
  };
  Hook screen_;
};

bool RowStarts(const ScreenImage& s, int row, const std::string& text) {
  return RowText(s, row, 1, static_cast<int>(text.size())) == text;
}

TEST_F(ViewerTest, TheFrameNamesTheFileAndTellsLineAndPercentage) {
  // The 22 rows show 189 of the 387 bytes, 48.8 percent, so 48% also checks that the percentage is
  // rounded down.
  MakeFile("c/notes.txt", Numbered(44));
  ScreenImage s = View("NOTES.TXT", {});
  EXPECT_EQ(CharAt(s, 1, 1), 0xDA);
  EXPECT_EQ(RowText(s, 1, 2, 14), "C:\\NOTES.TXT\xC4");
  EXPECT_NE(RowText(s, 2, 1, 80).find("Line 1 "), std::string::npos);
  EXPECT_NE(RowText(s, 2, 1, 80).find(" 48%"), std::string::npos);
  EXPECT_TRUE(RowStarts(s, 4, "line 1 "));
  EXPECT_TRUE(RowStarts(s, 25, "line 22 "));
}

TEST_F(ViewerTest, MovingKeysKeepTheLineNumberUntilEndLosesIt) {
  MakeFile("c/n.txt", Numbered(100));
  struct Case {
    std::initializer_list<BiosKey> keys;
    std::string top, position;
  };
  const Case cases[] = {
      {{kDown, kDown}, "line 3 ", "Line 3 "},     {{kEnter}, "line 2 ", "Line 2 "},
      {{kPgDn, kPgDn}, "line 45 ", "Line 45 "},   {{kEnd}, "line 79 ", "Line ?"},
      {{kEnd, kPgDn, kDown}, "line 79 ", "100%"}, {{kEnd, kHome}, "line 1 ", "Line 1 "},
  };
  for (const Case& c : cases) {
    ScreenImage s = View("N.TXT", c.keys);
    EXPECT_TRUE(RowStarts(s, 4, c.top)) << c.top << "|" << RowText(s, 4, 1, 20);
    EXPECT_NE(RowText(s, 2, 1, 80).find(c.position), std::string::npos) << RowText(s, 2, 1, 80);
  }
  ScreenImage s = View("N.TXT", {kEnd});
  EXPECT_TRUE(RowStarts(s, 25, "line 100 "));
}

TEST_F(ViewerTest, SearchFindsRegardlessOfCaseMarksTheMatchAndGoesOn) {
  MakeFile("c/s.txt", Numbered(30) + "the Needle here\r\n" + Numbered(5) + "a NEEDLE again\r\n");
  ScreenImage first = View(
      "S.TXT",
      {kF7, {'n', 0x31}, {'e', 0x12}, {'e', 0x12}, {'d', 0x20}, {'l', 0x26}, {'e', 0x12}, kEnter});
  EXPECT_TRUE(RowStarts(first, 4, "the Needle here"));
  // AttrAt takes the column first, unlike RowText: the match begins in column 5 of row 4.
  EXPECT_EQ(AttrAt(first, 5, 4), 0x70);
  EXPECT_EQ(AttrAt(first, 4, 4), 0x07);
  EXPECT_NE(RowText(first, 2, 1, 80).find("Line 31 "), std::string::npos);

  // n goes on to the next match.
  ScreenImage again = View("S.TXT", {{'/', 0x35},
                                     {'n', 0x31},
                                     {'e', 0x12},
                                     {'e', 0x12},
                                     {'d', 0x20},
                                     {'l', 0x26},
                                     {'e', 0x12},
                                     kEnter,
                                     {'n', 0x31}});
  EXPECT_TRUE(RowStarts(again, 4, "a NEEDLE again"));
  EXPECT_NE(RowText(again, 2, 1, 80).find("Line 37 "), std::string::npos);
}

TEST_F(ViewerTest, LongLinesScrollSidewaysAndTabsExpand) {
  // The tab fills columns 1 to 8, the x's 9 to 98 and END 99 to 101, beyond an 80-column screen
  // until it is scrolled.
  MakeFile("c/w.txt", "\t" + std::string(90, 'x') + "END\r\n");
  ScreenImage s = View("W.TXT", {kRight, kRight});
  EXPECT_EQ(RowText(s, 4, 1, 3), "xxx");
  ScreenImage end = View("W.TXT", {kRight, kRight, kRight, kRight, kRight, kRight});
  EXPECT_NE(RowText(end, 4, 1, 80).find("xEND"), std::string::npos);
}

TEST_F(ViewerTest, BinaryFilesOpenInHexAndF4SwitchesToText) {
  // The length 7 is given because the literal would otherwise end at its NUL. The 12 bytes make
  // one hex row, so row 5 is blank; as text, the lone LF ends the first line.
  MakeFile("c/b.bin", std::string("AB\0\x01zz\n", 7) + "text\n");
  ScreenImage hex = View("B.BIN", {});
  EXPECT_EQ(RowText(hex, 4, 2, 9), "00000000");
  EXPECT_EQ(RowText(hex, 4, 12, 23), "41 42 00 01 ");
  EXPECT_EQ(RowText(hex, 4, 62, 63), "AB");
  EXPECT_EQ(RowText(hex, 5, 1, 10), std::string(10, ' '));
  EXPECT_NE(RowText(hex, 2, 1, 80).find("Offset 00000000"), std::string::npos);
  ScreenImage text = View("B.BIN", {kF4});
  EXPECT_EQ(RowText(text, 5, 1, 4), "text");
}

TEST_F(ViewerTest, AFileThatCannotBeOpenedGivesTheDosMessage) {
  ScreenImage box{};
  // No keys are queued here, so the hook runs while the error box waits, and its Esc closes the
  // box.
  Hook::onKeysExhausted = [&] {
    box = TakeScreen();
    HeadlessPushKeys({kEsc});
  };
  EXPECT_EQ(viewFile("C:\\GONE.TXT"), 2);
  EXPECT_NE(RowText(box, 24, 1, 80).find("C:\\GONE.TXT: File not found"), std::string::npos);
  EXPECT_NE(RowText(box, 23, 1, 80).find("Error."), std::string::npos);
}

}  // namespace
