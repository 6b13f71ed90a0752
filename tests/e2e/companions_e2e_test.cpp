// The companion programs as the shipped letter templates start them from ZARN
// on the diskette (build/dist/): H and Enter through OGLE, D through SCRO,
// E through EDLIN, all before INSTALL has run.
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

constexpr std::string_view kEsc = "\x1b", kRight = "\x1b[C";

// Text positions from find() count from 0, so 1 means column 2. The second test looks at the last
// cell of the 80x25 screen, where 0xD9 is the lower right box corner; a frame still being drawn
// does not count as ready.
bool showsNavigation(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1 && p.cell(80, 25).ch == 0xD9;
}

bool rowHas(const PtyProgram& p, int row, std::string_view text) {
  return p.rowText(row).find(text) != std::string::npos;
}

// Each test has its own scratch directory standing for drive C:. A test writes its files with
// file(), calls start() to reach the navigation screen, then types a key and waits for the screen
// that key must bring before typing the next. Most tests end by waiting for navigation again,
// which shows that the companion has given the terminal back.
class CompanionsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-companions-e2e");
    fs::create_directories(root / "src");
    // A fatal failure here skips the test body, so the test that builds a std::string straight
    // from getenv("ZARN_DIST") never meets a null pointer. TearDown still runs and removes the
    // directory.
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
  }
  void TearDown() override {
    // The program was started with a working directory inside root, so its object goes before the
    // directory is deleted.
    zarn.reset();
    fs::remove_all(root);
  }

  // Binary mode keeps CR LF, bare LF and Ctrl-Z exactly as given, which the EDLIN tests compare
  // byte for byte. The parent directory must exist already; SetUp makes only src.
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
    // Background 7 (light grey) at column 17 of row 4 is the selection bar on the file. Waiting
    // for it makes sure the next letter acts on that file.
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(17, 4).bg == 7; }))
        << zarn->screenText();
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

TEST_F(CompanionsE2eTest, HelpShowsTheReadMeThenTheGuideThenReturns) {
  // Not installed: ZARN takes the diskette, where it was started from, as its
  // install directory, so ^P names the documents beside it.
  start();
  ASSERT_TRUE(zarn->type("h"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "\\#read.me") && rowHas(p, 4, "read me first") && rowHas(p, 2, "Line 1 ");
  })) << zarn->screenText();
  // Esc leaves only the first document; the guide follows from the same H command, and a second
  // Esc is needed to come back to ZARN.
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
  // The tab at the start of line two is shown as eight blanks, up to the next tab stop, and two
  // lines fit on one screen, so the position reads 100% at once.
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "notes.txt") && p.rowText(4).starts_with("first line") &&
           p.rowText(5).starts_with("        second") && rowHas(p, 2, "100%");
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("q"));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

TEST_F(CompanionsE2eTest, DirPagesAHundredFilesWithMore) {
  // Counting from 100 to 199 gives a hundred names of equal length, far more than the 24 rows
  // above the prompt can hold.
  for (int i = 100; i < 200; ++i)
    file("src/f" + std::to_string(i) + ".txt", "x");
  start();
  ASSERT_TRUE(zarn->type("d"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(25).starts_with("-- More --") && rowHas(p, 24, "F1");
  })) << zarn->screenText();
  // The prompt looks the same on both pages, so only a difference from this copy shows that the
  // second page has come.
  std::string firstPage = zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  ASSERT_TRUE(zarn->waitFor([&](const PtyProgram& p) {
    return p.rowText(25).starts_with("-- More --") && p.screenText() != firstPage;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("\r"));
  ASSERT_TRUE(zarn->type(kEsc));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

TEST_F(CompanionsE2eTest, DirOfAFewFilesWaitsAtTheEndSoTheListingIsSeen) {
  file("src/only.txt", "x");
  start();
  ASSERT_TRUE(zarn->type("d"));
  // The listing pads the name to eight columns and puts a blank before the extension: ONLY, four
  // blanks of padding and one more make the five blanks searched for.
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    std::string s = p.screenText();
    return s.find("ONLY     TXT") != std::string::npos && s.find("-- End --") != std::string::npos;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("x"));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
}

TEST_F(CompanionsE2eTest, EditLetterListsLinesInEdlinAndQuitLeavesTheFileAsItWas) {
  // The closing Ctrl-Z is part of the comparison at the end: quitting must keep even the
  // end-of-file mark.
  const std::string text = "alpha\r\nbeta\r\ngamma\r\n\x1A";
  file("src/notes.txt", text);
  start();
  toFirstFile();
  ASSERT_TRUE(zarn->type("e"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.screenText().find("End of input file") != std::string::npos;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("1,2L\r"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    std::string s = p.screenText();
    return s.find("       1:*alpha ") != std::string::npos &&
           s.find("       2: beta") != std::string::npos;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("q\r"));
  ASSERT_TRUE(zarn->waitForText("Abort edit (Y/N)?")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("y"));
  EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
  EXPECT_EQ(FileText(root / "src" / "notes.txt"), text);
  // A .bak file would mean that the quit had gone through the saving path.
  EXPECT_FALSE(fs::exists(root / "src" / "notes.bak"));
}

TEST_F(CompanionsE2eTest, EdlinEndWritesCrLfLinesAndCtrlZAndKeepsTheOldFileAsBak) {
  // The lines end in bare LF on purpose: the saved file must have CR LF and a final Ctrl-Z, while
  // the backup keeps the old bytes.
  file("src/notes.txt", "one\ntwo\n");
  start();
  ASSERT_TRUE(zarn->type("\t"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
      << zarn->screenText();
  ASSERT_TRUE(zarn->type("edlin notes.txt\r"));
  ASSERT_TRUE(zarn->waitForText("End of input file")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("2\r"));
  ASSERT_TRUE(zarn->waitForText("       2:*two")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("TWO\r"));
  ASSERT_TRUE(zarn->type("#i\r"));
  ASSERT_TRUE(zarn->waitForText("       3:*")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("three\r"));
  ASSERT_TRUE(zarn->waitForText("       4:*")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("\x1A\r"));
  ASSERT_TRUE(zarn->type("e\r"));
  // The file itself is polled, not the screen. The backup is read only after the new contents are
  // complete.
  EXPECT_TRUE(zarn->waitFor([&](const PtyProgram&) {
    return FileText(root / "src" / "notes.txt") == "one\r\nTWO\r\nthree\r\n\x1A";
  })) << zarn->screenText()
      << FileText(root / "src" / "notes.txt");
  EXPECT_EQ(FileText(root / "src" / "notes.bak"), "one\ntwo\n");
}

TEST_F(CompanionsE2eTest, OgleShowsSeveralFilesAndWildcardsInTurnAndReportsOneItCannotRead) {
  file("src/one.txt", "first file\r\n");
  file("src/other.txt", "second file\r\n");
  // The literal is split because the E of ELF is a hex digit and would be taken into the \x7f
  // escape. The length 6 is given because the two closing zero bytes would otherwise end the
  // string.
  file("src/bin.dat", std::string("\x7f"
                                  "ELF\0\0",
                                  6));
  PtyOptions options;
  // The upper-case patterns must find the lower-case files on the host: O*.TXT gives one.txt and
  // then other.txt, and GONE.TXT matches nothing.
  options.argv = {std::string(std::getenv("ZARN_DIST")) + "/OGLE.EXE", "O*.TXT", "GONE.TXT",
                  "BIN.DA?"};
  options.setEnv = {{"ZARN_DRIVES", "C=" + root.string()}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = (root / "src").string();
  PtyProgram ogle(options);
  ASSERT_TRUE(ogle.started()) << ogle.error();
  ASSERT_TRUE(ogle.waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "ONE.TXT") && p.rowText(4).starts_with("first file");
  })) << ogle.screenText();
  ASSERT_TRUE(ogle.type("q"));
  ASSERT_TRUE(ogle.waitFor([](const PtyProgram& p) {
    return rowHas(p, 1, "OTHER.TXT") && p.rowText(4).starts_with("second file");
  })) << ogle.screenText();
  ASSERT_TRUE(ogle.type("q"));
  // The missing file holds its message until a key, and then the next argument is still shown.
  ASSERT_TRUE(ogle.waitFor([](const PtyProgram& p) {
    return rowHas(p, 24, "GONE.TXT: File not found") && rowHas(p, 23, "Error.");
  })) << ogle.screenText();
  ASSERT_TRUE(ogle.type(" "));
  ASSERT_TRUE(ogle.waitFor([](const PtyProgram& p) {
    // These are the six bytes of bin.dat in hex: a binary file is dumped, not shown as text.
    return rowHas(p, 1, "BIN.DAT") && rowHas(p, 4, "7F 45 4C 46 00 00");
  })) << ogle.screenText();
  ASSERT_TRUE(ogle.type("Q"));
  EXPECT_EQ(ogle.waitExit(), std::optional<int>(1)) << "a file was not shown";
}

}  // namespace
