// Load and execute with inherited streams (no terminal): the probe child
// reports what it was handed in PROBE.OUT.
#include "platform/dos/exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// One run of the probe, parsed from PROBE.OUT. The probe writes "(none)" for an unset variable, so
// an empty tail or session means that the variable was empty or that no report was found.
struct Report {
  std::string tail;
  std::vector<std::string> args;
  std::string cwd;
  std::string session;
  std::string fds;
};

// All tests share one session, drive map and scratch directory, so each must leave the current
// directory at T:\WORK and its memory blocks freed for the next.
class ExecTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = MakeScratchDirectory("exec_test");
    fs::create_directory(root / "work");
    std::string drives = std::string("C=") + EXEC_PROBE_DIRECTORY + ";T=" + root.string();
    setenv("ZARN_DRIVES", drives.c_str(), 1);
    unsetenv("ZARN_SESSION_FD");
    DosSessionStart({});
    // Drives count from A as 0, so 19 is T. Success here is the drive count, 26, not kDosOk.
    ASSERT_EQ(DosSelectDrive(19), 26);
    ASSERT_EQ(DosGetCurrentDrive(), 19);
    ASSERT_EQ(DosChangeDirectory("\\WORK"), kDosOk);
  }
  static void TearDownTestSuite() {
    DosSessionShutdown();
    fs::remove_all(root);
  }
  // A report left behind would pass for the next test's, and would break the check that a refused
  // load writes none. Removing a file that does not exist is no error.
  void TearDown() override { fs::remove(root / "work" / "PROBE.OUT"); }

  // Splits each line at its first '=', so values may hold more of them: "tail=a=b" gives "a=b".
  // Repeated "arg" lines collect in order. A missing file gives an empty Report.
  static Report Read() {
    Report report;
    std::ifstream in(root / "work" / "PROBE.OUT");
    std::string line;
    while (std::getline(in, line)) {
      size_t equals = line.find('=');
      std::string key = line.substr(0, equals);
      std::string value = line.substr(equals + 1);
      if (key == "tail")
        report.tail = value;
      if (key == "arg")
        report.args.push_back(value);
      if (key == "cwd")
        report.cwd = value;
      if (key == "session")
        report.session = value;
      if (key == "fds")
        report.fds = value;
    }
    return report;
  }

  // A request for 0xFFFF paragraphs is expected to fail, and the failure reports the largest free
  // block, so nothing is taken by asking.
  static uint16_t Largest() {
    uint16_t segment = 0;
    uint16_t largest = 0;
    EXPECT_NE(DosAllocateMemory(0xFFFF, &segment, &largest), kDosOk);
    return largest;
  }

  static inline fs::path root;
};

TEST_F(ExecTest, OurProgramGetsTailWordsDirectoryAndOnlyTheSessionDescriptor) {
  // A descriptor opened without close-on-exec must still not reach the child.
  int stray = open("/dev/null", O_RDONLY);
  // Below 3 it would stand in for a standard stream, which the child is meant to have.
  ASSERT_GE(stray, 3);
  ASSERT_EQ(DosExec("C:\\PROBE.EXE", "7  two   words"), kDosOk);
  close(stray);
  EXPECT_EQ(DosChildReturnCode(), 7);
  Report report = Read();
  EXPECT_EQ(report.tail, "7  two   words");
  EXPECT_EQ(report.args, (std::vector<std::string>{"7", "two", "words"}));
  // getcwd reports a path with links resolved, so the expected one is made canonical too.
  EXPECT_EQ(fs::path(report.cwd), fs::canonical(root / "work"));
  ASSERT_NE(report.session, "(none)");
  EXPECT_EQ(report.fds, "0 1 2 " + report.session);
}

// A current directory removed from outside: the child runs where the
// session now stands, its nearest parent still there, never in another.
TEST_F(ExecTest, AChildRunsInTheCurrentDirectoryEvenWhenItWasRemoved) {
  fs::create_directories(root / "work" / "gone" / "deeper");
  ASSERT_EQ(DosChangeDirectory("GONE\\DEEPER"), kDosOk);
  fs::remove_all(root / "work" / "gone");
  ASSERT_EQ(DosExec("C:\\PROBE.EXE", "0"), kDosOk);
  EXPECT_EQ(fs::path(Read().cwd), fs::canonical(root / "work"));
  std::string current;
  ASSERT_EQ(DosGetCurrentDirectory(0, &current), kDosOk);
  EXPECT_EQ(current, "WORK");
}

TEST_F(ExecTest, TailIsCutAtCarriageReturnAndTo126Characters) {
  ASSERT_EQ(DosExec("c:\\probe.exe", "0 a\rignored"), kDosOk);
  EXPECT_EQ(Read().tail, "0 a");
  // 202 characters in all, so the cut keeps "0 " and 124 of the x's.
  std::string longTail = "0 " + std::string(200, 'x');
  ASSERT_EQ(DosExec("C:\\PROBE.EXE", longTail), kDosOk);
  EXPECT_EQ(Read().tail, longTail.substr(0, 126));
}

TEST_F(ExecTest, HostProgramGetsNeitherTailVariableNorSession) {
  // The link leads to the same probe binary, so any difference in the report comes from how it was
  // launched.
  fs::create_symlink(fs::path(EXEC_PROBE_DIRECTORY) / "PROBE.EXE", root / "hostprog");
  ASSERT_EQ(DosExec("T:\\HOSTPROG", "5 x"), kDosOk);
  fs::remove(root / "hostprog");
  EXPECT_EQ(DosChildReturnCode(), 5);
  Report report = Read();
  EXPECT_EQ(report.tail, "(none)");
  EXPECT_EQ(report.session, "(none)");
  EXPECT_EQ(report.fds, "0 1 2");
  EXPECT_EQ(report.args, (std::vector<std::string>{"5", "x"}));
}

TEST_F(ExecTest, HostProgramByArgumentVectorGetsEachWordUnchanged) {
  std::string probe = std::string(EXEC_PROBE_DIRECTORY) + "/PROBE.EXE";
  // A shell would split or expand these words, drop the empty one and run the touch, which would
  // leave the file "pwned" in the working directory.
  const std::vector<std::string> words = {"6", "a  b", "x;touch pwned", "*", ""};
  std::vector<std::string> argv = words;
  argv.insert(argv.begin(), probe);
  ASSERT_EQ(DosExecHost(probe, argv), kDosOk);
  EXPECT_EQ(DosChildReturnCode(), 6);
  Report report = Read();
  EXPECT_EQ(report.args, words);
  EXPECT_EQ(report.tail, "(none)");
  EXPECT_EQ(report.session, "(none)");
  EXPECT_EQ(report.fds, "0 1 2");
  EXPECT_EQ(fs::path(report.cwd), fs::canonical(root / "work"));
  EXPECT_FALSE(fs::exists(root / "work" / "pwned"));
  EXPECT_EQ(DosExecHost((root / "missing").string(), {}), kDosFileNotFound);
}

TEST_F(ExecTest, ProgramsThatCannotLoadGiveDosErrors) {
  std::ofstream(root / "plain.txt") << "not a program";
  struct Case {
    const char* program;
    DosError error;
  };
  const Case cases[] = {
      {"", kDosFileNotFound},
      {"C:\\MISSING.EXE", kDosFileNotFound},
      {"T:\\NODIR\\X.EXE", kDosFileNotFound},
      {"B:\\X.EXE", kDosFileNotFound},  // unmapped drive
      {"T:\\WORK", kDosAccessDenied},   // a directory
      {"T:\\PLAIN.TXT", kDosAccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosExec(c.program, ""), c.error) << c.program;
  }
  fs::remove(root / "plain.txt");
}

TEST_F(ExecTest, FullArenaRefusesTheLoad) {
  uint16_t segment = 0;
  uint16_t largest = Largest();
  // Leaves no more than 200 paragraphs (3200 bytes) of the largest block, too little for the load.
  ASSERT_EQ(DosAllocateMemory(largest - 200, &segment, nullptr), kDosOk);
  EXPECT_EQ(DosExec("C:\\PROBE.EXE", "0"), kDosNotEnoughMemory);
  EXPECT_FALSE(fs::exists(root / "work" / "PROBE.OUT"));
  DosFreeMemory(segment);
  // The same load succeeds once the block is back, so the refusal came from memory alone.
  EXPECT_EQ(DosExec("C:\\PROBE.EXE", "0"), kDosOk);
}

TEST_F(ExecTest, BlocksTheChildKeptAreFreedWhenItEnds) {
  uint16_t before = Largest();
  ASSERT_EQ(DosExec("C:\\PROBE.EXE", "alloc"), kDosOk);
  // The probe exits with 98 if its allocation of 1000 paragraphs fails, so 0 shows there was a
  // block to free.
  EXPECT_EQ(DosChildReturnCode(), 0);
  EXPECT_EQ(Largest(), before);
}

TEST_F(ExecTest, ChildEndedBySignalReportsIt) {
  ASSERT_EQ(DosExec("C:\\PROBE.EXE", "signal"), kDosOk);
  // SIGTERM is 15, giving 143. Had the probe outlived the signal, it would have returned
  // atoi("signal"), which is 0.
  EXPECT_EQ(DosChildReturnCode(), 128 + 15);
}

}  // namespace
