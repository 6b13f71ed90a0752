#include "platform/console/terminal_modes.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

namespace {

// A terminal emulator that answers the questions as a terminal would.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Emulator::Answer, this);
    VTermScreen* screen = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  // What the terminal answers to `bytes`.
  std::string Send(const std::string& bytes) {
    answers_.clear();
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return answers_;
  }

 private:
  static void Answer(const char* s, size_t n, void* self) {
    static_cast<Emulator*>(self)->answers_.append(s, n);
  }
  VTerm* vt_;
  std::string answers_;
};

FoundModes Ask(Emulator& terminal) {
  FoundModes found;
  found.rows = 25;
  std::string replies = terminal.Send(TerminalModesQuery());
  TakeTerminalReplies(replies, found);
  EXPECT_EQ(replies, "");
  return found;
}

TEST(TerminalModesTest, RepliesAreTakenFromAmongKeysAndAPartialOneWaits) {
  FoundModes found;
  std::string input =
      "a\x1b[?1036;1$y"
      "b\x1bP1$r3;20r\x1b\\"
      "\x1b[A"
      "\x1b[>4;2m\x1b[?5u\x1bP1$r2 q\x1b\\\x1bP1$r1;31m\x1b\\\x1b[?7;9R"
      "\x1b[?1;2";
  EXPECT_TRUE(TakeTerminalReplies(input, found));
  EXPECT_EQ(input, "ab\x1b[A\x1b[?1;2");
  EXPECT_FALSE(found.answered);
  EXPECT_EQ(found.dec[static_cast<int>(DecMode::kMetaEscape)], 1);
  EXPECT_EQ(found.scrollTop, 3);
  EXPECT_EQ(found.scrollBottom, 20);
  EXPECT_EQ(found.modifyOtherKeys, 2);
  EXPECT_EQ(found.keyboardFlags, 5);
  EXPECT_EQ(found.cursorStyle, 2);
  EXPECT_EQ(found.pen, "1;31");
  EXPECT_EQ(found.cursorRow, 7);
  EXPECT_EQ(found.cursorColumn, 9);

  input += "c";  // the device attributes answer completes
  EXPECT_TRUE(TakeTerminalReplies(input, found));
  EXPECT_EQ(input, "ab\x1b[A");
  EXPECT_TRUE(found.answered);

  // Keys that merely look alike stay keys: Alt-[ then ?, Alt-Shift-P.
  std::string keys = "\x1b[?x\x1bPq\x1b[<0;3;4M";
  EXPECT_FALSE(TakeTerminalReplies(keys, found));
  EXPECT_EQ(keys, "\x1b[?x\x1bPq\x1b[<0;3;4M");
}

// After the start-up answers, the terminal's word on the program's request
// for Alt as ESC and the key is recorded apart: it is not the mode as found.
TEST(TerminalModesTest, HowAltIsSentIsAskedAfterTheRequest) {
  FoundModes found;
  std::string input = "\x1b[?1036;2$y\x1b[?62;22c";
  TakeTerminalReplies(input, found);
  EXPECT_FALSE(MetaSetsEighthBit(found));
  input = "\x1b[?1036;2$y\x1b[?1034;1$y";  // MetaModeQuery's answers: not taken
  EXPECT_TRUE(TakeTerminalReplies(input, found));
  EXPECT_EQ(input, "");
  EXPECT_EQ(found.dec[static_cast<int>(DecMode::kMetaEscape)], 0);
  EXPECT_TRUE(MetaSetsEighthBit(found));
  input = "\x1b[?1036;1$y";  // taken after all
  TakeTerminalReplies(input, found);
  EXPECT_FALSE(MetaSetsEighthBit(found));
  EXPECT_EQ(found.dec[static_cast<int>(DecMode::kMetaEscape)], 0);
}

// A terminal put in other modes than its defaults, then changed the way the
// program and its children change it, is given back every mode.
TEST(TerminalModesTest, EverythingChangedIsGivenBackAsFound) {
  const std::string setUps[] = {
      "",  // the defaults
      "\x1b[?1h\x1b[?12l\x1b[3 q\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[1;33;44m\x1b[2;20r",
      "\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[4m",
  };
  for (const std::string& setUp : setUps) {
    Emulator terminal;
    terminal.Send(setUp);
    FoundModes found = Ask(terminal);
    EXPECT_TRUE(found.answered);
    std::string before = terminal.Send(TerminalModesQuery());

    // A cursor save on the alternate screen, as curses makes them.
    terminal.Send(
        "\x1b[5;6H\x1b[?1049h\x1b[12;3H\x1b"
        "7\x1b[1;24r\x1b[?1l\x1b[?12;25h\x1b[5 q\x1b[?1003h\x1b[?1015h\x1b[7m");
    terminal.Send(TerminalRestoreBeforeLeave(found) + "\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b[?1049l" +
                  TerminalRestoreAfterLeave(found));
    EXPECT_EQ(terminal.Send(TerminalModesQuery()), before) << "set up: " << setUp;
  }
}

TEST(TerminalModesTest, UnreportedModesGetTheirDefaults) {
  FoundModes found;
  std::string after = TerminalRestoreAfterLeave(found);
  EXPECT_NE(after.find("\x1b[?1036l"), std::string::npos);
  EXPECT_NE(after.find("\x1b[?1003l"), std::string::npos);
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
  // Modes the program never touches are not guessed at.
  EXPECT_EQ(after.find("\x1b[?1h"), std::string::npos);
  EXPECT_EQ(after.find("\x1b[?1l"), std::string::npos);
  EXPECT_EQ(TerminalRestoreBeforeLeave(found), "\x1b[r");
}

TEST(TerminalModesTest, ExtendedKeysNeverLowerWhatTheTerminalHas) {
  struct Case {
    int modifyOtherKeys;
    int keyboardFlags;
    const char* on;
    const char* off;
  } cases[] = {
      {-1, -1, "\x1b[>4;2m", "\x1b[>4m"},
      {0, -1, "\x1b[>4;2m", "\x1b[>4;0m"},
      {1, -1, "\x1b[>4;2m", "\x1b[>4;1m"},
      {2, -1, "", ""},
      {0, 0, "\x1b[>4;2m\x1b[>1u", "\x1b[<u\x1b[>4;0m"},
  };
  for (const Case& c : cases) {
    FoundModes found;
    found.modifyOtherKeys = c.modifyOtherKeys;
    found.keyboardFlags = c.keyboardFlags;
    EXPECT_EQ(ExtendedKeysOnSequence(found), c.on) << c.modifyOtherKeys;
    EXPECT_EQ(ExtendedKeysOffSequence(found), c.off) << c.modifyOtherKeys;
  }
}

TEST(TerminalModesTest, PictureRepliesSayWhatTheTerminalCanDraw) {
  struct Case {
    const char* replies;
    bool sixels;
    int cellWidth, cellHeight;
  } cases[] = {
      {"\x1b[?62;4;22c", true, 0, 0},
      {"\x1b[?1;2c", false, 0, 0},
      {"\x1b[?64;14c", false, 0, 0},
      {"\x1b[6;20;10t\x1b[?62;22c", false, 10, 20},
      {"\x1b[6;16;9t\x1b[?63;1;4c", true, 9, 16},
  };
  for (const Case& c : cases) {
    FoundModes found;
    // PgDn and Ctrl-PgDn around the replies stay keys.
    std::string input = std::string("\x1b[6~") + c.replies + "\x1b[6;5~";
    EXPECT_TRUE(TakeTerminalReplies(input, found)) << c.replies;
    EXPECT_EQ(input, "\x1b[6~\x1b[6;5~") << c.replies;
    EXPECT_TRUE(found.answered) << c.replies;
    EXPECT_EQ(found.sixels, c.sixels) << c.replies;
    EXPECT_EQ(found.cellWidth, c.cellWidth) << c.replies;
    EXPECT_EQ(found.cellHeight, c.cellHeight) << c.replies;
  }
}

}  // namespace
