// RunThroughCommandProcessor with a probe as the command processor: the probe
// writes the tail it was handed to PROBE.OUT in the current directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/dos/dos_services.h"
#include "platform/dos/drives.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Maps C: to the directory of the probe, T: to a scratch directory and, when ZARN_DIST is set, D:
// to the built programs. T: is made current because the probe writes its output to the current
// directory, where ReceivedTail looks for it.
class RunCommandProcessorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = MakeScratchDirectory("run_command_processor");
    const char* dist = std::getenv("ZARN_DIST");
    std::string drives = std::string("C=") + EXEC_PROBE_DIRECTORY + ";T=" + root.string() +
                         (dist != nullptr ? std::string(";D=") + dist : "");
    setenv("ZARN_DRIVES", drives.c_str(), 1);
    unsetenv("ZARN_SESSION_FD");
    DosSessionStart({});
    // Drives count from A = 0, so 19 is T.
    DosSelectDrive(19);
  }
  static void TearDownTestSuite() {
    DosSessionShutdown();
    fs::remove_all(root);
  }
  // An output file left by one test would make the next one believe that its probe had run.
  void TearDown() override { fs::remove(root / "PROBE.OUT"); }

  // The tail the probe received, or "(not run)".
  static std::string ReceivedTail() {
    std::ifstream in(root / "PROBE.OUT");
    std::string line;
    std::getline(in, line);
    // A missing file leaves the line empty, which reads as "(not run)"; an empty tail would still
    // show its "tail=" prefix.
    return line.starts_with("tail=") ? line.substr(5) : "(not run)";
  }

  static inline fs::path root;
};

TEST_F(RunCommandProcessorTest, LineReachesTheProcessorAfterSlashCCutTo126) {
  std::string line130;
  for (int i = 0; i < 130; ++i) {
    line130.push_back(static_cast<char>('a' + i % 26));
  }
  struct Case {
    std::string line;
    std::string tail;
  };
  // The tail holds 126 characters and "/C " takes 3 of them, so 123 of the 130 are left. The
  // double space in the first case shows that the line is passed on unchanged.
  const Case cases[] = {
      {"dir  *.*", "/C dir  *.*"},
      {"", "/C "},
      {line130, "/C " + line130.substr(0, 123)},
  };
  CommandProcessorPath = "C:\\PROBE.EXE";
  for (const Case& c : cases) {
    // A value the call must overwrite, so the 0 checked below comes from this run.
    LastDosError = 99;
    RunThroughCommandProcessor(c.line);
    EXPECT_EQ(LastDosError, 0);
    EXPECT_EQ(ReceivedTail(), c.tail);
    fs::remove(root / "PROBE.OUT");
  }
}

// The same line through our own command processor, which sends what ECHO
// shows to a file: the echoed text is what is left of the line after the cut.
TEST_F(RunCommandProcessorTest, CommandProcessorEchoesTheCutLine) {
  const char* dist = std::getenv("ZARN_DIST");
  if (dist == nullptr || !fs::exists(fs::path(dist) / "COMMAND.COM")) {
    GTEST_SKIP() << "COMMAND.COM has not been built";
  }
  CommandProcessorPath = "D:\\COMMAND.COM";
  // The redirection and "echo " take 18 characters, so 112 x follow. The cut at 123 leaves 105 of
  // them to be echoed.
  const std::string redirected = ">T:\\ECHO.OUT echo ";
  std::string line = redirected + std::string(130 - redirected.size(), 'x');
  RunThroughCommandProcessor(line);
  EXPECT_EQ(LastDosError, 0);
  std::ifstream in(root / "echo.out");
  std::string echoed;
  std::getline(in, echoed);
  // getline removes the LF and leaves the CR of the DOS line end.
  if (!echoed.empty() && echoed.back() == '\r') {
    echoed.pop_back();
  }
  EXPECT_EQ(echoed, std::string(123 - redirected.size(), 'x'));
}

// A processor that loads still gives false when its last command fails, through its exit code; a
// processor that cannot be loaded gives false through LastDosError.
TEST_F(RunCommandProcessorTest, TheResultSaysWhetherTheLastCommandSucceeded) {
  const char* dist = std::getenv("ZARN_DIST");
  if (dist == nullptr || !fs::exists(fs::path(dist) / "COMMAND.COM")) {
    GTEST_SKIP() << "COMMAND.COM has not been built";
  }
  CommandProcessorPath = "D:\\COMMAND.COM";
  EXPECT_TRUE(RunThroughCommandProcessor("cd T:\\"));
  EXPECT_FALSE(RunThroughCommandProcessor("cd T:\\NOSUCH"));
  EXPECT_FALSE(RunThroughCommandProcessor("T:\\NOSUCH.EXE"));
  CommandProcessorPath = "C:\\MISSING.COM";
  EXPECT_FALSE(RunThroughCommandProcessor("ver"));
}

TEST_F(RunCommandProcessorTest, ProgramPathIsCutTo63Characters) {
  std::string path = "C:";
  // Each ".\" stays in the same directory and only adds length: 2 + 26 * 2 + 9 = 63. The probe
  // runs only if JUNK, from character 64 on, is cut off.
  for (int i = 0; i < 26; ++i) {
    path += ".\\";
  }
  path += "PROBE.EXE";  // 63 characters
  ASSERT_EQ(path.size(), 63u);
  CommandProcessorPath = path + "JUNK";
  RunThroughCommandProcessor("ver");
  EXPECT_EQ(LastDosError, 0);
  EXPECT_EQ(ReceivedTail(), "/C ver");
}

TEST_F(RunCommandProcessorTest, LoadFailureIsRecordedSilently) {
  // An empty path is handed to load and execute like any other and fails with the same code 2,
  // file not found.
  for (const char* path : {"", "C:\\MISSING.COM"}) {
    CommandProcessorPath = path;
    RunThroughCommandProcessor("ver");
    EXPECT_EQ(LastDosError, 2) << path;
    EXPECT_EQ(ReceivedTail(), "(not run)");
  }
}

}  // namespace
