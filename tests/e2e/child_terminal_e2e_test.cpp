// The child terminal end to end: a parent with a header runs a command in it
// through DosExec, in the harness's terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/pty_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// Single quotes for the shell.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// A tmux server of the test's own, with one 80 x 25 window running a
// command: keys go in as tmux sends them to a program, the window comes
// back as text.
class TmuxWindow {
 public:
  explicit TmuxWindow(const std::string& command)
      : socket_("zarn-e2e-" + std::to_string(getpid())) {
    started_ = Tmux("-f /dev/null new-session -d -x 80 -y 25 -s e2e " + Quoted(command)) == 0;
  }
  ~TmuxWindow() { Tmux("kill-server"); }
  bool started() const { return started_; }
  bool keys(const std::string& arguments) { return Tmux("send-keys -t e2e " + arguments) == 0; }
  std::string text() {
    std::string out;
    FILE* pipe = popen(
        ("env -u TMUX tmux -L " + socket_ + " capture-pane -p -t e2e 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
      return out;
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      out.append(buffer, got);
    }
    pclose(pipe);
    return out;
  }
  bool waitForText(const std::string& wanted) {
    for (int i = 0; i < 400; ++i) {
      if (text().find(wanted) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

 private:
  int Tmux(const std::string& arguments) {
    return std::system(
        ("env -u TMUX tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }
  std::string socket_;
  bool started_ = false;
};

class ChildTerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override { root = MakeScratchDirectory("child_terminal_e2e"); }
  void TearDown() override { fs::remove_all(root); }

  PtyOptions Driver(const std::string& program, const std::string& tail) const {
    PtyOptions options;
    options.argv = {EXEC_DRIVER, program, tail};
    options.setEnv = {{"ZARN_DRIVES", "C=" + root.string() + ";Z=/"}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = root.string();
    return options;
  }

  // The driver's command line for a tmux window.
  std::string TmuxCommand(const std::string& program, const std::string& tail) const {
    return "env -u ZARN_SESSION_FD ZARN_DRIVES=" + Quoted("C=" + root.string() + ";Z=/") + " " +
           Quoted(EXEC_DRIVER) + " " + Quoted(program) + " " + Quoted(tail);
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
  // The message naming the file is the editor's last word before it reads keys.
  ASSERT_TRUE(p.waitForText("notes.txt")) << p.screenText();
  EXPECT_TRUE(p.type("iedited: "));
  EXPECT_TRUE(p.type("\x1B"));  // a lone Esc back to command mode
  ASSERT_TRUE(p.waitForText("edited: a line for the editor")) << p.screenText();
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

// The Alt keys whose shifted character a PC pair cannot carry, then Esc
// and a shifted letter typed together: as a terminal sends them, and as
// `cat -v` shows them.
const char kAltKeys[] =
    "\x1B"
    "A\x1B:\x1B<\x1B>\x1B?\x1B{\x1B}\x1B\"\x1B|\x1B~\x1B"
    "A";
const char kAltKeysShown[] = "^[A^[:^[<^[>^[?^[{^[}^[\"^[|^[~^[A";

TEST_F(ChildTerminalE2e, ViGivenItsKeysInOneBurstWritesTheFile) {
  if (!fs::exists("/usr/bin/vim.tiny")) {
    GTEST_SKIP() << "vim-tiny is not installed";
  }
  fs::create_symlink("/usr/bin/vim.tiny", root / "vitiny");
  PtyProgram p(Driver("C:\\VITINY", (root / "burst.txt").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("burst.txt")) << p.screenText();
  EXPECT_TRUE(p.type("ihello\x1B:wq\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_EQ(FileText(root / "burst.txt"), "hello\n");
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CatSeesEveryAltKeyAsTheTerminalSentIt) {
  std::ofstream(root / "catv.sh") << "stty -echo\necho ready\ncat -v\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "catv.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type(std::string(kAltKeys) + "\r"));
  EXPECT_TRUE(p.waitForText(kAltKeysShown)) << p.screenText();
  EXPECT_TRUE(p.type("\x04"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, InTmuxViGivenItsKeysInOneBurstWritesTheFile) {
  if (!fs::exists("/usr/bin/vim.tiny") || std::system("tmux -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "vim-tiny or tmux is not installed";
  }
  fs::create_symlink("/usr/bin/vim.tiny", root / "vitiny");
  TmuxWindow tmux(TmuxCommand("C:\\VITINY", (root / "burst.txt").string()) + "; sleep 30");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.waitForText("burst.txt")) << tmux.text();
  EXPECT_TRUE(tmux.keys("-l " + Quoted("ihello\x1B:wq\r")));
  ASSERT_TRUE(tmux.waitForText("done 0/0")) << tmux.text();
  EXPECT_EQ(FileText(root / "burst.txt"), "hello\n");
}

TEST_F(ChildTerminalE2e, InTmuxCatSeesEveryAltKeyAsTheTerminalSentIt) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed";
  }
  std::ofstream(root / "catv.sh") << "stty -echo\necho ready\ncat -v\n";
  TmuxWindow tmux(TmuxCommand("Z:\\BIN\\SH", (root / "catv.sh").string()) + "; sleep 30");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.waitForText("ready")) << tmux.text();
  // As tmux's own key names: Alt with each character, then Esc and a
  // shifted letter in one go.
  std::string keys;
  for (const char* key : {"M-A", "M-:", "M-<", "M->", "M-?", "M-{", "M-}", "M-\"", "M-|", "M-~",
                          "Escape", "A", "Enter"}) {
    keys += Quoted(key) + " ";
  }
  EXPECT_TRUE(tmux.keys(keys));
  EXPECT_TRUE(tmux.waitForText(kAltKeysShown)) << tmux.text();
  EXPECT_TRUE(tmux.keys("C-d"));
  EXPECT_TRUE(tmux.waitForText("done 0/0")) << tmux.text();
}

bool MouseReporting(const PtyProgram& p) {
  std::string state = p.terminalState();
  return state.find("[?1000;1$y") != std::string::npos ||
         state.find("[?1002;1$y") != std::string::npos;
}

// vim asks for the mouse: the terminal reports while it runs, and a click
// puts vim's cursor on the cell clicked.
TEST_F(ChildTerminalE2e, ViGetsAMouseClickAtTheCellClicked) {
  if (!fs::exists("/usr/bin/vim.tiny")) {
    GTEST_SKIP() << "vim-tiny is not installed";
  }
  fs::create_symlink("/usr/bin/vim.tiny", root / "vitiny");
  std::ofstream(root / "vimrc") << "set nocompatible mouse=a ttymouse=sgr\n";
  std::ofstream(root / "mouse.txt") << "first line\nsecond line\nthird line\n";
  PtyProgram p(Driver("C:\\VITINY",
                      "-u " + (root / "vimrc").string() + " " + (root / "mouse.txt").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("third line")) << p.screenText();
  ASSERT_TRUE(p.waitFor(MouseReporting)) << p.terminalState();
  EXPECT_TRUE(p.type("\x1B[<0;3;3M\x1B[<0;3;3m"));
  ASSERT_TRUE(p.waitFor([](const PtyProgram& s) {
    return s.cursor() == std::pair{3, 3};
  })) << p.screenText();
  EXPECT_TRUE(p.type("iX\x1B:wq\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_EQ(FileText(root / "mouse.txt"), "first line\nsecond line\nthXird line\n");
  EXPECT_FALSE(MouseReporting(p)) << p.terminalState();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// A key with no PC code reaches the child as the terminal sent it, and
// what the child writes beyond code page 437 is shown as itself.
TEST_F(ChildTerminalE2e, TextBeyondCodePage437SurvivesBothWays) {
  std::ofstream(root / "euro.sh") << "stty -echo\necho ready\nhead -c7 | od -An -tx1\n"
                                  << "printf '\\342\\202\\254 \\344\\270\\255.\\n'\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "euro.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type("\xE2\x82\xAC\xE4\xB8\xAD\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_EQ(p.rowText(5).substr(0, 22), " e2 82 ac e4 b8 ad 0a ") << p.screenText();
  EXPECT_EQ(p.cell(1, 6).glyph, U'\u20AC') << p.screenText();
  EXPECT_EQ(p.cell(3, 6).glyph, U'\u4E2D');
  EXPECT_EQ(p.cell(5, 6).glyph, U'.');
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// A paste far larger than the terminal's buffers reaches the child whole
// and unchanged, escape sequences, Alt keys and UTF-8 included.
TEST_F(ChildTerminalE2e, ALargePasteArrivesWhole) {
  std::string paste;
  for (int i = 0; paste.size() < 200000; ++i) {
    paste += "line " + std::to_string(i) +
             " \x1B"
             "A\x1B[A\xC3\xA9\xE2\x82\xAC\x1B:wq\r";
  }
  std::ofstream(root / "paste.sh")
      << "stty raw -echo\necho ready\nhead -c " << paste.size() << " > got\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "paste.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type(paste));
  ASSERT_TRUE(p.waitForText("done 0/0", std::chrono::milliseconds(30000))) << p.screenText();
  EXPECT_TRUE(FileText(root / "got") == paste) << FileText(root / "got").size();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CtrlCEndsTheChildAndNotTheParent) {
  std::ofstream(root / "wait.sh") << "echo ready\nexec sleep 30\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "wait.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type("\x03"));
  ASSERT_TRUE(p.waitForText("done 0/130")) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

TEST_F(ChildTerminalE2e, CtrlZReachesTheChildAsACharacter) {
  std::ofstream(root / "byte.sh") << "echo ready\nhead -c1 | od -An -tx1\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "byte.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type("\x1A\r"));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_TRUE(p.screenText().find(" 1a") != std::string::npos) << p.screenText();
  EXPECT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// Keys typed faster than a child reads them (here it reads none at all)
// must not stop the parent from showing the child's output and seeing it end.
TEST_F(ChildTerminalE2e, AChildThatReadsNoKeysStillEndsAndIsShown) {
  std::ofstream(root / "deaf.sh") << "stty raw -echo\nprintf 'ready\\r\\n'\nsleep 1\necho awake\n";
  PtyProgram p(Driver("Z:\\BIN\\SH", (root / "deaf.sh").string()));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("ready")) << p.screenText();
  EXPECT_TRUE(p.type(std::string(256 * 1024, 'k')));
  ASSERT_TRUE(p.waitForText("done 0/0")) << p.screenText();
  EXPECT_EQ(p.rowText(5), Padded("awake")) << p.screenText();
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
// terminal back as it left it, and the child does not live on, whether the
// parent dies as soon as the child exists (before the child's session owns
// the tty, which a hang-up then cannot reach) or once it runs the command.
class ParentKilledE2e : public ChildTerminalE2e, public ::testing::WithParamInterface<bool> {};

TEST_P(ParentKilledE2e, AParentKilledDuringAChildGivesTheTerminalBack) {
  bool afterExec = GetParam();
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
  int driver = PtyChildOf(p.pid());
  ASSERT_GT(driver, 0);
  int sleeper = 0;
  ASSERT_TRUE(p.waitFor([&](const PtyProgram&) {
    sleeper = PtyChildOf(driver);
    std::string name = sleeper > 0 ? PtyProcessName(sleeper) : "";
    return !name.empty() && (!afterExec || name != PtyProcessName(driver));
  })) << "the driver started no child, or its child runs no command";
  kill(driver, SIGTERM);
  ASSERT_TRUE(p.waitForText("status=143;")) << p.screenText();
  EXPECT_EQ(p.rowText(1), Padded("shell screen")) << p.screenText();
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_FALSE(p.extendedKeyReports());
  EXPECT_EQ(FileText(root / "after"), FileText(root / "before"));
  EXPECT_TRUE(p.waitFor([&](const PtyProgram&) { return PtyProcessGone(sleeper); }))
      << "the child lives on";
  EXPECT_TRUE(p.type("\r"));
  EXPECT_EQ(p.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, ParentKilledE2e, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& moment) {
                           return moment.param ? "OnceTheChildRunsTheCommand" : "AsTheChildStarts";
                         });

}  // namespace
