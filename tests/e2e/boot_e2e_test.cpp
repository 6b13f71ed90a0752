// A new session runs C:\AUTOEXEC.BAT through COMMAND.COM before its first
// program, with its output on the screen, and the variables it sets stay in
// force in the session; ZARN_AUTOEXEC=0 skips it. Both ways a session can
// boot are run: COMMAND.COM and ZARN.EXE started from a Unix shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAutoexec = "@ECHO booted here\r\nSET ZTEST=1\r\nPATH C:\\BIN\r\n";

class BootE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
    root = MakeScratchDirectory("zarn-boot-e2e");
    fs::create_directories(root / "bin");
    std::ofstream(root / "AUTOEXEC.BAT", std::ios::binary) << kAutoexec;
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string dist() { return std::getenv("ZARN_DIST"); }

  fs::path root;
};

TEST_F(BootE2eTest, CommandProcessorStartedFromAShellRunsAutoexecFirstUnlessTold) {
  struct Case {
    const char* setting;
    const char* spelling;  // of the host file: DOS finds it in any case
  };
  std::string named = "AUTOEXEC.BAT";
  for (const Case& c :
       {Case{"1", "AUTOEXEC.BAT"}, Case{"0", "AUTOEXEC.BAT"}, Case{"1", "Autoexec.bat"}}) {
    const char* setting = c.setting;
    SCOPED_TRACE(std::string(setting) + " " + c.spelling);
    fs::rename(root / named, root / c.spelling);
    named = c.spelling;
    const bool runs = std::string(setting) != "0";
    PtyOptions options;
    options.argv = {dist() + "/COMMAND.COM"};
    options.setEnv = {{"ZARN_DRIVES", "C=" + root.string()}, {"ZARN_AUTOEXEC", setting}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = root.string();
    PtyProgram shell(options);
    ASSERT_TRUE(shell.started()) << shell.error();
    ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
    EXPECT_EQ(shell.screenText().find("booted here") != std::string::npos, runs)
        << shell.screenText();
    // The environment goes to a file: a long host environment would scroll
    // the lines looked for off the screen.
    fs::remove(root / "set.txt");
    ASSERT_TRUE(shell.type("set >set.txt\r"));
    ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
      const std::string text = p.screenText();
      // The line as read at a prompt, then the prompt after it: a batch
      // file's echoed lines show prompts too, and typed-ahead keys show
      // before they are read.
      const auto read = text.find("C:\\>set >set.txt");
      return read != std::string::npos && text.find("C:\\>", read + 1) != std::string::npos;
    })) << shell.screenText();
    const std::string set = FileText(root / "set.txt");
    EXPECT_NE(set.find("COMSPEC="), std::string::npos) << set;
    EXPECT_EQ(set.find("ZTEST=1\r\n") != std::string::npos, runs) << set;
    EXPECT_EQ(set.find("PATH=C:\\BIN") != std::string::npos, runs) << set;
    ASSERT_TRUE(shell.type("exit\r"));
    EXPECT_TRUE(shell.waitExit().has_value());
  }
}

TEST_F(BootE2eTest, NavigatorStartedFromAShellHandsAutoexecsVariablesToItsCommands) {
  for (const char* setting : {"1", "0"}) {
    SCOPED_TRACE(setting);
    fs::remove(root / "set.txt");
    PtyOptions options = distZarnOptions(root.string(), root.string());
    options.setEnv.push_back({"ZARN_AUTOEXEC", setting});
    PtyProgram zarn(options);
    ASSERT_TRUE(zarn.started()) << zarn.error();
    ASSERT_TRUE(dismissTitle(zarn)) << zarn.screenText();
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) { return p.rowText(22).find("<Tab>") == 1; }))
        << zarn.screenText();
    ASSERT_TRUE(zarn.type("\t"));
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
        << zarn.screenText();
    ASSERT_TRUE(zarn.type("set >set.txt\r"));
    ASSERT_TRUE(zarn.waitFor([&](const PtyProgram&) {
      return FileText(root / "set.txt").find("COMSPEC=") != std::string::npos;
    })) << zarn.screenText();
    const std::string set = FileText(root / "set.txt");
    EXPECT_EQ(set.find("ZTEST=1\r\n") != std::string::npos, std::string(setting) != "0") << set;
  }
}

}  // namespace
