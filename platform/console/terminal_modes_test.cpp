#include "platform/console/terminal_modes.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "platform/console/key_decoder.h"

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
  EXPECT_FALSE(found.laterAnswered);
  // MetaModeQuery's answers, the device attributes again the last.
  input = "\x1b[?1036;2$y\x1b[?1034;1$y\x1b[?62;22c";
  EXPECT_TRUE(TakeTerminalReplies(input, found));
  EXPECT_EQ(input, "");
  EXPECT_TRUE(found.laterAnswered);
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

// An xterm's answers to the start-up questions and to MetaModeQuery, as
// they come, with a key typed before and one after.
const std::string kRepliesAmongKeys =
    "a"
    "\x1b[?1;2$y\x1b[?2004;2$y\x1bP1$r1;24r\x1b\\\x1bP1$r2 q\x1b\\\x1bP1$r0;1m\x1b\\"
    "\x1b[?5;1;1R\x1b[>4;0m\x1b[6;17;9t\x1b[?64;1;2;4;6c"
    "\x1b[?1036;1$y\x1b[?1034;2$y\x1b[?64;1;2;4;6c"
    "x";

// The keys what reaches the keyboard decodes to (a lone ESC at the end being
// the Esc key).
std::vector<uint8_t> DecodedCodes(std::string bytes) {
  static const KeyTable table = BuildKeyTable(nullptr);
  std::vector<uint8_t> codes;
  while (!bytes.empty()) {
    DecodedKey d = DecodeKey(table, bytes, true);
    if (d.hasKey) {
      codes.push_back(d.key.code);
    }
    bytes.erase(0, d.length);
  }
  return codes;
}

void ExpectSameFindings(const FoundModes& got, const FoundModes& want, const std::string& how) {
  for (int i = 0; i < kDecModeCount; ++i) {
    EXPECT_EQ(got.dec[i], want.dec[i]) << how << " mode " << i;
  }
  EXPECT_EQ(got.scrollBottom, want.scrollBottom) << how;
  EXPECT_EQ(got.cursorStyle, want.cursorStyle) << how;
  EXPECT_EQ(got.pen, want.pen) << how;
  EXPECT_EQ(got.cursorRow, want.cursorRow) << how;
  EXPECT_EQ(got.modifyOtherKeys, want.modifyOtherKeys) << how;
  EXPECT_EQ(got.cellWidth, want.cellWidth) << how;
  EXPECT_EQ(got.sixels, want.sixels) << how;
  EXPECT_EQ(got.metaEscapeTaken, want.metaEscapeTaken) << how;
  EXPECT_EQ(got.eightBitMeta, want.eightBitMeta) << how;
  EXPECT_TRUE(got.answered) << how;
  EXPECT_TRUE(got.laterAnswered) << how;
}

// Reads `reads` one after the other; what reached the keyboard.
std::string ReadAll(const std::vector<std::string>& reads, FoundModes& found, std::string& held) {
  std::string keys;
  for (const std::string& r : reads) {
    TakeTerminalRepliesFromRead(held, r, keys, found);
  }
  return keys;
}

// However the answers are cut into reads, none of their bytes reaches the
// keyboard (an ESC, '[' or a digit there would be a key) and each is
// recorded as if it had come in one piece.
TEST(TerminalModesTest, RepliesSplitAcrossReadsAreTakenWhole) {
  FoundModes whole;
  std::string held;
  ASSERT_EQ(ReadAll({kRepliesAmongKeys}, whole, held), "ax");
  const std::vector<uint8_t> typed = {'a', 'x'};
  for (size_t at = 1; at < kRepliesAmongKeys.size(); ++at) {
    std::string how = "split at " + std::to_string(at);
    FoundModes found;
    held.clear();
    std::string keys =
        ReadAll({kRepliesAmongKeys.substr(0, at), kRepliesAmongKeys.substr(at)}, found, held);
    EXPECT_EQ(DecodedCodes(keys), typed) << how;
    EXPECT_EQ(held, "") << how;
    ExpectSameFindings(found, whole, how);
  }
  std::vector<std::string> bytes;
  for (char c : kRepliesAmongKeys) {
    bytes.emplace_back(1, c);
  }
  FoundModes found;
  held.clear();
  EXPECT_EQ(ReadAll(bytes, found, held), "ax");
  ExpectSameFindings(found, whole, "a byte a read");
}

// What only looked like the start of a reply goes on as the keys it was,
// in order, once the next bytes show it; until then it is held, and the
// bytes that may be whole keys as they stand are told apart, for they cannot
// wait as long.
TEST(TerminalModesTest, HeldBytesThatAreNoReplyStayKeys) {
  struct Case {
    std::vector<std::string> reads;
    std::string keys;
    std::string held;
    bool mayBeKey;
  } cases[] = {
      {{"\x1b"}, "", "\x1b", true},  // Esc pressed, nothing after yet
      {{"\x1b", "x"}, "\x1bx", "", false},
      {{"\x1b", "\x1b[?1;2c"}, "\x1b", "", false},  // Esc, then an answer
      {{"\x1b["}, "", "\x1b[", true},
      {{"\x1bP"}, "", "\x1bP", true},
      {{"\x1bP1"}, "", "\x1bP1", true},
      {{"\x1bP", "q"}, "\x1bPq", "", false},
      {{"\x1b[6"}, "", "\x1b[6", true},
      {{"\x1b[6", "~"}, "\x1b[6~", "", false},  // Page Up split
      {{"\x1b[6;5", "~b"}, "\x1b[6;5~b", "", false},
      {{"\x1b[?"}, "", "\x1b[?", false},
      {{"q\x1b[?2004;"}, "q", "\x1b[?2004;", false},
      {{"\x1b[?1", "x"}, "\x1b[?1x", "", false},
      {{"\x1bP1$"}, "", "\x1bP1$", false},
      {{"\x1b[>4;"}, "", "\x1b[>4;", false},
      {{"\x1b[6;17"}, "", "\x1b[6;17", false},
  };
  for (const Case& c : cases) {
    FoundModes found;
    std::string held;
    std::string what = c.reads.back();
    EXPECT_EQ(ReadAll(c.reads, found, held), c.keys) << what;
    EXPECT_EQ(held, c.held) << what;
    if (!held.empty()) {
      EXPECT_EQ(HeldReplyMayBeKey(held), c.mayBeKey) << what;
    }
  }
}

}  // namespace
