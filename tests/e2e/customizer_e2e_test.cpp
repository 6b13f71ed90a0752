// ZARNCUST.EXE through ZARN.EXE in a terminal: C:\ZARN\ holds a copy of the
// distribution folder (ZARN runs from it, so the customizer saves into the
// program file that is running), C:\SRC\ is where ZARN starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kShiftTab = "\x1b[Z", kDown = "\x1b[B", kEsc = "\x1b", kF2 = "\x1bOQ";
constexpr std::string_view kEnd = "\x1b[F";
// Both the file name and the word matter: fMakesItsFile looks for f.txt and for F-WORKS at its
// start.
constexpr std::string_view kTemplate = "echo F-WORKS>f.txt";
constexpr std::string_view kHeader = "ZARNCUST: ZARN's configuration in memory at ";

bool showsNavigation(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1;
}

// The header with "in memory at" appears when ZARN hands over an address. A customizer started
// alone names the file instead, so its test waits for other text.
bool showsCustomizer(const PtyProgram& p) {
  return p.rowText(1).starts_with(kHeader) && p.rowText(2).find("Configuration") == 1;
}

// Each test works on its own copy of the distribution, because saving rewrites ZARN.EXE. The
// helpers expect the navigation screen when called and, apart from quit() and customizeF(), return
// to it; customizeF() stays in the customizer, and leaveCustomizer() must follow before any other
// helper.
class CustomizerE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dist = std::getenv("ZARN_DIST");
    ASSERT_NE(dist, nullptr);
    root = MakeScratchDirectory("zarn-customizer-e2e");
    fs::create_directories(root / "src");
    fs::create_directories(root / "zarn");
    // Only the files directly in the folder are copied; subdirectories are passed over.
    for (const fs::directory_entry& e : fs::directory_iterator(dist))
      if (e.is_regular_file())
        fs::copy_file(e.path(), root / "zarn" / e.path().filename());
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  // Starts the ZARN.EXE of C:\<folder>.
  void start(const std::string& folder = "zarn") {
    PtyOptions options = distZarnOptions(root.string(), (root / "src").string());
    // The copy is run in place of the distribution's program, and ZARN_DIST names the same folder,
    // so a save lands in the scratch directory.
    options.argv = {(root / folder / "ZARN.EXE").string()};
    options.setEnv.push_back({"ZARN_DIST", (root / folder).string()});
    zarn = std::make_unique<PtyProgram>(options);
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
  }

  void quit() {
    ASSERT_TRUE(zarn->type("\t"));
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
        << zarn->screenText();
    ASSERT_TRUE(zarn->type("exit\r"));
    // Waiting for the process to end makes the next start() load ZARN.EXE from disk, so a change
    // held only in memory cannot carry over.
    ASSERT_EQ(zarn->waitExit(), 0) << zarn->screenText();
    zarn.reset();
  }

  // Shift-Tab, then Letter F's template typed over the old one; returns the
  // address the customizer was given.
  std::string customizeF() {
    // EXPECT is used throughout because this helper returns a value, and a failing ASSERT can only
    // leave a void function.
    EXPECT_TRUE(zarn->type(kShiftTab));
    EXPECT_TRUE(zarn->waitFor(showsCustomizer)) << zarn->screenText();
    // The eight hex digits of the address stand right behind the fixed header text.
    std::string address = zarn->rowText(1).substr(kHeader.size(), 8);
    // Five steps down lead from Letter A to Letter F, whose line is row 8.
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(zarn->type(kDown));
    EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
      return p.rowText(21).find("Letter F") == 1 && p.cell(2, 8).bg == 7;
    })) << zarn->screenText();
    EXPECT_TRUE(zarn->type("\r"));
    EXPECT_TRUE(zarn->type("\x18"));  // Ctrl-X: the field empties
    EXPECT_TRUE(zarn->type(kTemplate));
    EXPECT_TRUE(zarn->type("\r"));
    // Positions count from 0: the template begins at column 18 and the unsaved notice at column
    // 64.
    EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
      return p.rowText(8).find(kTemplate) == 17 && p.rowText(1).find("Changes not saved") == 63;
    })) << zarn->screenText();
    return address;
  }

  void leaveCustomizer(bool asked) {
    ASSERT_TRUE(zarn->type(kEsc));
    // With asked false the question must not come: it would hold the screen, and the wait for
    // navigation below would fail.
    if (asked) {
      ASSERT_TRUE(zarn->waitForText("Leave without saving the changes into ZARN.EXE?"))
          << zarn->screenText();
      ASSERT_TRUE(zarn->type("y"));
    }
    ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
  }

  // Presses F, then runs a command line that leaves a file, so that F's key
  // is known to have been taken; true when F made f.txt.
  bool fMakesItsFile() {
    // An f.txt left by an earlier call would make this one succeed whatever F does now.
    fs::remove(root / "src" / "f.txt");
    EXPECT_TRUE(zarn->type("f"));
    EXPECT_TRUE(zarn->type("\t"));
    EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
        << zarn->screenText();
    // An F without a template changes nothing that could be waited for. Keys are taken in order,
    // so once done.txt exists the F before it has been dealt with.
    EXPECT_TRUE(zarn->type("echo x>done.txt\r"));
    EXPECT_TRUE(zarn->waitFor([&](const PtyProgram&) {
      return fs::exists(root / "src" / "done.txt");
    })) << zarn->screenText();
    // Removed so that the next call waits for its own done.txt.
    fs::remove(root / "src" / "done.txt");
    EXPECT_TRUE(zarn->type("\t"));
    EXPECT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
    return fs::exists(root / "src" / "f.txt") &&
           FileText(root / "src" / "f.txt").starts_with("F-WORKS");
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

// Three runs of ZARN: the first changes F without saving, the second finds the change gone, makes
// it again and saves, and the third finds it kept.
TEST_F(CustomizerE2eTest, AChangeHoldsFromTheNextKeyAndOutlivesARestartOnlyWhenSaved) {
  start();
  EXPECT_FALSE(fMakesItsFile()) << "the shipped F does nothing";
  customizeF();
  leaveCustomizer(true);
  EXPECT_TRUE(fMakesItsFile()) << "the change holds in the running ZARN";
  quit();

  start();
  EXPECT_FALSE(fMakesItsFile()) << "not saved: gone after a restart";
  customizeF();
  ASSERT_TRUE(zarn->type(kF2));
  ASSERT_TRUE(zarn->waitForText("Saved into C:\\ZARN\\ZARN.EXE")) << zarn->screenText();
  ASSERT_TRUE(zarn->type(" "));
  // The message must be gone before the Esc that follows, or that key could be spent on the
  // message.
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(24).find("Saved into") == std::string::npos && showsCustomizer(p);
  })) << zarn->screenText();
  // Saving clears the unsaved state, so leaving asks nothing.
  leaveCustomizer(false);
  quit();

  start();
  EXPECT_TRUE(fMakesItsFile()) << "saved: kept after a restart";
}

TEST_F(CustomizerE2eTest, AWrongAddressIsRefusedAndChangesNothing) {
  start();
  ASSERT_TRUE(zarn->type(kShiftTab));
  ASSERT_TRUE(zarn->waitFor(showsCustomizer)) << zarn->screenText();
  // The live address differs from run to run as far as this test knows, so it is read from a
  // first, harmless visit to the customizer.
  std::string address = zarn->rowText(1).substr(kHeader.size(), 8);
  leaveCustomizer(false);
  const std::string program = FileText(root / "zarn" / "ZARN.EXE");

  // One byte past the marker, then an address in no program's memory, then
  // no address at all.
  std::string past = address;
  // Only the last hex digit changes, to avoid a carry: 3 becomes 4, 9 becomes A, and F goes back
  // to E. The result is always one byte off the real address.
  past[7] = past[7] == 'F' ? 'E' : static_cast<char>(past[7] == '9' ? 'A' : past[7] + 1);
  const std::pair<std::string, std::string> cases[] = {
      {past, "No configuration block at " + past},
      {"00000010", "No program's memory holds a block at 00000010"},
      {"ZZ", "Not an address of 8 hexadecimal digits: ZZ"},
  };
  for (const auto& [argument, message] : cases) {
    SCOPED_TRACE(argument);
    ASSERT_TRUE(zarn->type("\t"));
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
        << zarn->screenText();
    ASSERT_TRUE(zarn->type("C:\\ZARN\\ZARNCUST " + argument + "\r"));
    ASSERT_TRUE(zarn->waitForText(message)) << zarn->screenText();
    // The refusal stays until a key is pressed; the command line must be back before Tab, so that
    // each round starts from navigation again.
    ASSERT_TRUE(zarn->type(" "));
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
        << zarn->screenText();
    ASSERT_TRUE(zarn->type("\t"));
    ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();
  }
  EXPECT_FALSE(fMakesItsFile()) << "the live block is as it was";
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing the whole program file
  // twice.
  EXPECT_TRUE(FileText(root / "zarn" / "ZARN.EXE") == program);
}

// Started from a folder that is not the install directory, before INSTALL
// has run: the live block names the start folder, the file keeps C:\ZARN\.
TEST_F(CustomizerE2eTest, AnUninstalledRunTakesItsOwnFolderAsTheInstallDirectory) {
  // After the rename there is no C:\ZARN\, so the directory shown below can only come from where
  // the program was started.
  fs::rename(root / "zarn", root / "dist");
  const std::string program = FileText(root / "dist" / "ZARN.EXE");
  start("dist");
  ASSERT_TRUE(zarn->type("\t"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) { return p.cell(2, 2).bg == 7; }))
      << zarn->screenText();
  ASSERT_TRUE(zarn->type("echo \x10>p.txt\r"));  // Ctrl-P types ^P
  // The line break right after the backslash shows that ^P gave the start folder and nothing more.
  ASSERT_TRUE(zarn->waitFor([&](const PtyProgram&) {
    return FileText(root / "src" / "p.txt").starts_with("C:\\DIST\\\r\n");
  })) << zarn->screenText()
      << FileText(root / "src" / "p.txt");
  ASSERT_TRUE(zarn->type("\t"));
  ASSERT_TRUE(zarn->waitFor(showsNavigation)) << zarn->screenText();

  ASSERT_TRUE(zarn->type(kShiftTab));
  ASSERT_TRUE(zarn->waitFor(showsCustomizer)) << zarn->screenText();
  ASSERT_TRUE(zarn->type(kEnd));
  // 0xB3 is the frame's vertical line. The literal is split because the C of the path is a hex
  // digit and would join the escape. The blank at the end shows that the path stops there.
  EXPECT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(23).starts_with(
        "\xB3"
        "C:\\DIST\\ ");
  })) << zarn->screenText();
  leaveCustomizer(false);
  EXPECT_TRUE(FileText(root / "dist" / "ZARN.EXE") == program) << "the file is not touched";
}

// Started from a Unix shell without an address, ZARNCUST edits the ZARN.EXE
// beside it and saves into it; a ZARN.EXE with a second marker is refused.
TEST_F(CustomizerE2eTest, WithoutAnAddressTheZarnExeBesideItIsEditedOrRefused) {
  const fs::path file = root / "zarn" / "ZARN.EXE";
  const std::string marker = "\x0A<<<INST>>>";
  const std::string shipped = FileText(file);
  // Offset of Letter F's template in the file: the marker is 11 bytes, and 79 * 5 steps over the
  // templates of A to E, so F lies 11 + 8 + 66 + 395 = 480 bytes after the marker's start. rfind
  // takes the last marker in the file.
  const size_t letterF = shipped.rfind(marker) + marker.size() + 8 + 66 + 79 * 5;
  PtyOptions options;
  options.argv = {(root / "zarn" / "ZARNCUST.EXE").string()};
  options.setEnv = {{"ZARN_DRIVES", "C=" + root.string()}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = (root / "src").string();
  {
    // The inner block ends the first run before the file is read and a second customizer is
    // started on it.
    PtyProgram cust(options);
    ASSERT_TRUE(cust.started()) << cust.error();
    ASSERT_TRUE(cust.waitForText("ZARNCUST: configuration in C:\\ZARN\\ZARN.EXE"))
        << cust.screenText();
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(cust.type(kDown));
    ASSERT_TRUE(cust.waitFor([](const PtyProgram& p) {
      return p.rowText(21).find("Letter F") == 1;
    })) << cust.screenText();
    ASSERT_TRUE(cust.type("\r"));
    // No Ctrl-X is needed first, because the shipped template of F is empty.
    ASSERT_TRUE(cust.type(kTemplate));
    ASSERT_TRUE(cust.type("\r"));
    ASSERT_TRUE(cust.waitFor([](const PtyProgram& p) {
      return p.rowText(8).find(kTemplate) == 17;
    })) << cust.screenText();
    ASSERT_TRUE(cust.type(kF2));
    ASSERT_TRUE(cust.waitForText("Saved into C:\\ZARN\\ZARN.EXE")) << cust.screenText();
    ASSERT_TRUE(cust.type(" "));
    ASSERT_TRUE(cust.waitFor([](const PtyProgram& p) {
      return p.rowText(24).find("Saved into") == std::string::npos;
    })) << cust.screenText();
    ASSERT_TRUE(cust.type(kEsc));
    EXPECT_EQ(cust.waitExit(), 0) << cust.screenText();
  }
  const std::string saved = FileText(file);
  // The save must overwrite in place: an equal size keeps the offset computed from the shipped
  // file valid.
  ASSERT_EQ(saved.size(), shipped.size());
  // A template is stored as a length byte followed by its text: here 18 and then the 18
  // characters, 19 bytes compared in all.
  EXPECT_EQ(saved.substr(letterF, 1 + kTemplate.size()),
            std::string(1, static_cast<char>(kTemplate.size())) + std::string(kTemplate));

  // The temporary stream is closed at the end of this statement, so the next line already reads
  // the file with its second marker.
  std::ofstream(file, std::ios::binary | std::ios::app) << marker;
  const std::string twice = FileText(file);
  PtyProgram cust(options);
  ASSERT_TRUE(cust.started()) << cust.error();
  EXPECT_TRUE(cust.waitForText("holds more than one configuration block")) << cust.screenText();
  ASSERT_TRUE(cust.type(" "));
  EXPECT_EQ(cust.waitExit(), 1) << cust.screenText();
  // The refusal must leave the file as it was, added marker included.
  EXPECT_TRUE(FileText(file) == twice);
}

}  // namespace
