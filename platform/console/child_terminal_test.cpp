// The child terminal's interpreter, fed byte strings without a child.
#include "platform/console/child_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console/child_terminal_keys.h"
#include "platform/console/key_decoder.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"

namespace {

std::string replies;

void Capture(const char* bytes, size_t length, void*) {
  replies.append(bytes, length);
}

uint8_t CharAt(int row, int column) {
  return VideoMemory()[(row * kScreenColumns + column) * 2];
}

uint8_t AttrAt(int row, int column) {
  return VideoMemory()[(row * kScreenColumns + column) * 2 + 1];
}

std::string RowText(int row) {
  std::string text;
  for (int c = 0; c < kScreenColumns; ++c) {
    text.push_back(static_cast<char>(CharAt(row, c)));
  }
  return text;
}

std::string Padded(const std::string& text) {
  return text + std::string(kScreenColumns - text.size(), ' ');
}

// Every row r filled with the letter 'A' + r in attribute 0x1E.
void FillPattern() {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      VideoMemory()[(r * kScreenColumns + c) * 2] = static_cast<uint8_t>('A' + r);
      VideoMemory()[(r * kScreenColumns + c) * 2 + 1] = 0x1E;
    }
  }
}

bool ShowsPattern() {
  for (int r = 0; r < kScreenRows; ++r) {
    if (RowText(r) != std::string(kScreenColumns, static_cast<char>('A' + r)) ||
        AttrAt(r, 0) != 0x1E) {
      return false;
    }
  }
  return true;
}

bool ScreenBlank() {
  for (int r = 0; r < kScreenRows; ++r) {
    if (RowText(r) != std::string(kScreenColumns, ' ')) {
      return false;
    }
  }
  return true;
}

void Feed(const std::string& bytes) {
  ChildTerminalFeed(bytes.data(), bytes.size());
}

class ChildTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BiosSetVideoMode(3);
    replies.clear();
  }
  void Begin(uint8_t row = 0, uint8_t column = 0) {
    BiosSetCursorPosition(row, column);
    ChildTerminalBegin(Capture, nullptr);
  }
  void TearDown() override { ChildTerminalEnd(); }
};

TEST_F(ChildTerminalTest, OutputStartsAtTheCursorUnderWhatTheScreenShows) {
  FillPattern();
  Begin(3, 0);
  Feed("one\r\ntwo\r\n");
  ChildTerminalEnd();
  EXPECT_EQ(RowText(2), std::string(kScreenColumns, 'C'));
  EXPECT_EQ(RowText(3).substr(0, 4), "oneD");
  EXPECT_EQ(AttrAt(3, 0), 0x07);
  EXPECT_EQ(AttrAt(3, 3), 0x1E);
  EXPECT_EQ(RowText(4).substr(0, 4), "twoE");
  uint8_t row = 0, column = 0;
  BiosGetCursorPosition(&row, &column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 0);
}

TEST_F(ChildTerminalTest, EraseUsesTheBackgroundOnly) {
  FillPattern();
  Begin();
  Feed("\x1B[1;7;44m\x1B[3;10H\x1B[K");
  EXPECT_EQ(RowText(2), std::string(9, 'C') + std::string(71, ' '));
  EXPECT_EQ(AttrAt(2, 8), 0x1E);
  EXPECT_EQ(AttrAt(2, 9), 0x17);
  EXPECT_EQ(AttrAt(2, 79), 0x17);
  Feed("\x1B[0m\x1B[2J");
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(AttrAt(24, 79), 0x07);
}

TEST_F(ChildTerminalTest, ScrollingStaysInsideTheScrollRegion) {
  FillPattern();
  Begin();
  Feed("\x1B[2;4r\x1B[4;1H\n");  // rows 2-4 up by one
  EXPECT_EQ(RowText(0)[0], 'A');
  EXPECT_EQ(RowText(1)[0], 'C');
  EXPECT_EQ(RowText(2)[0], 'D');
  EXPECT_EQ(RowText(3), std::string(kScreenColumns, ' '));
  EXPECT_EQ(RowText(4)[0], 'E');
  Feed("\x1B[2;1H\x1BM");  // reverse index at the top: rows 2-4 down by one
  EXPECT_EQ(RowText(1), std::string(kScreenColumns, ' '));
  EXPECT_EQ(RowText(2)[0], 'C');
  EXPECT_EQ(RowText(3)[0], 'D');
  EXPECT_EQ(RowText(4)[0], 'E');
}

TEST_F(ChildTerminalTest, ColoursBecomeTheNearestPcAttribute) {
  struct Case {
    const char* sgr;
    uint8_t colour;
    uint8_t monochrome;
  };
  const Case cases[] = {
      {"", 0x07, 0x07},
      {"\x1B[31m", 0x04, 0x07},
      {"\x1B[1;31m", 0x0C, 0x0F},
      {"\x1B[33;44m", 0x16, 0x07},
      {"\x1B[94m", 0x09, 0x07},
      {"\x1B[1m", 0x0F, 0x0F},
      {"\x1B[4m", 0x07, 0x01},
      {"\x1B[7m", 0x70, 0x70},
      {"\x1B[5;32m", 0x82, 0x87},
      {"\x1B[104m", 0x17, 0x07},
      {"\x1B[38;5;196m", 0x04, 0x07},  // 255,0,0 is nearer dark red than light red
      {"\x1B[38;5;244m", 0x07, 0x07},  // grey 128
      {"\x1B[38;2;0;0;200m", 0x01, 0x07},
      {"\x1B[38;2;250;250;90m", 0x0E, 0x07},
      {"\x1B[48;5;22m", 0x27, 0x07},  // 0,95,0 behind default text
  };
  for (uint8_t mode : {3, 7}) {
    for (const Case& c : cases) {
      BiosSetVideoMode(mode);
      Begin();
      Feed(std::string(c.sgr) + "X");
      EXPECT_EQ(CharAt(0, 0), 'X');
      EXPECT_EQ(AttrAt(0, 0), mode == 3 ? c.colour : c.monochrome)
          << "mode " << int(mode) << " sequence " << (c.sgr + (*c.sgr ? 1 : 0));
      ChildTerminalEnd();
    }
  }
}

TEST_F(ChildTerminalTest, SequencesSplitAcrossReadsStillApply) {
  Begin();
  Feed("\x1B");
  Feed("[3");
  Feed("1mX\x1B[?");
  Feed("10");
  Feed("49h");
  EXPECT_TRUE(ScreenBlank());
  Feed("\x1B[?1049l");
  EXPECT_EQ(CharAt(0, 0), 'X');
  EXPECT_EQ(AttrAt(0, 0), 0x04);
  // In one read, what comes before a sequence the interpreter acts on
  // itself is written first, and what follows after.
  Feed("\x1B[1;1HY\x1B[?1049hZ\x1B[?1049l\x1B[1;2HW");
  EXPECT_EQ(RowText(0).substr(0, 3), "YW ");
}

TEST_F(ChildTerminalTest, CodePointsMapBackToCodePage437) {
  Begin();
  Feed("\xE2\x94\x80\xE2\x94\x82\xC3\xA9\xE2\x98\xBA\xE2\x82\xAC\xE2\x95\xAD");
  const uint8_t expected[] = {0xC4, 0xB3, 0x82, 0x01, '?', 0xDA};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(CharAt(0, i), expected[i]) << i;
  }
}

TEST_F(ChildTerminalTest, AlternateScreenGivesTheParentsScreenBack) {
  for (bool childLeaves : {true, false}) {
    FillPattern();
    Begin(10, 5);
    Feed("\x1B[?1049h");
    EXPECT_TRUE(ScreenBlank());
    Feed("\x1B[?1049h\x1B[5;5Halternate");  // a second switch must not save the alternate screen
    if (childLeaves) {
      Feed("\x1B[?1049l");
      EXPECT_TRUE(ShowsPattern());
    }
    ChildTerminalEnd();
    EXPECT_TRUE(ShowsPattern()) << childLeaves;
    uint8_t row = 0, column = 0;
    BiosGetCursorPosition(&row, &column);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 5);
  }
}

TEST_F(ChildTerminalTest, EveryModeOfAMultiModeSetIsHonoured) {
  for (const char* set : {"\x1B[?1049;1h", "\x1B[?1;1049h"}) {
    FillPattern();
    Begin();
    Feed(set);
    EXPECT_TRUE(ScreenBlank()) << set + 1;
    replies.clear();
    ChildTerminalKey({0, 0x48});  // Up, in application cursor mode
    EXPECT_EQ(replies, "\x1BOA") << set + 1;
    Feed("\x1B[?1;1049l");
    EXPECT_TRUE(ShowsPattern()) << set + 1;
    replies.clear();
    ChildTerminalKey({0, 0x48});
    EXPECT_EQ(replies, "\x1B[A");
    ChildTerminalEnd();
  }
}

TEST_F(ChildTerminalTest, FullResetOnTheAlternateScreenReturnsToTheNormalOne) {
  FillPattern();
  Begin();
  Feed(
      "\x1B[?1049h\x1B"
      "cafter");
  ChildTerminalEnd();
  EXPECT_EQ(RowText(0), Padded("after"));
  EXPECT_EQ(RowText(1), std::string(kScreenColumns, ' '));
}

TEST_F(ChildTerminalTest, QueriesAreAnswered) {
  Begin(3, 0);
  Feed("ab\x1B[6n");
  EXPECT_EQ(replies, "\x1B[4;3R");
  replies.clear();
  Feed("\x1B[c");
  EXPECT_EQ(replies.substr(0, 3), "\x1B[?");
}

TEST_F(ChildTerminalTest, KeysFollowTheChildsModes) {
  struct Case {
    BiosKey key;
    const char* bytes;
  };
  const Case cases[] = {
      {{0x0D, 0x1C}, "\r"},    {{0x03, 0x2E}, "\x03"},  // Ctrl-C, raw
      {{0x1A, 0x2C}, "\x1A"},                           // Ctrl-Z, raw
      {{0x08, 0x0E}, "\x7F"},                           // Backspace
      {{0x09, 0x0F}, "\t"},    {{0x1B, 0x01}, "\x1B"}, {{'a', 0x1E}, "a"},
      {{0x82, 0}, "\xC3\xA9"}, {{0, 0x48}, "\x1B[A"},  {{0, 0x74}, "\x1B[1;5C"},  // Ctrl-Right
      {{0, 0x53}, "\x1B[3~"},  {{0, 0x3B}, "\x1BOP"},  {{0, 0x86}, "\x1B[24~"},   // F12
      {{0, 0x0F}, "\x1B[Z"},                                                      // Shift-Tab
      {{0, 0x2D}, "\x1Bx"},                                                       // Alt-X
      {{0, 0x1A}, "\x1B["},    {{0, 0x27}, "\x1B;"},   {{0, 0x29}, "\x1B`"},  // Alt-[ Alt-; Alt-`
  };
  Begin();
  for (const Case& c : cases) {
    replies.clear();
    ChildTerminalKey(c.key);
    EXPECT_EQ(replies, c.bytes) << int(c.key.code) << "/" << int(c.key.scan);
  }
}

}  // namespace

namespace {

// Hands the child what a terminal sent, split into units as the console
// reads them.
void Typed(const std::string& sent) {
  static const KeyTable table = BuildKeyTable(nullptr);
  std::string_view rest = sent;
  while (!rest.empty()) {
    DecodedKey decoded = DecodeKey(table, rest, true);
    size_t length = std::max<size_t>(decoded.length, 1);
    ChildTerminalInput(rest.substr(0, length), decoded);
    rest.remove_prefix(length);
  }
}

std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// The child gets what the terminal sent, except where its own modes or its
// terminal type say the key otherwise, and events it did not ask for.
TEST_F(ChildTerminalTest, TheChildGetsWhatTheTerminalSentInItsOwnModes) {
  struct Case {
    const char* modes;  // what the child wrote first
    std::string sent;   // by the terminal
    std::string child;  // what the child reads
  };
  const std::string esc = "\x1B";
  const Case cases[] = {
      // Alt (Meta) with shifted and unshifted characters, and Esc followed
      // at once by a key: the console reads these as PC Alt pairs.
      {"", esc + "A", esc + "A"},
      {"", esc + "a", esc + "a"},
      {"", esc + ":", esc + ":"},
      {"", esc + "<" + esc + ">" + esc + "?", esc + "<" + esc + ">" + esc + "?"},
      {"", esc + "{" + esc + "}", esc + "{" + esc + "}"},
      {"", esc + "\"" + esc + "|" + esc + "~", esc + "\"" + esc + "|" + esc + "~"},
      {"", "i hello" + esc + ":wq\r", "i hello" + esc + ":wq\r"},
      {"", esc + esc, esc + esc},
      // Control characters, Backspace in either form, text beyond 437.
      {"", "\x03\x1A\x1C", "\x03\x1A\x1C"},
      {"", std::string(1, '\0'), std::string(1, '\0')},
      {"", "\x08\x7F\t\r", "\x08\x7F\t\r"},
      {"", "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD", "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"},
      // Cursor keys in the child's cursor key mode, whichever the terminal used.
      {"", esc + "[A", esc + "[A"},
      {"", esc + "OA", esc + "[A"},
      {"\x1B[?1h", esc + "[A", esc + "OA"},
      {"\x1B[?1h", esc + "[H", esc + "OH"},
      {"\x1B[?1h", esc + "[1;5C", esc + "[1;5C"},
      // Modifiers a PC pair cannot hold (Ctrl with Shift) survive.
      {"", esc + "[1;6A", esc + "[1;6A"},
      {"", esc + "[3;6~", esc + "[3;6~"},
      // Another terminal type's forms, said as the child's type says them.
      {"", esc + "[[A", esc + "OP"},
      {"", esc + "[7~", esc + "[H"},
      {"", esc + "[15~" + esc + "[Z", esc + "[15~" + esc + "[Z"},
      // The keypad's application keys, once the child asked for them.
      {"\x1B=", esc + "Op" + esc + "OM", esc + "Op" + esc + "OM"},
      // Modified-key reports the console had asked for: the key they name.
      {"", esc + "[97;5u", "\x01"},
      // Paste markers only when the child turned bracketed paste on.
      {"", esc + "[200~ab" + esc + "[201~", "ab"},
      {"\x1B[?2004h", esc + "[200~a" + esc + "x" + esc + "[201~",
       esc + "[200~a" + esc + "x" + esc + "[201~"},
      {"\x1B[?2004h\x1B[?2004l", esc + "[200~a" + esc + "[201~", "a"},
      // Mouse reports only when the child asked, in its encoding.
      {"", esc + "[<0;10;5M", ""},
      {"\x1B[?1000h\x1B[?1006h", esc + "[<0;10;5M" + esc + "[<0;10;5m",
       esc + "[<0;10;5M" + esc + "[<0;10;5m"},
      {"\x1B[?1000h", esc + "[<2;10;5M", esc + "[M\"*%"},
      {"\x1B[?1000;1006h", esc + "[M *%" + esc + "[M#*%", esc + "[<0;10;5M" + esc + "[<0;10;5m"},
      {"\x1B[?1000h\x1B[?1006h", esc + "[<64;1;1M", esc + "[<64;1;1M"},
      {"\x1B[?1000h\x1B[?1006h", esc + "[<0;81;5M", ""},   // beside the screen
      {"\x1B[?1000h\x1B[?1006h", esc + "[<32;12;5M", ""},  // a drag it did not ask for
      {"\x1B[?1002h\x1B[?1006h", esc + "[<0;10;5M" + esc + "[<32;12;6M",
       esc + "[<0;10;5M" + esc + "[<32;12;6M"},
  };
  for (const Case& c : cases) {
    Begin();
    Feed(c.modes);
    replies.clear();
    Typed(c.sent);
    EXPECT_EQ(Shown(replies), Shown(c.child)) << Shown(c.modes) << " " << Shown(c.sent);
    ChildTerminalEnd();
  }
}

TEST_F(ChildTerminalTest, TheTerminalTakesTheModesThatChangeWhatItSends) {
  Begin();
  EXPECT_EQ(ChildTerminalTerminalModes(), "");
  Feed("\x1B[?1002;1006;2004h\x1B=");
  EXPECT_EQ(ChildTerminalTerminalModes(), "\x1B[?1002h\x1B[?1006h\x1B[?2004h\x1B=");
  Feed("\x1B[?1002l\x1B>");
  EXPECT_EQ(ChildTerminalTerminalModes(), "\x1B[?2004h");
  Feed(
      "\x1B"
      "c");
  EXPECT_EQ(ChildTerminalTerminalModes(), "");
  ChildTerminalEnd();
  EXPECT_EQ(ChildTerminalTerminalModes(), "");
}

// Characters code page 437 lacks stay beside their cells: written, moved
// by a scroll, kept across the alternate screen, gone when erased.
TEST_F(ChildTerminalTest, CharactersBeyondCodePage437AreKeptBesideTheirCells) {
  Begin();
  Feed("\xE2\x82\xAC?\xE4\xB8\xAD.");
  int width = 0;
  EXPECT_EQ(RowText(0).substr(0, 5), "??? .");
  EXPECT_EQ(VideoExtraGlyphAt(0, 0, &width), U'\u20AC');
  EXPECT_EQ(width, 1);
  EXPECT_EQ(VideoExtraGlyphAt(0, 1, &width), 0u);  // a question mark of its own
  EXPECT_EQ(VideoExtraGlyphAt(0, 2, &width), U'\u4E2D');
  EXPECT_EQ(width, 2);
  Feed("\x1B[?1049h\xC2\xA5\x1B[?1049l");
  EXPECT_EQ(VideoExtraGlyphAt(0, 0, &width), U'\u20AC');
  Feed("\x1B[25;1H\n");  // one line up
  EXPECT_EQ(VideoExtraGlyphAt(0, 0, &width), 0u);
  Feed("\x1B[2;1H\xE2\x82\xAC\x1B[1;1H\x1B[L");  // and one down again
  EXPECT_EQ(VideoExtraGlyphAt(2, 0, &width), U'\u20AC');
  Feed("\x1B[3;1Hx");
  EXPECT_EQ(VideoExtraGlyphAt(2, 0, &width), 0u);
  Feed("\x1B[1;1H\xE2\x82\xAC\x1B[2J");
  EXPECT_EQ(VideoExtraGlyphAt(0, 0, &width), 0u);
  // The primary screen had none: one written on the alternate screen goes
  // with it, even over a cell that looks the same.
  Feed("\x1B[1;1H?\x1B[?1049h\x1B[1;1H\xE2\x82\xAC\x1B[?1049l");
  EXPECT_EQ(CharAt(0, 0), '?');
  EXPECT_EQ(VideoExtraGlyphAt(0, 0, &width), 0u);
}

namespace {

// A picture of the child over rows 2-4, columns 10-29.
PictureFrame ChildFrame() {
  PictureFrame frame;
  frame.width = 4;
  frame.height = 2;
  frame.pixels = {0, 1, 1, 0, 1, 0, 0, 1};
  frame.palette = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x55};
  frame.top = 2;
  frame.left = 10;
  frame.rows = 3;
  frame.columns = 20;
  return frame;
}

bool PictureShown() {
  return ConsoleCurrentPicture() != nullptr;
}

// The string sent in pieces, as a pseudo-terminal's reads cut it.
void FeedInPieces(const std::string& bytes, size_t piece) {
  for (size_t at = 0; at < bytes.size(); at += piece) {
    Feed(bytes.substr(at, piece));
  }
}

}  // namespace

// However a child's output is divided among reads, the screen, the cursor
// and the modes come out the same: text, sequences that pass as they are and
// ones the interpreter acts on itself, one cut short by the next.
TEST_F(ChildTerminalTest, TheScreenDoesNotDependOnHowTheOutputIsRead) {
  const std::string output =
      "ab\x1B[1;31mcd\x1B[?2004h\x1B=ef\x1B[?1049h\x1B[3;4Hgh\xE2\x96\x88\x1B[5b"
      "\x1B[?1049l\x1B[Kij\x1B[\x1B[32mkl\x1B>\x1B[2;70H\xE2\x82\xAC\x1B[?25l\x1B"
      "cmn\x1B[?1;2004h\x1B[7mop\x1B[?1049h";
  auto read = [&output, this](size_t piece) {
    FillPattern();
    Begin(4, 2);
    FeedInPieces(output, piece);
    std::string seen(reinterpret_cast<const char*>(VideoMemory()), kVideoBytes);
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) {
        int width = 0;
        seen += std::to_string(VideoExtraGlyphAt(r, c, &width)) + ",";
      }
    }
    uint8_t row = 0;
    uint8_t column = 0;
    BiosGetCursorPosition(&row, &column);
    seen += std::to_string(row) + "," + std::to_string(column) + ChildTerminalTerminalModes();
    replies.clear();
    ChildTerminalKey({0, 0x48});  // Up, in the cursor key mode the child set
    seen += replies;
    ChildTerminalEnd();
    return seen;
  };
  const std::string whole = read(output.size());
  for (size_t piece : {1, 2, 3, 5, 8}) {
    EXPECT_EQ(read(piece), whole) << "read " << piece << " bytes at a time";
  }
}

TEST_F(ChildTerminalTest, AChildsPictureShowsUntilItsCellsChange) {
  Begin();
  FeedInPieces("ab" + EncodePictureFrame(ChildFrame()) + "cd", 7);
  ASSERT_TRUE(PictureShown());
  PictureFrame shown = ConsoleCurrentPicture()();
  EXPECT_EQ(shown.pixels, ChildFrame().pixels);
  EXPECT_EQ(shown.top, 2);
  EXPECT_EQ(shown.columns, 20);
  EXPECT_EQ(RowText(0).substr(0, 5), "abcd ") << "the string printed nothing";
  Feed("\x1B[2;1Hbeside\x1B[5;31Hbeside");
  EXPECT_TRUE(PictureShown()) << "cells outside the picture changed";
  Feed("\x1B[4;15Hx");
  EXPECT_FALSE(PictureShown()) << "a cell under the picture changed";

  Feed(EncodePictureFrame(ChildFrame()));
  ASSERT_TRUE(PictureShown());
  Feed("\x1B[2J");
  EXPECT_FALSE(PictureShown()) << "the screen was erased";

  Feed(EncodePictureFrame(ChildFrame()));
  Feed(EncodePictureFrame(std::nullopt));
  EXPECT_FALSE(PictureShown()) << "the child took it back";

  Feed(EncodePictureFrame(ChildFrame()));
  ChildTerminalEnd();
  EXPECT_FALSE(PictureShown()) << "the child ended";
}

TEST_F(ChildTerminalTest, OtherCommandsAndBrokenPicturesShowNothing) {
  Begin();
  std::string frame = EncodePictureFrame(ChildFrame());
  std::string broken = frame.substr(0, frame.size() - 5) + "\x1B\\";
  Feed("\x1B_Gf=100,a=T;AAAA\x1B\\" + broken + "\x1B_zarn-picture;1;2\x1B[1mB");
  EXPECT_FALSE(PictureShown());
  EXPECT_EQ(RowText(0).substr(0, 2), "B ")
      << "the escape that cut the string short began a sequence";
  EXPECT_EQ(AttrAt(0, 0), 0x0F);
}
