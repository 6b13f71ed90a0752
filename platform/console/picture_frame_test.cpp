// The control string that hands a picture to the child terminal.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/picture.h"

namespace {

PictureFrame SmallFrame() {
  PictureFrame frame;
  frame.width = 3;
  frame.height = 2;
  frame.pixels = {0, 1, 2, 2, 1, 0};
  frame.palette = {0x00, 0x00, 0x00, 0xAA, 0x55, 0x00, 0xFF, 0xFF, 0xFF};
  frame.top = 2;
  frame.left = 10;
  frame.rows = 5;
  frame.columns = 20;
  return frame;
}

// What stands between "ESC _" and "ESC \".
std::string Payload(const std::string& encoded) {
  EXPECT_TRUE(encoded.starts_with("\x1b_") && encoded.ends_with("\x1b\\")) << encoded;
  return encoded.substr(2, encoded.size() - 4);
}

// A frame of runs: one longer than a row, ones just short of and at the
// length that is sent as a repeat, and the frame's last pixel alone.
PictureFrame RunsFrame() {
  PictureFrame frame = SmallFrame();
  frame.width = 10;
  frame.height = 3;
  frame.pixels.assign(13, 0);
  frame.pixels.insert(frame.pixels.end(), 3, 1);
  frame.pixels.insert(frame.pixels.end(), 4, 2);
  frame.pixels.insert(frame.pixels.end(), 9, 0);
  frame.pixels.push_back(1);
  return frame;
}

TEST(PictureFrameTest, AFrameAndItsRemovalComeBackAsSent) {
  for (const PictureFrame& sent : {SmallFrame(), RunsFrame()}) {
    std::string encoded = EncodePictureFrame(sent);
    for (char c : encoded.substr(2, encoded.size() - 4)) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control character in the string";
    }
    std::optional<PictureFrame> got = DecodePictureFrame(Payload(encoded));
    ASSERT_TRUE(got) << encoded;
    EXPECT_EQ(got->width, sent.width);
    EXPECT_EQ(got->height, sent.height);
    EXPECT_EQ(got->pixels, sent.pixels);
    EXPECT_EQ(got->palette, sent.palette);
    EXPECT_EQ(got->top, 2);
    EXPECT_EQ(got->left, 10);
    EXPECT_EQ(got->rows, 5);
    EXPECT_EQ(got->columns, 20);
  }
  PictureFrame blank = SmallFrame();
  blank.width = 320;
  blank.height = 200;
  blank.pixels.assign(320 * 200, 0);
  EXPECT_LT(EncodePictureFrame(blank).size(), 100u) << "a run is sent as one";

  std::optional<PictureFrame> removal = DecodePictureFrame(Payload(EncodePictureFrame({})));
  ASSERT_TRUE(removal);
  EXPECT_TRUE(removal->pixels.empty());
}

// The pixels as they are spelt: a run of four or more as its digit and a
// repeat of the rest, shorter ones digit by digit, wherever the runs start
// and end (across eight-pixel words, at the frame's end).
TEST(PictureFrameTest, RunsOfFourOrMoreAreSentAsRepeats) {
  struct Case {
    std::vector<uint8_t> pixels;
    const char* spelt;
  } cases[] = {
      {{0, 1, 2, 2, 1, 0}, "ABCCBA"},
      {{1, 1, 1, 2, 2, 2, 2}, "BBBC*3."},
      {std::vector<uint8_t>(8, 2), "C*7."},
      {std::vector<uint8_t>(17, 1), "B*16."},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       "A*12.BBBC*3.A*8.B"},
      {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "CA*23."},
  };
  for (const Case& c : cases) {
    PictureFrame frame = SmallFrame();
    frame.width = static_cast<int>(c.pixels.size());
    frame.height = 1;
    frame.pixels = c.pixels;
    const std::string payload = Payload(EncodePictureFrame(frame));
    EXPECT_EQ(payload.substr(payload.rfind(';') + 1), c.spelt);
  }
}

// Whatever a child sends, nothing is drawn outside its screen or read past
// what it sent; a command of another kind is not ours to take.
TEST(PictureFrameTest, StringsThatAreNotAWholeFrameAreRefused) {
  const std::string good = Payload(EncodePictureFrame(SmallFrame()));
  ASSERT_TRUE(DecodePictureFrame(good));
  struct Case {
    const char* name;
    std::string payload;
  } cases[] = {
      {"another program's command", "Gf=100,a=T;AAAA"},
      {"a longer tag", "zarn-pictures"},
      {"no fields", "zarn-picture;"},
      {"cells below the screen", "zarn-picture;20;0;6;80;3;2;000000;AAAAAA"},
      {"cells right of the screen", "zarn-picture;0;70;25;11;3;2;000000;AAAAAA"},
      {"no cells", "zarn-picture;0;0;0;80;3;2;000000;AAAAAA"},
      {"a negative size", "zarn-picture;0;0;25;80;-3;2;000000;AAAAAA"},
      {"fewer pixels than the size", "zarn-picture;0;0;25;80;3;2;000000;AAAAA"},
      {"more pixels than the size", "zarn-picture;0;0;25;80;3;2;000000;AAAAAAA"},
      {"an index past the palette", "zarn-picture;0;0;25;80;3;2;000000;AAAAAB"},
      {"a broken palette", "zarn-picture;0;0;25;80;3;2;00000;AAAAAA"},
      {"a palette digit that is not hex", "zarn-picture;0;0;25;80;3;2;00000g;AAAAAA"},
      {"no palette", "zarn-picture;0;0;25;80;3;2;;AAAAAA"},
      {"a field too many", "zarn-picture;0;0;25;80;3;2;000000;AAAAAA;x"},
      {"a number with trailing text", "zarn-picture;0x;0;25;80;3;2;000000;AAAAAA"},
      {"a side beyond any screen", "zarn-picture;0;0;25;80;99999;1;000000;A"},
      {"a repeat of nothing", "zarn-picture;0;0;25;80;3;2;000000;*5.A"},
      {"a repeat past the size", "zarn-picture;0;0;25;80;3;2;000000;A*6."},
      {"pixels after the repeat fills it", "zarn-picture;0;0;25;80;3;2;000000;A*5.A"},
      {"a repeat without its end", "zarn-picture;0;0;25;80;3;2;000000;A*5"},
      {"a repeat of no more", "zarn-picture;0;0;25;80;3;2;000000;A*0.AAAA"},
      {"a repeat without a count", "zarn-picture;0;0;25;80;3;2;000000;A*.AAAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodePictureFrame(c.payload)) << c.name;
  }
}

}  // namespace
