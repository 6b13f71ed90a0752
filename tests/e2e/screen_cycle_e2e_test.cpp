// ZARN.EXE in a terminal: the Tab cycle of its screens across drives and
// commands of one run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTab = "\t";

bool showsNavigation(const PtyProgram& p, std::string_view path) {
  return p.rowText(1).rfind(std::string(path) + " ", 0) == 0 &&
         p.rowText(24).find("<R>emember dir") == 65;
}

bool showsCommandLine(const PtyProgram& p, std::string_view path) {
  return p.rowText(1).find(path) == 1 && p.cell(1, 1).ch == 0xDA;
}

class ScreenCycleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-screen-cycle");
    fs::create_directories(root / "c" / "work");
    fs::create_directories(root / "d");
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  void start() {
    PtyOptions options = distZarnOptions((root / "c").string(), (root / "c" / "work").string());
    // Listed later, this drive map wins over the one with C: alone.
    options.setEnv.push_back(
        {"ZARN_DRIVES", "C=" + (root / "c").string() + ";D=" + (root / "d").string()});
    zarn = std::make_unique<PtyProgram>(options);
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return showsNavigation(p, "C:\\WORK\\"); }))
        << zarn->screenText();
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

// The menu found in C:\ at start-up still runs from the Tab cycle after the
// user has moved to drive D:, where there is none.
TEST_F(ScreenCycleE2eTest, AutomenuRunsFromTheStartDriveWhereverTheUserIs) {
  std::ofstream(root / "c" / "AUTOMENU.BAT") << "@echo menu>C:\\RAN.TXT\r\n";
  start();
  ASSERT_TRUE(zarn->type(kTab));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return showsCommandLine(p, "C:\\WORK\\"); }))
      << zarn->screenText();
  ASSERT_TRUE(zarn->type("d:\r"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return showsCommandLine(p, "D:\\"); }))
      << zarn->screenText();
  ASSERT_TRUE(zarn->type(kTab));
  EXPECT_TRUE(zarn->waitFor([&](const PtyProgram& p) {
    return showsNavigation(p, "D:\\") && fs::exists(root / "c" / "ran.txt");
  })) << zarn->screenText();
}

}  // namespace
