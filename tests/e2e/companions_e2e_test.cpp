// The companion programs as the shipped letter templates start them from ZARN
// on the diskette (build/dist/): H and Enter through OGLE, D through SCRO,
// E through EDLIN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEsc = "\x1b", kRight = "\x1b[C";

bool showsNavigation(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1 && p.cell(80, 25).ch == 0xD9;
}

bool rowHas(const PtyProgram& p, int row, std::string_view text) {
  return p.rowText(row).find(text) != std::string::npos;
}

class CompanionsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarn-companions-e2e-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "src");
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  void file(const std::string& relative, std::string_view text) {
    std::ofstream(root / relative, std::ios::binary) << text;
  }

  // ZARN from the diskette, in C:\SRC, at its navigation screen.
  void start() {
    zarn = std::make_unique<PtyProgram>(distZarnOptions(root.string(), (root / "src").string()));
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
    zarn->pause(std::chrono::milliseconds(100));
  }

  // Right to the first file of the Files pane.
  void toFirstFile() {
    ASSERT_TRUE(zarn->type(kRight));
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(17, 4).bg == 7; }))
        << zarn->screenText();
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

TEST_F(CompanionsE2eTest, HelpShowsTheReadMeThenTheGuideThenReturns) {
  // The block's install directory, C:\ZARN\, is the diskette.
  fs::create_directory_symlink(std::getenv("ZARN_DIST"), root / "zarn");
  start();
  ASSERT_TRUE(zarn->type("h"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "#read.me") && rowHas(p, 4, "read me first") && rowHas(p, 2, "Line 1 ");
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type(kEsc));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "zarn.doc") && rowHas(p, 4, "user's guide");
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type(kEsc));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

TEST_F(CompanionsE2eTest, EnterOnATextFileShowsItsFirstLinesAndItsName) {
  file("src/notes.txt", "first line\r\n\tsecond\r\n");
  start();
  toFirstFile();
  ASSERT_TRUE(zarn->type("\r"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "notes.txt") && p.rowText(4).starts_with("first line") &&
           p.rowText(5).starts_with("        second") && rowHas(p, 2, "100%");
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("q"));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

TEST_F(CompanionsE2eTest, DirPagesAHundredFilesWithMore) {
  for (int i = 100; i < 200; ++i)
    file("src/f" + std::to_string(i) + ".txt", "x");
  start();
  ASSERT_TRUE(zarn->type("d"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(25).starts_with("-- More --") && rowHas(p, 24, "F1");
  })) << zarn->screenText();
  std::string firstPage = zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  ASSERT_TRUE(zarn->waitFor([&](const PtyProgram& p) {
    return p.rowText(25).starts_with("-- More --") && p.screenText() != firstPage;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("\r"));
  ASSERT_TRUE(zarn->type(kEsc));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

}  // namespace
