// ZARN.EXE in a terminal, started in a fixture directory mapped as drive C:.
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

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) as terminal palette
// indices (red 1, green 2, yellow 3, blue 4, ...), intensity adding 8.
int paletteOf(int pcColour) {
  constexpr int kPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPalette[pcColour & 7] + (pcColour & 8);
}

// True when the cell shows the PC attribute (foreground and background).
bool hasAttribute(const PtyCell& cell, uint8_t attr) {
  int fg = paletteOf(attr & 0x0F);
  int bg = paletteOf((attr >> 4) & 0x07);
  bool fgMatches = cell.fg == fg || (fg >= 8 && cell.fg == fg - 8 && cell.bold);
  bool bgMatches = cell.bg == bg || (bg == 0 && cell.bg == kDefaultColour);
  return fgMatches && bgMatches;
}

class NavigatorE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-e2e");
    fs::create_directories(root / "work" / "alpha");
    fs::create_directories(root / "work" / "beta");
    for (const char* name : {"notes.txt", "prog.exe", "readme"}) {
      std::ofstream(root / "work" / name) << "x";
    }
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
    zarn = std::make_unique<PtyProgram>(distZarnOptions(root.string(), (root / "work").string()));
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    // The KEY box's bottom-right corner is the last cell of the first frame.
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
      return p.rowText(24).find("<R>emember dir") == 65 && p.cell(80, 25).ch == 0xD9;
    })) << zarn->screenText();
    zarn->pause(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

TEST_F(NavigatorE2eTest, ShowsTheNavigationScreen) {
  const PtyProgram& p = *zarn;
  EXPECT_EQ(p.rowText(1).substr(0, 9), "C:\\WORK\\ ");
  EXPECT_TRUE(hasAttribute(p.cell(1, 1), 0x0A));
  EXPECT_EQ(p.rowText(1).substr(67, 13), "Del Safety ON");
  EXPECT_TRUE(hasAttribute(p.cell(68, 1), 0x09));

  EXPECT_EQ(p.rowText(3).substr(0, 12),
            "\xDA"
            "Directories");
  EXPECT_EQ(p.rowText(3).substr(15, 6),
            "\xDA"
            "Files");
  EXPECT_TRUE(hasAttribute(p.cell(1, 3), 0x0A));
  EXPECT_EQ(p.rowText(20).substr(8, 5),
            "\xC4\xC4\xC4\xC4"
            "2");  // ALPHA, BETA
  EXPECT_EQ(p.rowText(20).substr(74, 5),
            "\xC4\xC4\xC4\xC4"
            "3");  // three files
  EXPECT_TRUE(hasAttribute(p.cell(79, 20), 0x0A));

  EXPECT_EQ(p.rowText(4).substr(1, 2), "..");
  EXPECT_TRUE(hasAttribute(p.cell(2, 4), 0x70)) << "the highlight starts on the first directory";
  EXPECT_EQ(p.rowText(5).substr(1, 5), "ALPHA");
  EXPECT_TRUE(hasAttribute(p.cell(2, 5), 0x07));
  EXPECT_EQ(p.rowText(4).substr(16, 9), "notes.txt");

  EXPECT_EQ(p.rowText(21).substr(0, 4), "\xDAKEY");
  EXPECT_EQ(p.rowText(22).substr(1, 78),
            "<Tab> toggle modes    <A>..<C> select drive   <ENTER> select file or directory");
  EXPECT_EQ(p.rowText(23).substr(1, 78),
            "<Del>ete <Ins> safety  <\\> root <.> go rootward  <*> File Match Pattern  <D>ir");
  EXPECT_EQ(p.rowText(24).substr(1, 78),
            "<E>dlin   <G>o back to dir   <H>elp  <K>opy  <L>ook  <N>ew dir  <R>emember dir");
  EXPECT_TRUE(hasAttribute(p.cell(2, 22), 0x07));
}

// An error's warble is one bell, and keys that each beep, typed in one
// burst, ring the bell far fewer times than there are keys (beeps that start
// within 100 ms of a bell are heard as that bell).
TEST_F(NavigatorE2eTest, OneBellPerErrorAndFewForABurstOfBeepingKeys) {
  ASSERT_TRUE(zarn->type("\\"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(1).starts_with("C:\\ ") && p.rowText(22).find("<Tab>") == 1;
  })) << zarn->screenText();
  zarn->pause(std::chrono::milliseconds(150));
  int before = zarn->bells();
  ASSERT_TRUE(zarn->type("."));
  ASSERT_TRUE(zarn->waitForText("Already at root directory.")) << zarn->screenText();
  zarn->pause(std::chrono::milliseconds(300));
  EXPECT_EQ(zarn->bells() - before, 1);
  ASSERT_TRUE(zarn->type(" "));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.screenText().find("Already at root") == std::string::npos;
  })) << zarn->screenText();

  zarn->pause(std::chrono::milliseconds(150));
  before = zarn->bells();
  ASSERT_TRUE(zarn->type(std::string(50, '1') + "\t"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(1).substr(0, 1) == "\xDA" && p.rowText(3).substr(0, 1) == "\xC0";
  })) << zarn->screenText();
  int burst = zarn->bells() - before;
  EXPECT_GE(burst, 1);
  EXPECT_LE(burst, 25);
}

TEST_F(NavigatorE2eTest, LetterWithAnEmptyTemplateChangesNothing) {
  std::string before = zarn->screenText();
  ASSERT_TRUE(zarn->type("f"));
  zarn->pause(std::chrono::milliseconds(300));
  EXPECT_EQ(zarn->screenText(), before);
  // The navigator still answers keys.
  ASSERT_TRUE(zarn->type("\x1b[B"));
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) { return hasAttribute(p.cell(2, 5), 0x70); }))
      << zarn->screenText();
}

TEST_F(NavigatorE2eTest, EnterOnADirectoryEntersIt) {
  ASSERT_TRUE(zarn->type("\x1b[B"));  // Down to ALPHA
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return hasAttribute(p.cell(2, 5), 0x70); }));
  ASSERT_TRUE(zarn->type("\r"));
  EXPECT_TRUE(zarn->waitForText("C:\\WORK\\ALPHA\\")) << zarn->screenText();
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(20).substr(74, 5) ==
           "\xC4\xC4\xC4\xC4"
           "0";
  })) << zarn->screenText();
}

}  // namespace
