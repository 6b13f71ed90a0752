// KEYS.EXE in a terminal: every key the programs use, sent as the bytes xterm
// and tmux send for it, must come back as its PC key pair.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace {

struct KeyCase {
  std::string name;
  std::string bytes;
  uint8_t code;
  uint8_t scan;
};

constexpr int kListTop = 2;
constexpr int kListBottom = 24;

std::string esc(const std::string& rest) {
  return "\x1b" + rest;
}

// The scan code of each key of the main block, unshifted and shifted.
struct MainKey {
  char plain;
  char shifted;
  uint8_t scan;
};
const MainKey kMainKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
};

std::vector<KeyCase> keyTable(const std::string& term, bool applicationCursorKeys) {
  std::vector<KeyCase> t;
  for (const MainKey& k : kMainKeys) {
    t.push_back(
        {std::string(1, k.plain), std::string(1, k.plain), static_cast<uint8_t>(k.plain), k.scan});
    t.push_back({std::string(1, k.shifted), std::string(1, k.shifted),
                 static_cast<uint8_t>(k.shifted), k.scan});
    if (k.plain >= 'a' && k.plain <= 'z') {
      // Ctrl-H, Ctrl-I and Ctrl-M are the bytes of Backspace, Tab and Enter.
      uint8_t control = static_cast<uint8_t>(k.plain - 'a' + 1);
      if (k.plain != 'h' && k.plain != 'i' && k.plain != 'm')
        t.push_back(
            {std::string("Ctrl-") + k.shifted, std::string(1, char(control)), control, k.scan});
      t.push_back({std::string("Alt-") + k.plain, esc(std::string(1, k.plain)), 0, k.scan});
    }
  }
  t.push_back({"Space", " ", 0x20, 0x39});
  t.push_back({"Enter", "\r", 0x0D, 0x1C});
  t.push_back({"Tab", "\t", 0x09, 0x0F});
  t.push_back({"Shift-Tab", esc("[Z"), 0x00, 0x0F});
  t.push_back({"Backspace as DEL", "\x7f", 0x08, 0x0E});
  t.push_back({"Backspace as BS", "\x08", 0x08, 0x0E});
  // Waiting for its line before the next key is the pause after a lone Esc.
  t.push_back({"Esc", "\x1b", 0x1B, 0x01});

  // F1-F10 alone and with Shift, Ctrl and Alt (xterm's modifier numbers 2, 5, 3).
  const char* fKeys[] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21"};
  struct Modifier {
    const char* name;
    int number;
    uint8_t firstScan;
  };
  for (Modifier m : {Modifier{"", 1, 0x3B}, Modifier{"Shift-", 2, 0x54}, Modifier{"Ctrl-", 5, 0x5E},
                     Modifier{"Alt-", 3, 0x68}}) {
    for (int n = 0; n < 10; ++n) {
      std::string mod = m.number == 1 ? "" : ";" + std::to_string(m.number);
      std::string bytes =
          n < 4 ? (m.number == 1 ? esc(std::string("O") + fKeys[n]) : esc("[1" + mod + fKeys[n]))
                : esc(std::string("[") + fKeys[n] + mod + "~");
      t.push_back({m.name + ("F" + std::to_string(n + 1)), bytes, 0,
                   static_cast<uint8_t>(m.firstScan + n)});
    }
  }

  std::string cursor = applicationCursorKeys ? "O" : "[";
  t.push_back({"Up", esc(cursor + "A"), 0, 0x48});
  t.push_back({"Down", esc(cursor + "B"), 0, 0x50});
  t.push_back({"Right", esc(cursor + "C"), 0, 0x4D});
  t.push_back({"Left", esc(cursor + "D"), 0, 0x4B});
  if (term == "tmux-256color") {
    t.push_back({"Home", esc("[1~"), 0, 0x47});
    t.push_back({"End", esc("[4~"), 0, 0x4F});
  } else {
    t.push_back({"Home", esc(cursor + "H"), 0, 0x47});
    t.push_back({"End", esc(cursor + "F"), 0, 0x4F});
    // What tmux sends when the program inside it says it is an xterm.
    t.push_back({"Home inside tmux", esc("[1~"), 0, 0x47});
    t.push_back({"End inside tmux", esc("[4~"), 0, 0x4F});
  }
  t.push_back({"Ins", esc("[2~"), 0, 0x52});
  t.push_back({"Del", esc("[3~"), 0, 0x53});
  t.push_back({"PgUp", esc("[5~"), 0, 0x49});
  t.push_back({"PgDn", esc("[6~"), 0, 0x51});
  t.push_back({"Ctrl-Left", esc("[1;5D"), 0, 0x73});
  t.push_back({"Ctrl-Right", esc("[1;5C"), 0, 0x74});
  t.push_back({"Ctrl-Home", esc("[1;5H"), 0, 0x77});
  t.push_back({"Ctrl-End", esc("[1;5F"), 0, 0x75});
  t.push_back({"Ctrl-PgUp", esc("[5;5~"), 0, 0x84});
  t.push_back({"Ctrl-PgDn", esc("[6;5~"), 0, 0x76});
  return t;
}

std::string keyLine(uint8_t code, uint8_t scan) {
  char line[16];
  std::snprintf(line, sizeof line, "key %02X %02X", code, scan);
  return line;
}

std::string printable(const std::string& bytes) {
  std::string s;
  char hex[8];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, c >= 0x21 && c < 0x7f ? "%c" : "<%02X>", c);
    s += hex;
  }
  return s;
}

// The lines of the list, oldest first, without the frame and the blanks.
std::vector<std::string> listLines(const PtyProgram& p) {
  std::vector<std::string> lines;
  for (int row = kListTop; row <= kListBottom; ++row) {
    std::string text = p.rowText(row).substr(1, 78);
    size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos)
      continue;
    size_t start = text.find_first_not_of(' ');
    lines.push_back(text.substr(start, end - start + 1));
  }
  return lines;
}

std::string keysProgram() {
  const char* dist = std::getenv("ZARN_DIST");
  return std::string(dist ? dist : "build/dist") + "/KEYS.EXE";
}

bool showsKeys(const PtyProgram& s) {
  return s.rowText(1).find("Keys") != std::string::npos;
}

TEST(KeysProgram, EveryKeyGivesItsPcKeyPairUnderXtermAndTmux) {
  for (std::string term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyOptions options;
    options.argv = {keysProgram()};
    options.term = term;
    options.setEnv = {{"LC_ALL", "C.UTF-8"}};
    options.unsetEnv = {"TMUX", "ZARN_VIDEO", "ZARN_SESSION_FD"};
    PtyProgram p(options);
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.waitFor(showsKeys)) << p.screenText();

    std::string previous;
    for (const KeyCase& k : keyTable(term, p.applicationCursorKeys())) {
      std::string expected = keyLine(k.code, k.scan);
      std::string before = p.screenText();
      ASSERT_TRUE(p.type(k.bytes)) << k.name;
      // The newest line is this key's; the one before it the previous key's,
      // so a key that gives two lines is caught too.
      bool shown = p.waitFor(
          [&](const PtyProgram& s) {
            std::vector<std::string> lines = listLines(s);
            return s.screenText() != before && !lines.empty() && lines.back() == expected &&
                   (previous.empty() || (lines.size() >= 2 && lines[lines.size() - 2] == previous));
          },
          std::chrono::milliseconds(3000));
      std::vector<std::string> lines = listLines(p);
      EXPECT_TRUE(shown) << k.name << " sent as " << printable(k.bytes) << ": expected " << expected
                         << ", the list ends with " << (lines.empty() ? "nothing" : lines.back());
      previous = shown ? expected : "";
    }

    ASSERT_TRUE(p.type("\x1b"));
    ASSERT_TRUE(p.waitFor([](const PtyProgram& s) {
      std::vector<std::string> lines = listLines(s);
      return !lines.empty() && lines.back() == "key 1B 01";
    })) << p.screenText();
    ASSERT_TRUE(p.type("\x1b"));
    EXPECT_EQ(p.waitExit(), 0) << "Esc twice ends KEYS";
  }
}

// A shell in `dir` that runs `script` with KEYS as $0, KEYS asking for
// modified-key reports.
PtyOptions shellRunningKeys(const std::filesystem::path& dir, const std::string& script) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", script, keysProgram()};
  options.workingDirectory = dir;
  options.setEnv = {{"LC_ALL", "C.UTF-8"}, {"ZARN_KEYS", "extended"}};
  options.unsetEnv = {"TMUX", "STY", "ZARN_VIDEO", "ZARN_SESSION_FD"};
  return options;
}

// KEYS asks for modified-key reports and takes the terminal; however it ends,
// the shell that ran it must find the terminal as it left it: the same tty
// settings, the normal screen, a visible cursor and no key reports.
TEST(KeysProgram, TheTerminalComesBackAsItWasHoweverKeysEnds) {
  struct Ending {
    const char* name;
    int signal;  // 0: Esc twice
    int status;
  };
  const Ending endings[] = {
      {"Esc twice", 0, 0},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
      {"SIGABRT", SIGABRT, 128 + SIGABRT},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    ScratchDir scratch("keys_e2e");
    const std::filesystem::path& dir = scratch.path();
    PtyProgram p(
        shellRunningKeys(dir,
                         "ulimit -c 0; stty -g > before; printf 'shell screen\\n'; \"$0\"; "
                         "s=$?; stty -g > after; printf 'status=%d;' $s; read x"));
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.waitFor(showsKeys)) << p.screenText();
    EXPECT_TRUE(p.extendedKeyReports());
    if (ending.signal == 0) {
      ASSERT_TRUE(p.type("\x1b"));
      ASSERT_TRUE(p.waitForText("key 1B 01"));
      ASSERT_TRUE(p.type("\x1b"));
    } else {
      int keys = PtyChildOf(p.pid());
      ASSERT_GT(keys, 0);
      kill(keys, ending.signal);
    }
    std::string status = "status=" + std::to_string(ending.status) + ";";
    ASSERT_TRUE(p.waitForText(status)) << p.screenText();
    EXPECT_EQ(p.rowText(1), "shell screen" + std::string(68, ' ')) << p.screenText();
    EXPECT_TRUE(p.cursorVisible());
    EXPECT_FALSE(p.extendedKeyReports());
    EXPECT_EQ(FileText(dir / "after"), FileText(dir / "before"));
    EXPECT_FALSE(FileText(dir / "before").empty());
    ASSERT_TRUE(p.type("\r"));
    EXPECT_EQ(p.waitExit(), 0);
  }
}

// A stop from outside gives the shell its terminal back as it was; when the
// shell continues the program, it takes the terminal again and draws its
// whole screen, and keys reach it as before.
TEST(KeysProgram, AStoppedProgramGivesTheTerminalBackAndTakesItAgain) {
  ScratchDir scratch("keys_e2e");
  const std::filesystem::path& dir = scratch.path();
  // Job control puts KEYS in a group of its own, as an interactive shell does.
  PtyProgram p(
      shellRunningKeys(dir,
                       "set -m; stty -g > before; printf 'shell screen\\n'; \"$0\"; "
                       "s=$?; stty -g > during; printf 'stopped=%d;' $s; read go; fg >/dev/null; "
                       "printf 'status=%d;' $?; read x"));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitFor(showsKeys)) << p.screenText();
  ASSERT_TRUE(p.type("a"));
  ASSERT_TRUE(p.waitForText("key 61 1E")) << p.screenText();
  int keys = PtyChildOf(p.pid());
  ASSERT_GT(keys, 0);
  kill(keys, SIGTSTP);
  ASSERT_TRUE(p.waitForText("stopped=" + std::to_string(128 + SIGTSTP) + ";")) << p.screenText();
  EXPECT_EQ(p.rowText(1), "shell screen" + std::string(68, ' ')) << p.screenText();
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_FALSE(p.extendedKeyReports());
  EXPECT_EQ(FileText(dir / "during"), FileText(dir / "before"));
  ASSERT_TRUE(p.type("\r"));

  ASSERT_TRUE(p.waitFor([&](const PtyProgram& s) {
    return showsKeys(s) && s.screenText().find("key 61 1E") != std::string::npos;
  })) << p.screenText();
  EXPECT_TRUE(p.extendedKeyReports());
  ASSERT_TRUE(p.type("b"));
  ASSERT_TRUE(p.waitForText("key 62 30")) << p.screenText();
  ASSERT_TRUE(p.type("\x1b"));
  ASSERT_TRUE(p.waitForText("key 1B 01"));
  ASSERT_TRUE(p.type("\x1b"));
  ASSERT_TRUE(p.waitForText("status=0;")) << p.screenText();
  ASSERT_TRUE(p.type("\r"));
  EXPECT_EQ(p.waitExit(), 0);
}

// A terminal window closed under a program whose hang-ups are ignored (as
// under nohup): no key can come any more, so it ends rather than spin.
TEST(KeysProgram, EndsWhenItsTerminalGoesAwayEvenIgnoringHangUps) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\"", keysProgram()};
  options.unsetEnv = {"TMUX", "ZARN_VIDEO", "ZARN_SESSION_FD"};
  PtyProgram p(options);
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitFor(showsKeys)) << p.screenText();
  p.hangUp();
  EXPECT_EQ(p.waitExit(std::chrono::milliseconds(5000)), 128 + SIGHUP);
}

// The bits of a signal set line of /proc/<pid>/status ("SigIgn:\t...").
uint64_t SignalSet(int pid, const std::string& field) {
  std::string status = FileText("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find(field + ":\t");
  return at == std::string::npos ? 0
                                 : std::stoull(status.substr(at + field.size() + 2), nullptr, 16);
}

// Signals a parent set to be ignored (a background job's interrupt, a hang-up
// under nohup) stay ignored once the terminal is taken; the others are caught
// so the terminal can be given back.
TEST(KeysProgram, SignalsIgnoredByTheParentStayIgnored) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", "trap '' HUP INT; exec \"$0\"", keysProgram()};
  options.unsetEnv = {"TMUX", "ZARN_VIDEO", "ZARN_SESSION_FD"};
  PtyProgram p(options);
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitFor(showsKeys)) << p.screenText();
  auto bit = [](int signal) { return uint64_t{1} << (signal - 1); };
  uint64_t ignored = SignalSet(p.pid(), "SigIgn");
  uint64_t caught = SignalSet(p.pid(), "SigCgt");
  for (int signal : {SIGHUP, SIGINT}) {
    EXPECT_NE(ignored & bit(signal), 0u) << signal;
    EXPECT_EQ(caught & bit(signal), 0u) << signal;
  }
  for (int signal : {SIGTERM, SIGQUIT, SIGPIPE, SIGWINCH}) {
    EXPECT_NE(caught & bit(signal), 0u) << signal;
  }
  p.hangUp();
  EXPECT_EQ(p.waitExit(std::chrono::milliseconds(5000)), 128 + SIGHUP);
}

}  // namespace
