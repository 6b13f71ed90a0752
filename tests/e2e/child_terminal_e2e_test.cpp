// The child terminal end to end: a parent with a header runs a command in it
// through DosExec, in the harness's terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/pty_harness.h"

namespace fs = std::filesystem;

namespace {

std::string Padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first child of `pid`, 0 when it has none (yet).
int ChildOf(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  children >> child;
  return child;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool Gone(int pid) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
      return true;
    }
    size_t paren = line.rfind(')');
    if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class ChildTerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/child_terminal_e2e_XXXXXX";
    root = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root); }

  PtyOptions Driver(const std::string& program, const std::string& tail) const {
    PtyOptions options;
    options.argv = {EXEC_DRIVER, program, tail};
    options.setEnv = {{"ZARN_DRIVES", "C=" + root.string() + ";Z=/"}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = root.string();
    return options;
  }

  static bool HeaderIntact(const PtyProgram& p) {
    return p.rowText(1).starts_with("EXEC DRIVER header line 1") &&
           p.rowText(2) == Padded("header line 2") && p.rowText(3) == Padded("header line 3");
  }

  fs::path root;
};

TEST_F(ChildTerminalE2e, OutputOfACommandStartedOnRow4StaysOnTheScreen) {
  std::ofstream(root / "two.sh") << "printf 'first\\nsecond\\n'\nexit 4\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "two.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("done 0/4")) << p.screenText();
  EXPECT_TRUE(HeaderIntact(p)) << p.screenText();
  EXPECT_EQ(p.rowText(4), Padded("first")) << p.screenText();
  EXPECT_EQ(p.rowText(5), Padded("second"));
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CommandProcessorOutputStaysUnderTheHeader) {
  const char* dist = std::getenv("ZARN_DIST");
  if (dist == nullptr || !fs::exists(fs::path(dist) / "COMMAND.COM")) {
    GTEST_SKIP() << "COMMAND.COM has not been built";
  }
  PtyOptions options = Driver("D:\\COMMAND.COM", "/C echo said by the command processor");
  options.setEnv = {{"ZARN_DRIVES", "C=" + root.string() + ";D=" + dist + ";Z=/"}};
  PtyProgram p(options);
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_TRUE(HeaderIntact(p)) << p.screenText();
  EXPECT_EQ(p.rowText(4), Padded("said by the command processor")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, ViEditsAndReturnsToTheParentsScreen) {
  if (!fs::exists("/usr/bin/vi")) {
    GTEST_SKIP() << "no vi installed";
  }
  std::ofstream(root / "notes.txt") << "a line for the editor\n";
  PtyProgram p(Driver("Z:\\USR\\BIN\\VI", (root / "notes.txt").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("a line for the editor")) << p.screenText();
  EXPECT_FALSE(HeaderIntact(p)) << "the editor has the whole screen";
  p.pause(std::chrono::milliseconds(200));
  EXPECT_TRUE(p.type("iedited: "));
  EXPECT_TRUE(p.type("\x1B"));  // a lone Esc back to command mode
  p.pause(std::chrono::milliseconds(200));
  EXPECT_TRUE(p.type(":wq\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  std::ifstream saved(root / "notes.txt");
  std::string line;
  std::getline(saved, line);
  EXPECT_EQ(line, "edited: a line for the editor");
  EXPECT_TRUE(HeaderIntact(p)) << p.screenText();
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(p.rowText(row), std::string(80, ' ')) << row << "\n" << p.screenText();
  }
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CtrlCEndsTheChildAndNotTheParent) {
  PtyProgram p(Driver("Z:\\BIN\\SLEEP", "30"));
  ASSERT_TRUE(p.started()) << p.error();
  p.pause(std::chrono::milliseconds(300));
  EXPECT_TRUE(p.type("\x03"));
  ASSERT_TRUE(p.waitForText("done 0/130")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CtrlZReachesTheChildAsACharacter) {
  std::ofstream(root / "byte.sh") << "head -c1 | od -An -tx1\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "byte.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  p.pause(std::chrono::milliseconds(300));
  EXPECT_TRUE(p.type("\x1A\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_TRUE(p.screenText().find(" 1a") != std::string::npos) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// Keys typed faster than a child reads them (here it reads none at all)
// must not stop the parent from showing the child's output and seeing it end.
TEST_F(ChildTerminalE2e, AChildThatReadsNoKeysStillEndsAndIsShown) {
  std::ofstream(root / "deaf.sh") << "stty raw -echo\nsleep 1\necho awake\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "deaf.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  p.pause(std::chrono::milliseconds(200));
  EXPECT_TRUE(p.type(std::string(256 * 1024, 'k')));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_EQ(p.rowText(4), Padded("awake")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// Keys typed while a child runs that it never reads are the parent's
// afterwards, in their order, as in a PC's keyboard buffer that outlives
// the program: here a letter, Enter and Down for a child that only sleeps.
TEST_F(ChildTerminalE2e, KeysAChildLeavesUnreadGoBackToTheParent) {
  fs::path go = root / "go";
  std::ofstream(root / "nap.sh") << "echo napping\nwhile [ ! -e '" << go.string()
                                 << "' ]; do sleep 0.05; done\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "nap.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("napping")) << p.screenText();
  EXPECT_TRUE(p.type("a\r\x1b[B"));
  // The child's tty has them: it echoes them on the child's screen.
  ASSERT_TRUE(p.waitForText("^[[B")) << p.screenText();
  std::ofstream(go).put('\n');
  ASSERT_TRUE(p.waitForText("kept: 611E 0D1C 0050")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// The user resizes the window while a child waits: the notice shows at once,
// and the parent's screen with the child's output comes back at full size.
TEST_F(ChildTerminalE2e, AResizeWhileAChildRunsIsShownAtOnce) {
  // The child waits until the test lets it go, so every resize lands while it runs.
  fs::path go = root / "go";
  std::ofstream(root / "idle.sh") << "echo waiting\nwhile [ ! -e '" << go.string()
                                  << "' ]; do sleep 0.05; done\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "idle.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("waiting")) << p.screenText();
  p.resize(20, 60);
  EXPECT_TRUE(p.waitForText("This terminal is too small", std::chrono::milliseconds(1500)))
      << p.screenText();
  p.resize(25, 80);
  // The repaint comes in pieces: wait for all of it, not only the header.
  EXPECT_TRUE(p.waitFor(
      [](const PtyProgram& s) { return HeaderIntact(s) && s.rowText(4) == Padded("waiting"); },
      std::chrono::milliseconds(1500)))
      << p.screenText();
  EXPECT_EQ(p.rowText(4), Padded("waiting"));
  std::ofstream{go};
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// The parent killed while a child has the terminal: the shell gets its
// terminal back as it left it, and the child does not live on.
TEST_F(ChildTerminalE2e, AParentKilledDuringAChildGivesTheTerminalBack) {
  PtyOptions options = Driver("Z:\\BIN\\SLEEP", "30");
  options.argv = {"/bin/sh",
                  "-c",
                  "stty -g > before; printf 'shell screen\\n'; \"$0\" \"$1\" \"$2\"; s=$?; "
                  "stty -g > after; printf 'status=%d;' $s; read x",
                  EXEC_DRIVER,
                  "Z:\\BIN\\SLEEP",
                  "30"};
  options.setEnv.push_back({"ZARN_KEYS", "extended"});
  options.unsetEnv = {"ZARN_SESSION_FD", "TMUX", "STY"};
  PtyProgram p(options);
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitFor([](const PtyProgram& s) { return HeaderIntact(s); })) << p.screenText();
  int driver = ChildOf(p.pid());
  ASSERT_GT(driver, 0);
  int sleeper = 0;
  for (int i = 0; i < 300 && sleeper == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sleeper = ChildOf(driver);
  }
  ASSERT_GT(sleeper, 0);
  kill(driver, SIGTERM);
  ASSERT_TRUE(p.waitForText("status=143;")) << p.screenText();
  EXPECT_EQ(p.rowText(1), Padded("shell screen")) << p.screenText();
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_FALSE(p.extendedKeyReports());
  EXPECT_EQ(FileText(root / "after"), FileText(root / "before"));
  EXPECT_TRUE(Gone(sleeper));
  EXPECT_TRUE(p.type("\r"));
  EXPECT_EQ(p.waitExit(), 0);
}

}  // namespace
