// INSTALL.EXE in a terminal: A: is a copy of the distribution folder, C: a
// fresh hard disk, both temporary host directories (one run leaves A: to
// INSTALL, which then reads the build's distribution folder). Runs that need
// an exact search path start INSTALL from a batch file on B: that sets it
// first (a program started from a Unix shell gets the folder of our
// executables added to its PATH). The key at the removal prompt ejects the
// diskette: drive A: reads as not ready from then on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDown = "\x1b[B", kEsc = "\x1b";
const std::string kMarker = "\x0A<<<INST>>>";
constexpr size_t kBlockOffsetField = 0, kInstallDirectoryField = 8;
constexpr const char* kRemovePrompt = "Remove diskette from drive A: and leave door open.";
constexpr const char* kOldAutoexec = "@echo off\r\nPATH C:\\OLD\r\nrem keep\r\nPATH C:\\SECOND\r\n";

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The host file of a DOS name in a directory, whatever case the host uses.
fs::path dosFile(const fs::path& directory, std::string_view name) {
  std::error_code ignored;
  for (const fs::directory_entry& e : fs::directory_iterator(directory, ignored)) {
    std::string host = e.path().filename().string();
    if (host.size() == name.size() &&
        std::equal(host.begin(), host.end(), name.begin(),
                   [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
      return e.path();
  }
  return directory / name;
}

int32_t fieldAt(const std::string& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::string countedText(const std::string& bytes, size_t at) {
  return bytes.substr(at + 1, static_cast<uint8_t>(bytes[at]));
}

class InstallerE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dist = std::getenv("ZARN_DIST");
    ASSERT_NE(dist, nullptr);
    root = MakeScratchDirectory("zarn-install-e2e");
    for (const char* d : {"a", "b", "c"})
      fs::create_directories(root / d);
    for (const fs::directory_entry& e : fs::directory_iterator(dist))
      if (e.is_regular_file())
        fs::copy_file(e.path(), root / "a" / e.path().filename());
    // The diskette's ZARN.EXE records no position yet: INSTALL must find it.
    shipped = FileText(root / "a" / "ZARN.EXE");
    blockAt = shipped.rfind(kMarker) + kMarker.size();
    ASSERT_NE(shipped.rfind(kMarker), std::string::npos);
    std::memset(shipped.data() + blockAt + kBlockOffsetField, 0, 4);
    spit(root / "a" / "ZARN.EXE", shipped);
  }
  void TearDown() override {
    install.reset();
    std::error_code ignored;
    fs::permissions(root / "c" / "zarn" / "ZARN.EXE", fs::perms::owner_write, fs::perm_options::add,
                    ignored);
    fs::remove_all(root, ignored);
  }

  // Starts INSTALL in C:\, or COMMAND.COM running B:\GO.BAT, which sets the
  // DOS PATH to searchPath, runs the batch line `setUp` and then A:\INSTALL.
  // Without mapA, A: is left for INSTALL to map to the distribution folder.
  void start(const char* searchPath = nullptr, bool mapA = true, std::string_view setUp = "REM") {
    PtyOptions options;
    if (searchPath == nullptr) {
      options.argv = {(root / "a" / "INSTALL.EXE").string()};
    } else {
      spit(root / "b" / "GO.BAT", "@ECHO OFF\r\nPATH " + std::string(searchPath) + "\r\n" +
                                      std::string(setUp) + "\r\nA:\\INSTALL\r\n");
      options.argv = {std::string(std::getenv("ZARN_DIST")) + "/COMMAND.COM", "/C", "B:\\GO.BAT"};
    }
    options.setEnv = {
        {"ZARN_DRIVES", (mapA ? "A=" + (root / "a").string() + ";" : std::string()) +
                            "B=" + (root / "b").string() + ";C=" + (root / "c").string()},
        {"ZARN_VIDEO", "colour"},
        // No host directory to search: REBOOT must be ours, found on A: or beside INSTALL.
        {"PATH", (root / "no-host-programs").string()}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = (root / "c").string();
    install = std::make_unique<PtyProgram>(options);
    ASSERT_TRUE(install->started()) << install->error();
  }

  // Empties C: for the next case of a table.
  void freshHardDisk() {
    install.reset();
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
  }

  // The chooser is complete once its frame is closed at the bottom row and
  // the bar stands on the first entry.
  bool waitForChooser(int bottomRow) {
    return install->waitFor([bottomRow](const PtyProgram& p) {
      return static_cast<uint8_t>(p.rowText(bottomRow)[0]) == 0xC0 && p.cell(2, 2).bg == 7;
    });
  }

  bool rowIs(int row, std::string_view text) const {
    return install->rowText(row).substr(0, text.size()) == text;
  }

  // One key at the removal prompt ejects the diskette, then REBOOT runs and
  // is left.
  void finishAfterTheCopy() {
    ASSERT_TRUE(install->waitFor([](const PtyProgram& p) {
      return p.rowText(1).starts_with(kRemovePrompt) &&
             p.rowText(3).starts_with("Press any key to continue.");
    })) << install->screenText();
    ASSERT_TRUE(install->type(" "));
    ASSERT_TRUE(install->waitForText("The installation is complete.")) << install->screenText();
    ASSERT_TRUE(install->type(" "));
  }

  // The block of the installed ZARN.EXE, checked to be the shipped one with
  // only its position and the installation directory filled in.
  void expectInstalledBlock(const fs::path& directory, const std::string& installDirectory) {
    std::string installed = FileText(dosFile(directory, "ZARN.EXE"));
    ASSERT_EQ(installed.size(), shipped.size());
    EXPECT_EQ(installed.rfind(kMarker) + kMarker.size(), blockAt);
    EXPECT_EQ(fieldAt(installed, blockAt + kBlockOffsetField), static_cast<int32_t>(blockAt));
    EXPECT_EQ(countedText(installed, blockAt + kInstallDirectoryField), installDirectory);
    std::string expected = shipped;
    std::memcpy(expected.data() + blockAt, installed.data() + blockAt, 4 + 4 + 66);
    EXPECT_TRUE(installed == expected) << "nothing else of ZARN.EXE changes";
  }

  fs::path root;
  std::string shipped;
  size_t blockAt = 0;
  std::unique_ptr<PtyProgram> install;
};

TEST_F(InstallerE2eTest, WithoutAutoexecInstallsIntoTheDefaultDirectory) {
  start();
  finishAfterTheCopy();
  EXPECT_EQ(install->waitExit(), 0);

  const fs::path c = root / "c";
  EXPECT_EQ(FileText(dosFile(c, "AUTOEXEC.BAT")), "PATH=C:\\ZARN;\r\n");
  EXPECT_FALSE(fs::exists(dosFile(c, "AUTOEXEC.BAK")));
  const fs::path zarn = dosFile(c, "ZARN");
  for (const char* name : {"INSTALL.EXE", "COMMAND.COM", "REBOOT.COM"})
    EXPECT_TRUE(fs::exists(dosFile(zarn, name))) << name;
  expectInstalledBlock(zarn, "C:\\ZARN\\");
}

TEST_F(InstallerE2eTest, UnmappedDriveAIsTheDistributionFolder) {
  start(nullptr, false);
  ASSERT_TRUE(install->waitForText("The installation is complete.")) << install->screenText();
  EXPECT_EQ(install->rowText(1).find("Remove diskette"), std::string::npos)
      << "a folder is never taken out of a drive";
  ASSERT_TRUE(install->type(" "));
  EXPECT_EQ(install->waitExit(), 0);
  const fs::path zarn = dosFile(root / "c", "ZARN");
  for (const char* name : {"INSTALL.EXE", "COMMAND.COM", "REBOOT.COM"})
    EXPECT_TRUE(fs::exists(dosFile(zarn, name))) << name;
  expectInstalledBlock(zarn, "C:\\ZARN\\");
}

TEST_F(InstallerE2eTest, ChooserOffersTheSearchPathAndTheDefault) {
  fs::create_directories(root / "c" / "DOS");
  fs::create_directories(root / "c" / "UTIL");
  spit(root / "c" / "AUTOEXEC.BAT", kOldAutoexec);
  start("C:\\DOS;C:\\UTIL");
  ASSERT_TRUE(install->waitFor([](const PtyProgram& p) {
    // Complete: the frame's last corner and the bar, which come last.
    return static_cast<uint8_t>(p.rowText(6)[69]) == 0xD9 && p.cell(2, 2).bg == 7;
  })) << install->screenText();
  EXPECT_EQ(install->rowText(1).substr(1, 68),
            "Choose a subdirectory for the installation, or press <Esc> to abort.");
  EXPECT_EQ(static_cast<uint8_t>(install->rowText(1)[69]), 0xBF) << "frame spans columns 1..70";
  EXPECT_EQ(install->rowText(5).substr(1, 8), "C:\\ZARN ");
  EXPECT_EQ(install->rowText(2).substr(1, 8), "C:\\DOS  ");
  EXPECT_EQ(install->rowText(3).substr(1, 8), "C:\\UTIL ");
  EXPECT_EQ(install->rowText(4).substr(1, 68), std::string(68, ' ')) << "blank separator row";
  EXPECT_NE(install->cell(2, 3).bg, 7) << "the bar starts on the first entry";

  ASSERT_TRUE(install->type(kDown));
  ASSERT_TRUE(install->waitFor([](const PtyProgram& p) { return p.cell(2, 3).bg == 7; }));
  ASSERT_TRUE(install->type("\r"));
  finishAfterTheCopy();
  EXPECT_EQ(install->waitExit(), 0);

  const fs::path c = root / "c";
  EXPECT_EQ(FileText(dosFile(c, "AUTOEXEC.BAT")),
            "PATH=C:\\DOS;C:\\UTIL;\r\n@echo off\r\nrem keep\r\nPATH C:\\SECOND\r\n");
  EXPECT_EQ(FileText(dosFile(c, "AUTOEXEC.BAK")), kOldAutoexec);
  EXPECT_FALSE(fs::exists(dosFile(c, "ZARN")));
  expectInstalledBlock(root / "c" / "UTIL", "C:\\UTIL\\");
}

// Which entry is chosen decides the PATH line, the directory the diskette
// goes to (made when missing) and the directory recorded in ZARN.EXE.
TEST_F(InstallerE2eTest, ChoiceDecidesThePathLineAndTheInstallationDirectory) {
  struct Case {
    const char* name;
    std::string searchPath;
    int chooserRows;  // rows of the drawn chooser, frame included; 0: none shown
    std::string keys;
    std::string pathLine;
    const char* hostDirectory;  // below C:'s root, in DOS letters; "" the root
    const char* installDirectory;
    const char* setUp = "REM";  // PATH upper-cases, SET keeps the case
  };
  constexpr const char* kEnd = "\x1b[F";
  std::string many, firstTwentyThree;
  for (int i = 1; i <= 24; ++i) {
    std::string entry = "C:\\P" + std::to_string(100 + i);
    many += entry + ";";
    if (i <= 23)
      firstTwentyThree += entry + ";";
  }
  const Case cases[] = {
      {"the default behind the search path", "C:\\DOS;C:\\UTIL", 6, std::string(kEnd) + "\r",
       "PATH=C:\\DOS;C:\\UTIL;C:\\ZARN;", "ZARN", "C:\\ZARN\\"},
      {"empty search path: the blank row is the root", ";", 4, "\r", "PATH=", "", "C:\\"},
      {"default already on the path: no blank row, no extra entry", "C:\\DOS;C:\\ZARN", 4, "\r",
       "PATH=C:\\DOS;C:\\ZARN;", "DOS", "C:\\DOS\\"},
      {"the default written otherwise is offered again", ";", 6, std::string(kEnd) + "\r",
       "PATH=c:\\zarn;C:\\ZARN\\;C:\\ZARN;", "ZARN", "C:\\ZARN\\", "SET PATH=c:\\zarn;C:\\ZARN\\"},
      {"the default alone: no chooser", "C:\\ZARN", 0, "", "PATH=C:\\ZARN;", "ZARN", "C:\\ZARN\\"},
      {"an entry without a drive gets the current one", "\\BIN;C:\\DOS", 6, "\r",
       "PATH=\\BIN;C:\\DOS;", "BIN", "C:\\BIN\\"},
      {"an entry ending in a backslash names the directory it ends", "C:\\UTIL\\;C:\\DOS", 6, "\r",
       "PATH=C:\\UTIL\\;C:\\DOS;", "UTIL", "C:\\UTIL\\"},
      {"only 23 search-path entries count", many, 25, std::string(kEnd) + "\r",
       "PATH=" + firstTwentyThree + "C:\\ZARN;", "ZARN", "C:\\ZARN\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHardDisk();
    for (const char* d : {"DOS", "UTIL"})
      fs::create_directories(root / "c" / d);
    spit(root / "c" / "AUTOEXEC.BAT", kOldAutoexec);
    start(c.searchPath.c_str(), true, c.setUp);
    if (c.chooserRows > 0) {
      ASSERT_TRUE(waitForChooser(c.chooserRows)) << install->screenText();
      ASSERT_TRUE(install->type(c.keys));
    }
    finishAfterTheCopy();
    EXPECT_EQ(install->waitExit(), 0);

    const fs::path disk = root / "c";
    EXPECT_EQ(FileText(dosFile(disk, "AUTOEXEC.BAT")),
              c.pathLine + "\r\n@echo off\r\nrem keep\r\nPATH C:\\SECOND\r\n");
    EXPECT_EQ(FileText(dosFile(disk, "AUTOEXEC.BAK")), kOldAutoexec);
    fs::path directory = *c.hostDirectory ? dosFile(disk, c.hostDirectory) : disk;
    expectInstalledBlock(directory, c.installDirectory);
  }
}

TEST_F(InstallerE2eTest, EscInTheChooserChangesNothing) {
  spit(root / "c" / "AUTOEXEC.BAT", kOldAutoexec);
  start("C:\\DOS;C:\\UTIL");
  ASSERT_TRUE(install->waitFor([](const PtyProgram& p) {
    return static_cast<uint8_t>(p.rowText(1)[0]) == 0xDA;
  })) << install->screenText();
  ASSERT_TRUE(install->type(kEsc));
  ASSERT_TRUE(install->waitFor([&](const PtyProgram&) {
    return rowIs(1, "INSTALL aborted at your request.") && rowIs(2, "  ") &&
           rowIs(3, "Press any key to exit.");
  })) << install->screenText();
  ASSERT_TRUE(install->type(" "));
  EXPECT_EQ(install->waitExit(), 0);

  EXPECT_EQ(FileText(dosFile(root / "c", "AUTOEXEC.BAT")), kOldAutoexec);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "c"), fs::directory_iterator()), 1)
      << "no backup, no directory";
}

// AUTOEXEC.BAT goes only once AUTOEXEC.BAK holds the same bytes.
TEST_F(InstallerE2eTest, AutoexecStaysWhenTheBackupCannotBeMade) {
  struct Case {
    const char* name;
    bool staleReadOnlyBackup;
    const char* searchPath;  // null: INSTALL started directly
    const char* setUp;
  };
  const Case cases[] = {
      {"a stale read-only backup that COPY cannot replace", true, nullptr, "REM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHardDisk();
    spit(root / "c" / "AUTOEXEC.BAT", kOldAutoexec);
    if (c.staleReadOnlyBackup) {
      spit(root / "c" / "AUTOEXEC.BAK", "stale backup\r\n");
      fs::permissions(root / "c" / "AUTOEXEC.BAK", fs::perms::owner_write,
                      fs::perm_options::remove);
    }
    start(c.searchPath, true, c.setUp);
    ASSERT_TRUE(install->waitFor([](const PtyProgram& p) {
      return static_cast<uint8_t>(p.rowText(1)[0]) == 0xDA;
    })) << install->screenText();
    // End: the default, C:\ZARN (the first entry is the folder of the build's
    // programs, which the diskette is not to be copied into).
    ASSERT_TRUE(install->type("\x1b[F\r"));
    ASSERT_TRUE(install->waitForText(
        "Fatal error 29: AUTOEXEC.BAK could not be made, AUTOEXEC.BAT is unchanged."))
        << install->screenText();
    ASSERT_TRUE(install->type(" "));
    EXPECT_EQ(install->waitExit(), 29);
    EXPECT_EQ(FileText(dosFile(root / "c", "AUTOEXEC.BAT")), kOldAutoexec);
  }
}

// A file that is not the navigator's, or holds its block cut short, is
// reported and never written: writing without a block found would
// overwrite the start of the program.
TEST_F(InstallerE2eTest, ZarnExeWithoutAWholeBlockStaysAsItCame) {
  struct Case {
    const char* name;
    std::string program;
    const char* report;
    int exitCode;
  };
  const Case cases[] = {
      {"no configuration block", "MZ" + std::string(5000, 'x'),
       "Fatal error 11: ZARN.EXE holds no configuration block.", 11},
      {"block cut short", std::string(300, 'x') + kMarker + std::string(100, 'y'),
       "Fatal error 30: read fault.", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHardDisk();
    spit(root / "a" / "ZARN.EXE", c.program);
    start();
    ASSERT_TRUE(install->waitForText(c.report)) << install->screenText();
    ASSERT_TRUE(install->type(" "));
    EXPECT_EQ(install->waitExit(), c.exitCode);
    EXPECT_TRUE(FileText(dosFile(dosFile(root / "c", "ZARN"), "ZARN.EXE")) == c.program);
  }
}

TEST_F(InstallerE2eTest, ReadOnlyZarnExeStopsWithItsDosError) {
  fs::create_directories(root / "c" / "zarn");
  spit(root / "c" / "zarn" / "ZARN.EXE", shipped);
  fs::permissions(root / "c" / "zarn" / "ZARN.EXE", fs::perms::owner_write,
                  fs::perm_options::remove);
  start();
  ASSERT_TRUE(install->waitForText("Fatal error 5: access denied.")) << install->screenText();
  ASSERT_TRUE(install->waitForText("Press any key to exit."));
  ASSERT_TRUE(install->type(" "));
  EXPECT_EQ(install->waitExit(), 5);
  EXPECT_TRUE(FileText(root / "c" / "zarn" / "ZARN.EXE") == shipped);
}

}  // namespace
