// runThroughCommandProcessor with a probe as the command processor: the probe
// writes the tail it was handed to PROBE.OUT in the current directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/dos/dos_services.h"
#include "platform/dos/drives.h"
#include "platform/dos/session.h"

namespace fs = std::filesystem;

namespace {

class RunCommandProcessorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "run_command_processor_XXXXXX").string();
    root = mkdtemp(pattern.data());
    const char* dist = std::getenv("ZARN_DIST");
    std::string drives = std::string("C=") + EXEC_PROBE_DIRECTORY + ";T=" + root.string() +
                         (dist != nullptr ? std::string(";D=") + dist : "");
    setenv("ZARN_DRIVES", drives.c_str(), 1);
    unsetenv("ZARN_SESSION_FD");
    DosSessionStart({});
    DosSelectDrive(19);
  }
  static void TearDownTestSuite() {
    DosSessionShutdown();
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove(root / "PROBE.OUT"); }

  // The tail the probe received, or "(not run)".
  static std::string ReceivedTail() {
    std::ifstream in(root / "PROBE.OUT");
    std::string line;
    std::getline(in, line);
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
  const Case cases[] = {
      {"dir  *.*", "/C dir  *.*"},
      {"", "/C "},
      {line130, "/C " + line130.substr(0, 123)},
  };
  commandProcessorPath = "C:\\PROBE.EXE";
  for (const Case& c : cases) {
    lastDosError = 99;
    runThroughCommandProcessor(c.line);
    EXPECT_EQ(lastDosError, 0);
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
  commandProcessorPath = "D:\\COMMAND.COM";
  const std::string redirected = ">T:\\ECHO.OUT echo ";
  std::string line = redirected + std::string(130 - redirected.size(), 'x');
  runThroughCommandProcessor(line);
  EXPECT_EQ(lastDosError, 0);
  std::ifstream in(root / "echo.out");
  std::string echoed;
  std::getline(in, echoed);
  if (!echoed.empty() && echoed.back() == '\r') {
    echoed.pop_back();
  }
  EXPECT_EQ(echoed, std::string(123 - redirected.size(), 'x'));
}

TEST_F(RunCommandProcessorTest, TheResultSaysWhetherTheLastCommandSucceeded) {
  const char* dist = std::getenv("ZARN_DIST");
  if (dist == nullptr || !fs::exists(fs::path(dist) / "COMMAND.COM")) {
    GTEST_SKIP() << "COMMAND.COM has not been built";
  }
  commandProcessorPath = "D:\\COMMAND.COM";
  EXPECT_TRUE(runThroughCommandProcessor("cd T:\\"));
  EXPECT_FALSE(runThroughCommandProcessor("cd T:\\NOSUCH"));
  EXPECT_FALSE(runThroughCommandProcessor("T:\\NOSUCH.EXE"));
  commandProcessorPath = "C:\\MISSING.COM";
  EXPECT_FALSE(runThroughCommandProcessor("ver"));
}

TEST_F(RunCommandProcessorTest, ProgramPathIsCutTo63Characters) {
  std::string path = "C:";
  for (int i = 0; i < 26; ++i) {
    path += ".\\";
  }
  path += "PROBE.EXE";  // 63 characters
  ASSERT_EQ(path.size(), 63u);
  commandProcessorPath = path + "JUNK";
  runThroughCommandProcessor("ver");
  EXPECT_EQ(lastDosError, 0);
  EXPECT_EQ(ReceivedTail(), "/C ver");
}

TEST_F(RunCommandProcessorTest, LoadFailureIsRecordedSilently) {
  for (const char* path : {"", "C:\\MISSING.COM"}) {
    commandProcessorPath = path;
    runThroughCommandProcessor("ver");
    EXPECT_EQ(lastDosError, 2) << path;
    EXPECT_EQ(ReceivedTail(), "(not run)");
  }
}

}  // namespace
