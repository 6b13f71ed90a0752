/*
 * Writes real files in a scratch directory, made anew for each test and removed after it, and
 * checks both the returned code and what is left on disk.
 */
#include "platform/dos/host_file.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class HostFileTest : public ::testing::Test {
 protected:
  void SetUp() override { root = MakeScratchDirectory("zarn-hostfile"); }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(HostFileTest, TheTextIsTheWholeFileNewOrOld) {
  fs::path file = root / "cd";
  ASSERT_EQ(DosWriteHostFile(file.string(), "/home/me/a long name"), kDosOk);
  EXPECT_EQ(FileText(file), "/home/me/a long name");
  // A shorter text leaves nothing of the longer one behind.
  ASSERT_EQ(DosWriteHostFile(file.string(), "/tmp"), kDosOk);
  EXPECT_EQ(FileText(file), "/tmp");
}

TEST_F(HostFileTest, FailuresAreReportedAndLeaveNoFile) {
  fs::create_directory(root / "dir");
  struct Case {
    std::string path;
    DosError error;
  } cases[] = {
      {"relative/cd", kDosPathNotFound},
      {"", kDosPathNotFound},
      {(root / "missing" / "cd").string(), kDosPathNotFound},
      {(root / "dir").string(), kDosAccessDenied},
  };
  // Opening the directory for writing fails with EISDIR, which maps to kDosAccessDenied; the
  // relative and empty paths are refused before any open.
  for (const Case& c : cases) {
    EXPECT_EQ(DosWriteHostFile(c.path, "/x"), c.error) << c.path;
  }
  // A relative path would be made under the working directory, not under root.
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_FALSE(fs::exists(root / "missing"));
}

}  // namespace
