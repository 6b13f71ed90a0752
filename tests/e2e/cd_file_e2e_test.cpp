// ZARN_CD_FILE: EXIT hands the host path of the current directory to the
// host shell through the file; no other ending writes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class CdFileE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-cdfile");
    fs::create_directories(root / "work" / "alpha");
    // As mktemp leaves it for the shell function.
    std::ofstream(root / "cd").close();
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  // Starts ZARN in C:\WORK with the setting and waits for the navigation screen.
  void start(const fs::path& cdFile) {
    PtyOptions options = distZarnOptions(root.string(), (root / "work").string());
    options.setEnv.emplace_back("ZARN_CD_FILE", cdFile.string());
    zarn = std::make_unique<PtyProgram>(options);
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
      return p.rowText(1).rfind("C:\\WORK\\ ", 0) == 0 &&
             p.rowText(24).find("<R>emember dir") != std::string::npos;
    })) << zarn->screenText();
  }

  // Enter on ALPHA, then Tab to the command line.
  void enterAlphaAndTab() {
    ASSERT_TRUE(zarn->type("\x1b[B"));
    zarn->pause(std::chrono::milliseconds(100));
    ASSERT_TRUE(zarn->type("\r"));
    ASSERT_TRUE(zarn->waitForText("C:\\WORK\\ALPHA\\")) << zarn->screenText();
    ASSERT_TRUE(zarn->type("\t"));
    zarn->pause(std::chrono::milliseconds(200));
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

TEST_F(CdFileE2eTest, ExitWritesTheHostPathOfTheDirectoryEnteredLast) {
  start(root / "cd");
  enterAlphaAndTab();
  ASSERT_TRUE(zarn->type("exit\r"));
  EXPECT_EQ(zarn->waitExit(), 0);
  EXPECT_EQ(FileText(root / "cd"), (root / "work" / "alpha").string());
}

TEST_F(CdFileE2eTest, ProgramsRunDoNotSeeItAndAHangUpWritesNothing) {
  start(root / "cd");
  enterAlphaAndTab();
  ASSERT_TRUE(zarn->type("set\r"));
  ASSERT_TRUE(zarn->waitForText("COMSPEC=")) << zarn->screenText();
  EXPECT_EQ(zarn->screenText().find("ZARN_CD_FILE"), std::string::npos) << zarn->screenText();
  zarn->hangUp();
  zarn->waitExit();
  EXPECT_EQ(FileText(root / "cd"), "");
}

TEST_F(CdFileE2eTest, AFileThatCannotBeWrittenIsToldAndEndsWithFailure) {
  start(root / "missing" / "cd");
  enterAlphaAndTab();
  ASSERT_TRUE(zarn->type("exit\r"));
  ASSERT_TRUE(zarn->waitForText("Cannot write the current directory")) << zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  EXPECT_EQ(zarn->waitExit(), 1);
  EXPECT_FALSE(fs::exists(root / "missing"));
}

}  // namespace
