/*
 * Checks the harness against real shell scripts whose output, exit codes and lifetimes are known
 * beforehand. Each test starts a program, waits for text or for its exit so that the output has
 * been read, and then compares the cells, modes or environment. The teardown test looks in /proc
 * after the harness object is destroyed, since by then the object can no longer be asked.
 */
#include "tests/e2e/pty_harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

PtyOptions shell(const std::string& script) {
  PtyOptions o;
  o.argv = {"/bin/sh", "-c", script};
  return o;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool processGone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line))
    return true;
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

// Polls for up to 500 times 10 ms, about 5 seconds. A grandchild is reaped by another process than
// the test, so its end may show a little late.
bool becomesGone(int pid) {
  for (int i = 0; i < 500 && !processGone(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return processGone(pid);
}

// The octal bytes are UTF-8: 342 224 200 is U+2500, code 0xC4, and 342 225 254 is U+256C, code
// 0xCE. Waiting for the exit first means all output has been read before a cell is checked.
TEST(PtyHarness, ReadsCellsColoursAndTheExitCode) {
  PtyProgram p(
      shell("printf '\\033[2J\\033[H\\033[31;44mred\\033[0m \\342\\224\\200\\342\\225\\254"
            "\\033[5;10H\\033[1;7;5mX\\033[0m\\033[25;80HZ'; exit 3"));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_EQ(p.waitExit(), 3);
  struct Case {
    int col, row;
    uint8_t ch;
    int fg, bg;
    bool bold, reverse, blink;
  };
  // SGR 31 and 44 give palette indices 1 and 4. The reversed X keeps default colours because
  // reverse is a flag and does not swap them. The Z in the last corner must not scroll the screen.
  const Case cases[] = {
      {1, 1, 'r', 1, 4, false, false, false},
      {3, 1, 'd', 1, 4, false, false, false},
      {4, 1, ' ', kDefaultColour, kDefaultColour, false, false, false},
      {5, 1, 0xC4, kDefaultColour, kDefaultColour, false, false, false},
      {6, 1, 0xCE, kDefaultColour, kDefaultColour, false, false, false},
      {10, 5, 'X', kDefaultColour, kDefaultColour, true, true, true},
      {80, 25, 'Z', kDefaultColour, kDefaultColour, false, false, false},
  };
  for (const Case& c : cases) {
    PtyCell cell = p.cell(c.col, c.row);
    SCOPED_TRACE(testing::Message() << "cell " << c.col << "," << c.row);
    EXPECT_EQ(cell.ch, c.ch);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.reverse, c.reverse);
    EXPECT_EQ(cell.blink, c.blink);
  }
  EXPECT_EQ(p.rowText(1).substr(0, 6), std::string("red \xC4\xCE"));
  EXPECT_EQ(p.rowText(1).size(), 80u);
  EXPECT_TRUE(p.outputEnded());
}

// Raw mode lets dd get the reply without a line end, and -echo keeps it off the screen. The cursor
// is at row 3, column 7, so the reply is the six bytes ESC[3;7R, with ESC turned into a printable
// E.
TEST(PtyHarness, TypedKeysReachTheChildAndQueriesAreAnswered) {
  PtyProgram p(shell(
      "stty raw -echo; printf '\\033[3;7H\\033[6n'; "
      "r=$(dd bs=1 count=6 2>/dev/null | tr '\\033' E); printf '\\033[10;1Hanswer=%s' \"$r\"; "
      "k=$(dd bs=1 count=3 2>/dev/null | od -An -tx1 | tr -d ' \\n'); "
      "printf '\\033[11;1Hkeys=%s' \"$k\""));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("answer=")) << p.screenText();
  EXPECT_TRUE(p.waitForText("answer=E[3;7R")) << p.screenText();
  ASSERT_TRUE(p.type("\x1bOA"));
  EXPECT_TRUE(p.waitForText("keys=1b4f41")) << p.screenText();
  EXPECT_EQ(p.waitExit(), 0);
}

TEST(PtyHarness, AlternateScreenAndCursorKeyMode) {
  PtyProgram p(
      shell("printf 'main'; printf '\\033[?1049h\\033[?1h\\033[Halt'; read x; "
            "printf '\\033[?1049l\\033[?1l'; read y"));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("alt")) << p.screenText();
  EXPECT_EQ(p.screenText().find("main"), std::string::npos);
  EXPECT_TRUE(p.applicationCursorKeys());
  // The terminal is still in its normal line mode, which turns the carriage return into the
  // newline that read waits for.
  ASSERT_TRUE(p.type("\r"));
  EXPECT_TRUE(p.waitForText("main")) << p.screenText();
  EXPECT_FALSE(p.applicationCursorKeys());
  ASSERT_TRUE(p.type("\r"));
  EXPECT_EQ(p.waitExit(), 0);
}

// One mebibyte is far more than a terminal buffers, so the child can exit only if waitExit keeps
// reading.
TEST(PtyHarness, AChildWithMoreOutputThanTheTerminalHoldsIsReaped) {
  PtyProgram p(shell("head -c 1048576 /dev/zero | tr '\\0' x; exit 0"));
  ASSERT_TRUE(p.started()) << p.error();
  EXPECT_EQ(p.waitExit(), 0);
  EXPECT_GE(p.bytesRead(), 1048576u);
}

TEST(PtyHarness, TeardownLeavesNoProcessBehind) {
  int shellPid = 0;
  int sleeperPid = 0;
  {
    // The shell and its child ignore the hang-up, so only the kill ends them.
    PtyProgram p(shell("trap '' HUP; sleep 1000 & printf 'sleeper=%d;' $!; wait"));
    ASSERT_TRUE(p.started()) << p.error();
    // The semicolon follows the number, so once it is on the screen the whole pid is there for
    // stoi.
    ASSERT_TRUE(p.waitForText(";")) << p.screenText();
    std::string row = p.rowText(1);
    sleeperPid = std::stoi(row.substr(row.find('=') + 1));
    shellPid = p.pid();
    EXPECT_FALSE(processGone(sleeperPid));
  }
  EXPECT_TRUE(becomesGone(shellPid));
  EXPECT_TRUE(becomesGone(sleeperPid));

  {
    // exec keeps the pid, so p.pid() is that of sleep itself, which leaves SIGHUP at its default
    // and ends at the first signal.
    PtyProgram p(shell("printf 'ready;'; exec sleep 1000"));
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitForText("ready;")) << p.screenText();
    shellPid = p.pid();
    EXPECT_FALSE(processGone(shellPid)) << "the child still runs at the teardown";
  }
  EXPECT_TRUE(becomesGone(shellPid));
}

TEST(PtyHarness, AMissingProgramExitsWith127) {
  PtyOptions o;
  o.argv = {"/nonexistent/program"};
  PtyProgram p(o);
  // The fork succeeded, so the program counts as started; the failed exec shows only in the exit
  // code.
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.waitExit(), 127);
}

TEST(PtyHarness, TheChildGetsTheChosenTermAndEnvironment) {
  PtyOptions o = shell("printf '%s|%s|%s|' \"$TERM\" \"$PROBE\" \"${GONE-unset}\"; stty size");
  o.term = "tmux-256color";
  // PROBE stands twice to show that the later value wins, and GONE is also in unsetEnv to show
  // that unsetting beats setting.
  o.setEnv = {{"PROBE", "one"}, {"GONE", "x"}, {"PROBE", "two"}};
  o.unsetEnv = {"GONE"};
  PtyProgram p(o);
  ASSERT_TRUE(p.started());
  ASSERT_EQ(p.waitExit(), 0);
  // stty prints rows before columns. The expected text is 29 characters long: 13, 3, 5 and 5 for
  // the fields and 3 for the bars.
  EXPECT_EQ(p.rowText(1).substr(0, 29), "tmux-256color|two|unset|25 80") << p.screenText();
}

}  // namespace
