// ZARN.EXE gives the terminal back exactly as it found it, however it ends:
// the terminal's state, read back from the emulator before the program
// starts and after it has gone, is the same.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A shell sets the terminal up the way a user's might have it, says so, and
// runs ZARN once it is told to.
constexpr const char* kScript =
    "stty -echo; printf '%s' \"$1\"; printf 'ready\\n'; read line; exec \"$2\"";

// Modes a user's shell or terminal may have away from the defaults: cursor
// keys and keypad in application mode, a steady underline cursor, mouse
// reports, bracketed paste, a coloured rendition.
constexpr const char* kUserModes =
    "\x1b[?1h\x1b=\x1b[?12l\x1b[4 q\x1b[?1000h\x1b[?1006h\x1b[?2004h\x1b[1;32m";

enum class End { kExit, kTerminate, kHangUp, kAbort };

struct Case {
  const char* name;
  const char* setUp;
  End end;
  int rows;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class TerminalStateE2eTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-termstate");
    fs::create_directories(root / "work");
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_P(TerminalStateE2eTest, TerminalIsGivenBackAsFound) {
  const Case& c = GetParam();
  PtyOptions options = distZarnOptions(root.string(), (root / "work").string());
  std::string zarnPath = options.argv[0];
  options.argv = {"/bin/sh", "-c", kScript, "sh", c.setUp, zarnPath};
  options.rows = c.rows;
  PtyProgram zarn(options);
  ASSERT_TRUE(zarn.started()) << zarn.error();
  ASSERT_TRUE(zarn.waitForText("ready")) << zarn.screenText();
  std::string before = zarn.terminalState();

  ASSERT_TRUE(zarn.type("\r"));
  // One row short, the title may show a row higher: its cursor is on row 25.
  ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
    bool shifted = true;
    for (int row = 2; row <= 12; ++row) {
      shifted = shifted && p.cell(1, row).ch == 0xDB;
    }
    return showsTitle(p) || shifted;
  })) << zarn.screenText();
  ASSERT_TRUE(zarn.type(" "));
  ASSERT_TRUE(zarn.waitForText("<R>emember dir")) << zarn.screenText();
  switch (c.end) {
    case End::kExit:
      ASSERT_TRUE(zarn.type("\t"));
      ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
        return p.screenText().find("\xDA") < p.screenText().find("<R>emember dir");
      })) << zarn.screenText();
      ASSERT_TRUE(zarn.type("EXIT\r"));
      break;
    case End::kTerminate:
      kill(zarn.pid(), SIGTERM);
      break;
    case End::kHangUp:
      kill(zarn.pid(), SIGHUP);
      break;
    case End::kAbort:
      kill(zarn.pid(), SIGABRT);
      break;
  }
  ASSERT_TRUE(zarn.waitExit().has_value());
  EXPECT_EQ(zarn.terminalState(), before);
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalStateE2eTest,
                         ::testing::Values(Case{"ExitDefaults", "", End::kExit, 25},
                                           Case{"ExitUserModes", kUserModes, End::kExit, 25},
                                           Case{"Terminate", kUserModes, End::kTerminate, 25},
                                           Case{"HangUp", "", End::kHangUp, 25},
                                           Case{"FatalError", kUserModes, End::kAbort, 25},
                                           // A terminal that stays one row short of the screen.
                                           Case{"ExitAt24Rows", kUserModes, End::kExit, 24}),
                         [](const ::testing::TestParamInfo<Case>& instance) {
                           return std::string(instance.param.name);
                         });

// While the notice asks for a larger terminal, keys wait: nobody can see
// what they would do. Once the screen shows again, they act.
TEST(SmallTerminalE2eTest, KeysWaitUntilTheTerminalIsLargeEnough) {
  fs::path root = MakeScratchDirectory("zarn-small");
  fs::create_directories(root / "work");
  {
    PtyProgram zarn(distZarnOptions(root.string(), (root / "work").string()));
    ASSERT_TRUE(zarn.started()) << zarn.error();
    ASSERT_TRUE(dismissTitle(zarn)) << zarn.screenText();
    ASSERT_TRUE(zarn.waitForText("<R>emember dir")) << zarn.screenText();
    zarn.resize(20, 80);
    ASSERT_TRUE(zarn.waitForText("too small")) << zarn.screenText();
    const PtyCell letter = zarn.cell(1, 1);
    EXPECT_EQ(letter.fg, 7);
    EXPECT_EQ(letter.bg, 0);
    ASSERT_TRUE(zarn.type("\tEXIT\r"));
    EXPECT_FALSE(zarn.waitExit(std::chrono::milliseconds(500)).has_value())
        << "EXIT acted while the screen could not be seen";
    zarn.resize(25, 80);
    EXPECT_EQ(zarn.waitExit(), std::optional<int>(0)) << zarn.screenText();
  }
  fs::remove_all(root);
}

}  // namespace
