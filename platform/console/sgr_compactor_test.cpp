/*
 * Feeds byte strings to CompactSgr and compares the results exactly, covering both what is joined
 * or dropped and what must pass unchanged. A failed case prints its name and the rest still run.
 */
#include "platform/console/sgr_compactor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* what;
  std::string in;
  std::string out;
};

TEST(SgrCompactorTest, JoinsAndDropsOnlyWhatTheTerminalCannotShow) {
  // Seventeen one-parameter sequences, one more than a joined sequence may hold: the first sixteen
  // become one and 53 gets its own.
  const std::string many =
      "\x1b[1m\x1b[2m\x1b[3m\x1b[4m\x1b[5m\x1b[7m\x1b[8m\x1b[9m\x1b[21m"
      "\x1b[22m\x1b[23m\x1b[24m\x1b[25m\x1b[27m\x1b[28m\x1b[29m\x1b[53m";
  // A reset left alone stays ESC [ m, but joined with other sequences its empty parameter is
  // written out as 0, as in ESC [ 0;30;47 m.
  const Case cases[] = {
      {"colours", "\x1b[37m\x1b[40mab", "\x1b[37;40mab"},
      {"reset undoes the colours", "x\x1b[39;49m\x1b(B\x1b[m", "x\x1b(B\x1b[m"},
      {"reset then colours", "\x1b(B\x1b[m\x1b[30m\x1b[47mz", "\x1b(B\x1b[0;30;47mz"},
      {"reset with parameters", "\x1b[1m\x1b[0;4mq", "\x1b[0;4mq"},
      {"a font stays before a reset", "\x1b[11m\x1b[m", "\x1b[11;0m"},
      {"text between", "\x1b[37ma\x1b[40mb", "\x1b[37ma\x1b[40mb"},
      {"cursor move between", "\x1b[37m\x1b[4;17H\x1b[40m", "\x1b[37m\x1b[4;17H\x1b[40m"},
      {"designation before colours", "\x1b[1m\x1b(B\x1b[40m", "\x1b[1m\x1b(B\x1b[40m"},
      {"private mode is no SGR", "\x1b[>4;1m\x1b[1m", "\x1b[>4;1m\x1b[1m"},
      {"sub-parameters pass", "\x1b[4:3m\x1b[1m", "\x1b[4:3m\x1b[1m"},
      {"256 colours", "\x1b[38;5;100m\x1b[48;5;20m", "\x1b[38;5;100;48;5;20m"},
      {"string sequence", "\x1b[1m\x1b]0;t\x07\x1b[2m", "\x1b[1m\x1b]0;t\x07\x1b[2m"},
      {"cut off at the end", "\x1b[37m\x1b[4", "\x1b[37m\x1b[4"},
      {"lone escape at the end", "a\x1b", "a\x1b"},
      {"16 parameters at most", many, "\x1b[1;2;3;4;5;7;8;9;21;22;23;24;25;27;28;29m\x1b[53m"},
      {"plain text", "abc\r\n", "abc\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompactSgr(c.in), c.out) << c.what;
  }
}

}  // namespace
