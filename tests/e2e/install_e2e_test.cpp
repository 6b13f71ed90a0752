// `make install DESTDIR=scratch` and `make uninstall DESTDIR=scratch`: the
// installed commands start the installed programs, which find one another
// there (zarn with its --cd-file; Shift-Tab, H and ^P reach the installed
// folder), and the uninstall leaves no file of the project behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs a make target of the source tree on this build tree; its output goes
// into `log`. The exit status of the shell.
int runMake(const std::string& target, const fs::path& destdir, const fs::path& log) {
  std::string command = std::string("make -s -C '") + ZARN_SOURCE_DIR + "' BUILD='" +
                        ZARN_BUILD_DIR + "' DESTDIR='" + destdir.string() + "' " + target + " >'" +
                        log.string() + "' 2>&1";
  return std::system(command.c_str());
}

// Output of a command, standard error included.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool showsNavigation(const PtyProgram& p) {
  return p.rowText(24).find("<R>emember dir") != std::string::npos;
}

std::vector<std::string> filesBelow(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory())
      files.push_back(entry.path().string());
  return files;
}

class InstallE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = MakeScratchDirectory("zarn-install");
    destdir = scratch / "root";
    fs::create_directories(destdir);
    fs::create_directories(scratch / "home" / "work" / "alpha");
    std::ofstream(scratch / "home" / "work" / "notes.txt") << "x";
  }
  void TearDown() override { fs::remove_all(scratch); }

  fs::path scratch;
  fs::path destdir;
};

TEST_F(InstallE2eTest, InstalledZarnRunsFromTheScratchRootAndUninstallTakesItAway) {
  fs::path log = scratch / "make.log";
  ASSERT_EQ(runMake("install", destdir, log), 0) << FileText(log);
  fs::path bin = destdir / "usr/local/bin";
  fs::path lib = destdir / "usr/local/lib/zarn";
  for (const fs::path& program : {bin / "zarn", bin / "zarn-dos", bin / "zarn-keys",
                                  lib / "ZARN.EXE", lib / "ZARNINIT.EXE", lib / "COMMAND.COM"}) {
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
  }
  EXPECT_TRUE(fs::exists(lib / "ZARN.DOC"));
  EXPECT_TRUE(fs::exists(destdir / "usr/local/share/man/man1/zarn.1"));
  EXPECT_TRUE(fs::exists(destdir / "usr/local/share/man/man1/zarn-dos.1"));

  {
    PtyOptions options;
    // A relative cd file is taken from the directory zarn starts in.
    options.argv = {(bin / "zarn").string(), "--cd-file", "../cd"};
    options.setEnv = {{"ZARN_DRIVES", "C=" + (scratch / "home").string()},
                      {"ZARN_VIDEO", "colour"}};
    // Nothing may point the installed programs back into the build tree.
    options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_DIST"};
    options.workingDirectory = (scratch / "home" / "work").string();
    PtyProgram zarn(options);
    ASSERT_TRUE(zarn.started()) << zarn.error();
    ASSERT_TRUE(dismissTitle(zarn)) << zarn.screenText();
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
      return p.rowText(1).rfind("C:\\WORK\\ ", 0) == 0 &&
             p.rowText(24).find("<R>emember dir") != std::string::npos;
    })) << zarn.screenText();
    // Shift-Tab finds the customizer in the installed folder, which is the
    // install directory of a copy that INSTALL did not install.
    ASSERT_TRUE(zarn.type("\x1b[Z"));
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
      return p.rowText(1).rfind("ZARNCUST: ", 0) == 0;
    })) << zarn.screenText();
    ASSERT_TRUE(zarn.type("\x1b"));
    ASSERT_TRUE(zarn.waitFor(showsNavigation)) << zarn.screenText();
    // H shows the installed folder's documents with the installed OGLE.
    ASSERT_TRUE(zarn.type("h"));
    ASSERT_TRUE(zarn.waitForText("read me first")) << zarn.screenText();
    ASSERT_TRUE(zarn.type("\x1b"));
    ASSERT_TRUE(zarn.waitForText("user's guide")) << zarn.screenText();
    ASSERT_TRUE(zarn.type("\x1b"));
    ASSERT_TRUE(zarn.waitFor(showsNavigation)) << zarn.screenText();
    ASSERT_TRUE(zarn.type("\x1b[B"));
    zarn.pause(std::chrono::milliseconds(100));
    ASSERT_TRUE(zarn.type("\r"));
    ASSERT_TRUE(zarn.waitForText("C:\\WORK\\ALPHA\\")) << zarn.screenText();
    // A command line goes through the COMMAND.COM installed beside ZARN.EXE.
    ASSERT_TRUE(zarn.type("\t"));
    zarn.pause(std::chrono::milliseconds(200));
    ASSERT_TRUE(zarn.type("ver\r"));
    EXPECT_TRUE(zarn.waitForText("ZARN DOS command processor")) << zarn.screenText();
    // Keys typed while a command runs are the command's: wait for the line.
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
      return p.cursor().second == 2 && p.cell(2, 2).bg == 7;
    })) << zarn.screenText();
    // ^P names the installed folder, so H's documents are found there.
    ASSERT_TRUE(zarn.type("if exist ^P\\zarn.doc echo H-FINDS-ITS-DOCUMENTS\r"));
    EXPECT_TRUE(zarn.waitFor([](const PtyProgram& p) {
      for (int row = 4; row <= 25; ++row)
        if (p.rowText(row).rfind("H-FINDS-ITS-DOCUMENTS", 0) == 0)
          return true;
      return false;
    })) << zarn.screenText();
    ASSERT_TRUE(zarn.type("exit\r"));
    EXPECT_EQ(zarn.waitExit(), 0);
  }
  EXPECT_EQ(FileText(scratch / "home" / "cd"), (scratch / "home" / "work" / "alpha").string());
  EXPECT_NE(
      outputOf("env -u ZARN_DIST -u ZARN_SESSION_FD '" + (bin / "zarn-dos").string() + "' /C ver")
          .find("ZARN DOS command processor"),
      std::string::npos);

  ASSERT_EQ(runMake("uninstall", destdir, log), 0) << FileText(log);
  EXPECT_EQ(filesBelow(destdir), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(lib));
  // A second uninstall finds nothing to remove and says so.
  EXPECT_NE(runMake("uninstall", destdir, log), 0);
  EXPECT_NE(FileText(log).find("Nothing of the last make install"), std::string::npos)
      << FileText(log);
}

}  // namespace
