// ZARN.EXE's commands in a terminal: letter templates with marks and typed
// input, the command line screen with its history and stored commands, the
// customizer launch and the \AUTOMENU.BAT run, on a temporary drive C:.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTab = "\t", kShiftTab = "\x1b[Z", kDown = "\x1b[B", kEsc = "\x1b";
constexpr std::string_view kF3 = "\x1bOR", kAltF3 = "\x1b[1;3R", kCtrlX = "\x18";

bool showsNavigation(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1;
}

// The command line screen: its frame, titled with the directory.
bool showsCommandLine(const PtyProgram& p, std::string_view directory) {
  return p.rowText(1).substr(0, 1) == "\xDA" && p.rowText(1).find(directory) != std::string::npos &&
         p.rowText(3).substr(0, 1) == "\xC0";
}

// Back at the command line after a command: the empty edit field on row 2
// (black on light grey) is drawn only when the navigator reads keys again;
// keys typed before that would go to the command still running.
bool readyForALine(const PtyProgram& p) {
  return p.rowText(2).substr(1, 78) == std::string(78, ' ') && p.cell(2, 2).bg == 7;
}

class CommandsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-commands-e2e");
    fs::create_directories(root / "src");
    fs::create_directories(root / "dst");
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  void file(const fs::path& relative, std::string_view text = "x") {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  }

  // Starts ZARN in C:\SRC, passes the title with a key and waits for the
  // navigation screen.
  void start() {
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
    zarn = std::make_unique<PtyProgram>(distZarnOptions(root.string(), (root / "src").string()));
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
  }

  void toCommandLine(std::string_view directory) {
    ASSERT_TRUE(zarn->type(kTab));
    ASSERT_TRUE(zarn->waitFor([&](const PtyProgram& p) { return showsCommandLine(p, directory); }))
        << zarn->screenText();
  }

  // Types a command line and Enter, then waits for the screen to come back.
  void run(std::string_view line, const std::function<bool(const PtyProgram&)>& done) {
    ASSERT_TRUE(zarn->type(line));
    ASSERT_TRUE(zarn->type("\r"));
    ASSERT_TRUE(zarn->waitFor(done)) << line << "\n" << zarn->screenText();
  }

  bool rowHas(int row, std::string_view text) const {
    return zarn->rowText(row).find(text) != std::string::npos;
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

TEST_F(CommandsE2eTest, CopyLetterCopiesEveryMarkedFileAndEmptiesTheMarks) {
  file("src/a.txt");
  file("src/b.txt");
  start();
  toCommandLine("C:\\SRC\\");
  run("mark *.txt", [](const PtyProgram& p) { return p.rowText(3).substr(1, 7) == "C:\\SRC\\"; });
  run("cd \\dst", [](const PtyProgram& p) { return showsCommandLine(p, "C:\\DST\\"); });
  ASSERT_TRUE(zarn->type(kTab));
  ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();

  ASSERT_TRUE(zarn->type("k"));
  EXPECT_TRUE(zarn->waitFor([&](const PtyProgram& p) {
    return showsNavigation(p) && fs::exists(root / "dst" / "a.txt") &&
           fs::exists(root / "dst" / "b.txt") && p.rowText(4).find("a.txt") != std::string::npos;
  })) << zarn->screenText();

  toCommandLine("C:\\DST\\");
  EXPECT_EQ(zarn->rowText(3).substr(1, 4), "\xC4\xC4\xC4\xC4") << "the marks are gone";
}

// A failed command keeps its complaint on the screen until a key; one that
// succeeds goes straight back (a prompt there would hold the screen and the
// navigation screen would never come).
TEST_F(CommandsE2eTest, AFailedLetterCommandIsSeenASucceedingOneReturnsAtOnce) {
  start();
  ASSERT_TRUE(zarn->type("a"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.screenText().find("Invalid drive specification") != std::string::npos &&
           p.rowText(25).starts_with("Press any key to return to ZARN");
  })) << zarn->screenText();
  zarn->pause(std::chrono::milliseconds(200));
  EXPECT_FALSE(showsNavigation(*zarn)) << zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return showsNavigation(p) && p.rowText(1).starts_with("C:\\SRC\\");
  })) << zarn->screenText();

  ASSERT_TRUE(zarn->type("\\"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return showsNavigation(p) && p.rowText(1).starts_with("C:\\ ");
  })) << zarn->screenText();
  // Were there a prompt, the Tab would only dismiss it.
  ASSERT_TRUE(zarn->type("c"));
  ASSERT_TRUE(zarn->type(kTab));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) { return showsCommandLine(p, "C:\\"); }))
      << zarn->screenText();
}

TEST_F(CommandsE2eTest, NewDirectoryLetterAsksForTheNameThenEntersIt) {
  start();
  ASSERT_TRUE(zarn->type("n"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(23).find("User Input 1") == 1;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("new\r"));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return showsNavigation(p) && p.rowText(1).starts_with("C:\\SRC\\NEW\\");
  })) << zarn->screenText();
  EXPECT_TRUE(fs::is_directory(root / "src" / "new"));
}

TEST_F(CommandsE2eTest, CommandLineRunsUnderItsHeaderKeepsHistoryAndStoredCommands) {
  start();
  toCommandLine("C:\\SRC\\");
  run("echo hello", [&](const PtyProgram& p) {
    return p.rowText(4).starts_with("hello") && showsCommandLine(p, "C:\\SRC\\") &&
           readyForALine(p);
  });

  ASSERT_TRUE(zarn->type(kDown));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(4).find("Previous Commands") != std::string::npos &&
           p.rowText(5).substr(1, 10) == "echo hello";
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type(kEsc));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(4).find("Previous Commands") == std::string::npos;
  })) << zarn->screenText();

  ASSERT_TRUE(zarn->type("abc"));
  ASSERT_TRUE(zarn->type(kAltF3));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(25).starts_with("Stored to  f3 ");
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type(kCtrlX));
  ASSERT_TRUE(zarn->type(kF3));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(25).starts_with(" f3 ") && p.rowText(2).substr(1, 4) == "abc ";
  })) << zarn->screenText();

  ASSERT_TRUE(zarn->type(kCtrlX));
  ASSERT_TRUE(zarn->type("exit\r"));
  EXPECT_EQ(zarn->waitExit(), 0);
}

// A character beyond code page 437 a command writes is shown as itself.
// (The command processor leaves quotes to the program, as DOS does: printf
// prints them too.)
TEST_F(CommandsE2eTest, CommandLineOutputBeyondCodePage437IsShownAsItself) {
  start();
  toCommandLine("C:\\SRC\\");
  run("printf '\\342\\202\\254\\n'", [&](const PtyProgram& p) {
    return p.cell(1, 4).glyph == U'\'' && p.cell(2, 4).glyph == U'\u20AC' && readyForALine(p);
  });
  ASSERT_TRUE(zarn->type(kCtrlX));
  ASSERT_TRUE(zarn->type("exit\r"));
  EXPECT_EQ(zarn->waitExit(), 0);
}

TEST_F(CommandsE2eTest, CustomizerLaunchNeedsTheCustomizerInstalled) {
  file("zarn/zarn.exe");
  start();
  ASSERT_TRUE(zarn->type(kShiftTab));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(24).find("ZARNCUST.EXE was not found installed in C:\\ZARN\\") == 1;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return showsNavigation(p) && p.rowText(24).find("ZARNCUST") == std::string::npos;
  })) << zarn->screenText();
}

TEST_F(CommandsE2eTest, TabFromTheCommandLineRunsTheAutomenuThenNavigates) {
  file("AUTOMENU.BAT", "@echo automenu>C:\\RAN.TXT\r\n");
  start();
  toCommandLine("C:\\SRC\\");
  ASSERT_TRUE(zarn->type(kTab));
  EXPECT_TRUE(zarn->waitFor([&](const PtyProgram& p) {
    return showsNavigation(p) && fs::exists(root / "ran.txt");
  })) << zarn->screenText();
}

}  // namespace
