#include "platform/shell/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Key {
  uint8_t code;
  uint8_t scan;
};

Key Ch(char c) {
  return {static_cast<uint8_t>(c), 0};
}

const Key kF1{0, 0x3B}, kF2{0, 0x3C}, kF3{0, 0x3D}, kF4{0, 0x3E}, kF5{0, 0x3F}, kF6{0, 0x40};
const Key kLeft{0, 0x4B}, kRight{0, 0x4D}, kIns{0, 0x52}, kDel{0, 0x53}, kUp{0, 0x48};
const Key kEnter{'\r', 0x1C}, kEsc{0x1B, 0x01}, kBack{'\b', 0x0E};

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) {
    keys.push_back(Ch(c));
  }
  return keys;
}

struct Case {
  const char* what;
  std::string templ;
  std::vector<Key> keys;  // Enter is pressed after them
  std::string line;
  std::string echo;
};

TEST(LineInputTest, EditsAgainstThePreviousLine) {
  std::vector<Case> cases = {
      {"F3 copies the rest", "dir a:", {kF3}, "dir a:", "dir a:\r\n"},
      {"typing overwrites the template's place",
       "abcd",
       {kF1, kRight, Ch('x'), kF3},
       "abxd",
       "abxd\r\n"},
      {"Ins leaves the template's place", "abcd", {kF1, kIns, Ch('x'), kF3}, "axbcd", "axbcd\r\n"},
      {"Del skips a character", "abcd", {kDel, kF3}, "bcd", "bcd\r\n"},
      {"F2 copies up to a character", "copy a.txt b.txt", {kF2, Ch('.')}, "copy a", "copy a\r\n"},
      {"F2 with a character not there", "abc", {kF2, Ch('z'), kF1}, "a", "a\r\n"},
      {"F4 skips up to a character", "copy a.txt b.txt", {kF4, Ch('b'), kF3}, "b.txt", "b.txt\r\n"},
      {"Backspace takes back and steps the template back",
       "abc",
       {kF3, kBack, kBack, kF1},
       "ab",
       "abc\b \b\b \bb\r\n"},
      {"Left is Backspace", "", {Ch('a'), Ch('b'), kLeft}, "a", "ab\b \b\r\n"},
      {"a control character shows as two",
       "",
       {Ch('\x01'), kBack, Ch('x')},
       "x",
       "^A\b \b\b \bx\r\n"},
      {"F6 types Ctrl-Z", "", {kF6}, "\x1a", "^Z\r\n"},
      {"Esc starts over, the template kept", "keep", {Ch('a'), kEsc, kF1}, "k", "a\\\r\nk\r\n"},
      {"F5 makes the typed line the template",
       "old",
       {Ch('n'), Ch('w'), kF5, kF3},
       "nw",
       "nw@\r\nnw\r\n"},
      {"other keys do nothing", "abc", {kUp, kF1}, "a", "a\r\n"},
      {"nothing left to copy", "ab", {kF3, kF1, kF3}, "ab", "ab\r\n"},
  };
  std::vector<Key> full = Typed(std::string(127, 'a'));
  full.push_back(Ch('b'));
  cases.push_back({"127 characters at most", "", full, std::string(127, 'a'),
                   std::string(127, 'a') + "\a\r\n"});
  for (const Case& c : cases) {
    LineInput input;
    input.templ = c.templ;
    LineInputStart(input, 0);
    std::string echo;
    for (const Key& k : c.keys) {
      EXPECT_EQ(LineInputKey(input, k.code, k.scan, &echo), LineStep::kGoOn) << c.what;
    }
    EXPECT_EQ(LineInputKey(input, kEnter.code, kEnter.scan, &echo), LineStep::kDone) << c.what;
    EXPECT_EQ(input.line, c.line) << c.what;
    EXPECT_EQ(echo, c.echo) << c.what;
    EXPECT_EQ(input.templ, c.line) << c.what << ": the line is the next template";
  }
}

// A tab goes to the next multiple of 8 from where the line began on screen,
// and Backspace takes all of it back; a line started again begins there too.
TEST(LineInputTest, TabsFollowTheScreenColumn) {
  LineInput input;
  LineInputStart(input, 4);  // after "C:\>"
  std::string echo;
  LineInputKey(input, '\t', 0x0F, &echo);
  LineInputKey(input, 'x', 0x2D, &echo);
  LineInputKey(input, '\t', 0x0F, &echo);
  EXPECT_EQ(echo, "    x       ");
  echo.clear();
  LineInputKey(input, '\b', 0x0E, &echo);
  EXPECT_EQ(echo.size(), 7 * 3u);
  EXPECT_EQ(input.line, "\tx");
  // Esc starts again below, where the line began.
  echo.clear();
  LineInputKey(input, 0x1B, 0x01, &echo);
  LineInputKey(input, '\t', 0x0F, &echo);
  EXPECT_EQ(echo, "\\\r\n        ");
}

// Backspace does not go up a row: taking back the character that ends a row
// moves there explicitly, whether the cursor waits past that row's end (the
// row just filled) or stands at the start of the next.
TEST(LineInputTest, TakingBackAcrossARowEndMovesUp) {
  LineInput input;
  input.screenWidth = 10;
  LineInputStart(input, 4);  // after "C:\>"
  std::string echo;
  for (char c : std::string("abcdef")) {
    LineInputKey(input, static_cast<uint8_t>(c), 0, &echo);
  }
  ASSERT_TRUE(input.pastRowEnd);
  echo.clear();
  LineInputKey(input, '\b', 0x0E, &echo);
  EXPECT_EQ(echo, "\r\x1b[9C \r\x1b[9C") << "the 'f' ends the row the cursor waits on";
  LineInputKey(input, 'Z', 0, &echo);
  LineInputKey(input, 'h', 0, &echo);
  echo.clear();
  LineInputKey(input, '\b', 0x0E, &echo);
  LineInputKey(input, '\b', 0x0E, &echo);
  EXPECT_EQ(echo, "\b \b\x1b[A\r\x1b[9C \r\x1b[9C") << "h, then Z from the row below";
  EXPECT_EQ(input.line, "abcde");
}

}  // namespace
