/*
 * Drives the session's drive and directory services against real host directories and compares the
 * DOS answers with what happened on the host. A test lays out its host tree, boots a session with
 * a drive map and a host start directory, then calls services whose results build on the state
 * left by the calls before them. Two countings meet here: DosSelectDrive and DosGetCurrentDrive
 * take 0 as A:, while DosGetCurrentDirectory takes 0 as the current drive and 1 as A:, so C: is 2
 * in one and 3 in the other.
 */
#include "platform/dos/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_test_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

using DrivesTest = DosSessionTest;

// An error is reported without ending the test, and the empty string then returned looks the same
// as a drive's root.
std::string CurrentDirectory(uint8_t drive = 0) {
  std::string path;
  EXPECT_EQ(DosGetCurrentDirectory(drive, &path), kDosOk);
  return path;
}

TEST_F(DrivesTest, BootTakesTheDriveAndDirectoryFromTheHostWorkingDirectory) {
  MakeDir("c/Long Directory Name/sub");
  Boot(("A=" + Host("a") + ";C=" + Host("c")).c_str(), Host("c/Long Directory Name/sub"));
  EXPECT_EQ(DosGetCurrentDrive(), 2);
  EXPECT_EQ(CurrentDirectory(), "LONG_D~1\\SUB");
  EXPECT_TRUE(DosDriveMapped('a'));
  EXPECT_FALSE(DosDriveMapped('Z')) << "ZARN_DRIVES replaces the default map";
  EXPECT_EQ(DosPathOfHost(Host("c/Long Directory Name")), "C:\\LONG_D~1");
  EXPECT_EQ(DosHostPath("c:\\long_d~1\\SUB\\New.Txt"), Host("c/Long Directory Name/sub/new.txt"));
  // Two levels up from SUB is the root of C:, so a relative path is resolved from the directory
  // taken over at boot.
  EXPECT_EQ(DosHostPath("..\\.."), Host("c"));
}

TEST_F(DrivesTest, WithoutAMapCIsHomeAndZIsTheRoot) {
  MakeDir("home/work");
  setenv("HOME", Host("home").c_str(), 1);
  Boot(nullptr, Host("home/work"));
  // The start directory lies below both C: and Z:, whose root is "/"; the drive with the longest
  // root wins, hence C:.
  EXPECT_EQ(DosGetCurrentDrive(), 2);
  EXPECT_EQ(CurrentDirectory(), "WORK");
  EXPECT_EQ(DosPathOfHost("/"), "Z:\\");
  EXPECT_EQ(DosHostPath("Z:\\TMP"), "/tmp");
}

TEST_F(DrivesTest, AWorkingDirectoryTooDeepForDosGetsALetterOfItsOwn) {
  // Eight levels of eight characters, each with its backslash, make 2 + 8 * 9 = 74 characters with
  // the drive, over the limit of 64.
  std::string deep = "c";
  for (int i = 0; i < 8; ++i)
    deep += "/level" + std::to_string(100 + i);
  MakeDir(deep);
  // C: and D: share one root, and on equal length the lower letter holds the path, so the start is
  // first placed on C:. Free letters are looked for from D: on.
  Boot(("C=" + Host("c") + ";D=" + Host("c")).c_str(), Host(deep));
  EXPECT_EQ(DosGetCurrentDrive(), 4) << "D: is taken, so E:";
  EXPECT_EQ(CurrentDirectory(), "");
  EXPECT_EQ(DosPathOfHost(Host(deep)), "E:\\");
}

// A PATH's entries converted together share what they learn of the links on
// the way: each comes out as it does alone, through links absolute and
// relative, chained, to outside the drives and back, and past a missing part.
TEST_F(DrivesTest, PathsConvertedTogetherComeOutAsEachAlone) {
  MakeDir("c/Long Directory Name/sub");
  MakeDir("outside/bin");
  ASSERT_EQ(symlink(Host("c/Long Directory Name").c_str(), Host("outside/tolong").c_str()), 0);
  ASSERT_EQ(symlink("tolong/sub", Host("outside/relative").c_str()), 0);
  ASSERT_EQ(symlink(Host("outside/relative").c_str(), Host("outside/chain").c_str()), 0);
  ASSERT_EQ(symlink("../outside", Host("c/back").c_str()), 0);
  // A link to itself: following it stops at a fixed depth and realpath fails as well, so the path
  // is taken as written, which lies on no drive.
  ASSERT_EQ(symlink("loop", Host("outside/loop").c_str()), 0);
  Boot(("C=" + Host("c")).c_str(), Host("c"));
  const std::vector<std::string> paths = {
      Host("outside/tolong"),        Host("outside/relative"), Host("outside/chain"),
      Host("outside/tolong/sub/.."), Host("outside/bin"),      Host("outside/missing/bin"),
      Host("c/back/tolong/sub"),     Host("outside/loop"),     Host("outside/chain/../sub"),
      Host("c/Long Directory Name"),
  };
  // Each single call begins with nothing learnt about links, which makes these results the measure
  // for the shared conversion below.
  std::vector<std::string> alone;
  for (const std::string& path : paths)
    alone.push_back(DosPathOfHost(path));
  EXPECT_EQ(DosPathsOfHost(paths), alone);
  // Fixed answers as well, since the comparison above would also hold if both ways were wrong
  // alike. The chain runs over relative and tolong/sub back onto C:.
  EXPECT_EQ(alone[2], "C:\\LONG_D~1\\SUB");
  EXPECT_EQ(alone[4], "");
}

// The boot's start directory gets its DOS names from whichever service needs
// them first; none may see the session without them.
TEST_F(DrivesTest, TheStartDirectoryIsNamedForWhicheverServiceComesFirst) {
  MakeDir("c/Long Directory Name/sub");
  std::string deep = "c";
  for (int i = 0; i < 8; ++i)
    deep += "/level" + std::to_string(100 + i);
  MakeDir(deep);
  std::string sub = Host("c/Long Directory Name/sub");
  // The service under test returns a string; error codes are turned into text so that one
  // comparison serves all rows.
  struct Case {
    std::string start;
    std::function<std::string()> first;
    std::string expected;
    std::string directory;  // of C: (or of E: for the deep start) afterwards
  };
  // In the deep rows E: exists only once the start directory has been settled. DosSubstDrive must
  // therefore find E: taken, where an unsettled session would still have it free.
  const Case cases[] = {
      {sub, [] { return DosHostPath("New.Txt"); }, sub + "/new.txt", "LONG_D~1\\SUB"},
      {sub, [] { return DosHostPath("C:..\\New.Txt"); }, Host("c/Long Directory Name/new.txt"),
       "LONG_D~1\\SUB"},
      {sub, [] { return DosHostPath("C:\\LONG_D~1\\x"); }, Host("c/Long Directory Name/x"),
       "LONG_D~1\\SUB"},
      {sub, [this] { return DosPathOfHost(Host("c/Long Directory Name")); }, "C:\\LONG_D~1",
       "LONG_D~1\\SUB"},
      {Host(deep), [] { return std::to_string(DosSubstDrive('E', "C:\\")); },
       std::to_string(kDosInvalidDrive), ""},
      {Host(deep), [] { return DosHostPath("E:NEW"); }, Host(deep) + "/new", ""},
      {Host(deep), [&] { return DosPathOfHost(Host(deep)); }, "E:\\", ""},
  };
  for (const Case& c : cases) {
    // Every row needs a boot of its own: the first service settles the start directory, and a
    // later one would find the work done.
    Boot(("C=" + Host("c") + ";D=" + Host("c")).c_str(), c.start);
    EXPECT_EQ(c.first(), c.expected) << c.start;
    EXPECT_EQ(DosGetCurrentDrive(), c.start == sub ? 2 : 4) << c.expected;
    EXPECT_EQ(CurrentDirectory(), c.directory) << c.expected;
  }
}

TEST_F(DrivesTest, DirectoryServicesKeepTheHostWorkingDirectoryAlong) {
  MakeDir("c/work");
  MakeDir("a");
  Boot(("A=" + Host("a") + ";C=" + Host("c")).c_str(), Host("c"));
  ASSERT_EQ(DosMakeDirectory("Work\\NEWDIR"), kDosOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/work/newdir")));
  ASSERT_EQ(DosChangeDirectory("WORK\\newdir"), kDosOk);
  EXPECT_EQ(CurrentDirectory(), "WORK\\NEWDIR");
  EXPECT_EQ(std::filesystem::current_path(), Host("c/work/newdir"));
  // The drive's own current directory is the start for "A:..", although C: is current, and there
  // is nothing above a root.
  ASSERT_EQ(DosChangeDirectory("A:.."), kDosPathNotFound) << "A: is at its root";
  EXPECT_EQ(DosSelectDrive(0), 26);
  EXPECT_EQ(std::filesystem::current_path(), Host("a"));
  EXPECT_EQ(DosSelectDrive(16), 26);
  EXPECT_EQ(DosGetCurrentDrive(), 0) << "Q: is not mapped";
  EXPECT_EQ(CurrentDirectory(3), "WORK\\NEWDIR") << "C: keeps its own directory";
  // Relative to C:'s own directory this names WORK\NEWDIR itself. It is refused even with A:
  // current, because the current directories of all mapped drives are compared by device and
  // inode.
  ASSERT_EQ(DosRemoveDirectory("c:..\\newdir"), kDosCurrentDirectory);
  // Moves C: off the directory without making C: the current drive, which is what lets the removal
  // below succeed.
  ASSERT_EQ(DosChangeDirectory("C:\\"), kDosOk);
  EXPECT_EQ(DosRemoveDirectory("C:\\WORK\\NEWDIR"), kDosOk);
  EXPECT_FALSE(std::filesystem::exists(Host("c/work/newdir")));
}

// A directory the host will not let us search cannot be entered: shown as
// current, programs would still run in the one before. Root may search any
// directory, so as root the test runs as an unprivileged user.
TEST_F(DrivesTest, ADirectoryThatCannotBeSearchedCannotBeEntered) {
  MakeDir("c/closed");
  chmod(root_.c_str(), 0755);
  chmod(Host("c").c_str(), 0755);
  // Without the search bit the directory can still be seen from its parent, so it is the access
  // check in DosChangeDirectory that refuses it.
  chmod(Host("c/closed").c_str(), 0600);
  EXPECT_TRUE(AsUnprivilegedUser([this] {
    Boot(("C=" + Host("c")).c_str(), Host("c"));
    EXPECT_EQ(DosChangeDirectory("CLOSED"), kDosPathNotFound);
    EXPECT_EQ(CurrentDirectory(), "");
  }));
  chmod(Host("c/closed").c_str(), 0700);
}

TEST_F(DrivesTest, ChangesMadeByAChildHoldForTheParent) {
  MakeDir("c/work");
  MakeDir("a");
  Boot(("A=" + Host("a") + ";C=" + Host("c")).c_str(), Host("c"));
  // The drive state is shared between the processes, but a host working directory belongs to one
  // process, so the child cannot move the parent's.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = DosChangeDirectory("WORK") == kDosOk;
    DosSelectDrive(0);
    // _exit keeps the child from running the exit handlers it inherited from the test program; its
    // result reaches the parent as the exit status.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  // This call also brings the parent's host directory up to date, as the child's changes raised
  // the shared generation; the current_path check below relies on it.
  EXPECT_EQ(DosGetCurrentDrive(), 0);
  EXPECT_EQ(CurrentDirectory(3), "WORK");
  EXPECT_EQ(std::filesystem::current_path(), Host("a"));
}

TEST_F(DrivesTest, ErrorTable) {
  MakeDir("c/full/inner");
  MakeDir("gone");
  MakeFile("c/file.txt");
  // Six levels of eight characters reach 56 characters; one more of eight is 65.
  std::string deep = "C:";
  for (int i = 0; i < 6; ++i)
    deep += "\\LEVEL" + std::to_string(100 + i);
  Boot(("C=" + Host("c") + ";G=" + Host("gone")).c_str(), Host("c"));
  // Removed only after the boot, so that G: stays mapped while its directory is gone.
  std::filesystem::remove(Host("gone"));
  std::string mkdirs = "C:";
  for (int i = 0; i < 6; ++i) {
    mkdirs += "\\LEVEL" + std::to_string(100 + i);
    ASSERT_EQ(DosMakeDirectory(mkdirs), kDosOk) << mkdirs;
  }
  // Made from the host side, since DosMakeDirectory refuses 65 characters. The cd row thus meets
  // the length limit and not a missing name.
  MakeDir("c/level100/level101/level102/level103/level104/level105/" + std::string(8, 'x'));
  // Rows run in order in one session: the 64-character directory must be made before it is
  // entered. "." is the root of C: here, and the current-directory check comes before the one for
  // a root.
  struct Case {
    const char* what;
    DosError (*service)(std::string_view);
    std::string path;
    DosError error;
  } cases[] = {
      {"cd to an unmapped drive", DosChangeDirectory, "Q:\\", kDosInvalidDrive},
      {"md on an unmapped drive", DosMakeDirectory, "Q:\\NEW", kDosInvalidDrive},
      {"cd to a missing directory", DosChangeDirectory, "\\MISSING", kDosPathNotFound},
      {"cd below a missing directory", DosChangeDirectory, "\\MISSING\\SUB", kDosPathNotFound},
      {"cd to a file", DosChangeDirectory, "FILE.TXT", kDosPathNotFound},
      {"md below a file", DosMakeDirectory, "FILE.TXT\\SUB", kDosPathNotFound},
      {"md of an existing name", DosMakeDirectory, "FULL", kDosAccessDenied},
      {"md of an invalid name", DosMakeDirectory, "A+B", kDosPathNotFound},
      {"rd of a directory that is not empty", DosRemoveDirectory, "FULL", kDosAccessDenied},
      {"rd of the current directory", DosRemoveDirectory, ".", kDosCurrentDirectory},
      {"rd of a missing directory", DosRemoveDirectory, "MISSING", kDosPathNotFound},
      {"cd on a drive whose directory is gone", DosChangeDirectory, "G:\\", kCriticalDriveNotReady},
      {"md on a drive whose directory is gone", DosMakeDirectory, "G:\\NEW",
       kCriticalDriveNotReady},
      {"md of a 65-character path", DosMakeDirectory, deep + "\\ABCDEFGH", kDosPathNotFound},
      {"cd to a 65-character path", DosChangeDirectory, deep + "\\XXXXXXXX", kDosPathNotFound},
      {"md of a 64-character path", DosMakeDirectory, deep + "\\ABCDEFG", kDosOk},
      {"cd to a 64-character path", DosChangeDirectory, deep + "\\ABCDEFG", kDosOk},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.service(c.path), c.error) << c.what;
  // Selecting looks only at the mapping; the failing change of the host directory is ignored.
  EXPECT_EQ(DosSelectDrive(6), 26);
  EXPECT_EQ(DosGetCurrentDrive(), 6) << "selecting a drive does not touch it";
}

TEST_F(DrivesTest, SubstMapsAFreeLetterToADirectory) {
  MakeDir("c/dist/sub");
  MakeFile("c/dist/setup.exe");
  MakeDir("gone");
  Boot(("C=" + Host("c") + ";G=" + Host("gone")).c_str(), Host("c"));
  std::filesystem::remove(Host("gone"));
  // The order counts: the first row maps A:, which makes the second fail. The rows for B: all fail
  // and must leave that letter free.
  struct Case {
    char letter;
    const char* path;
    DosError error;
  } cases[] = {
      {'a', "C:\\DIST", kDosOk},
      {'A', "C:\\DIST\\SUB", kDosInvalidDrive},  // mapped now
      {'C', "C:\\DIST", kDosInvalidDrive},
      {'1', "C:\\DIST", kDosInvalidDrive},
      {'B', "C:\\DIST\\SETUP.EXE", kDosPathNotFound},
      {'B', "C:\\MISSING", kDosPathNotFound},
      {'B', "C:\\MISSING\\SUB", kDosPathNotFound},
      {'B', "Q:\\", kDosInvalidDrive},
      {'B', "G:\\", kCriticalDriveNotReady},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosSubstDrive(c.letter, c.path), c.error) << c.letter << " " << c.path;
  EXPECT_FALSE(DosDriveMapped('B'));
  EXPECT_EQ(CurrentDirectory(1), "");
  EXPECT_EQ(DosHostPath("A:\\SETUP.EXE"), Host("c/dist/setup.exe"));
  DosSelectDrive(0);
  ASSERT_EQ(DosChangeDirectory("SUB"), kDosOk);
  EXPECT_EQ(std::filesystem::current_path(), Host("c/dist/sub"));
  // A: and C: reach the same host directories, yet each drive keeps a current directory of its
  // own.
  EXPECT_EQ(CurrentDirectory(3), "") << "C: stays where it was";
}

}  // namespace
