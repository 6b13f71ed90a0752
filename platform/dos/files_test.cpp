/*
 * Runs the DOS file calls against a real folder tree on the host and checks the outcome from both
 * sides: by the error codes, handles and attributes a DOS program would see, and by reading the
 * host's files, links and modes directly. The fixture builds the tree before each test and then
 * boots a session with folder c as C: and folder a as A:, leaving B: unmapped. DOS paths are given
 * in either case against host names in lower or mixed case, so name matching is exercised along
 * the way.
 */
#include "platform/dos/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos/disk.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/find.h"

namespace {

class FilesTest : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    MakeDir("c/dir/inner");
    MakeDir("a");
    MakeFile("c/Readme.Txt", "hello, world");
    MakeFile("c/locked.txt", "keep");
    // The mode is lowered only after the text is written. With no write bit left, the file shows
    // as read-only on the DOS side.
    chmod(Host("c/locked.txt").c_str(), 0444);
    // The target is relative, so the host resolves it from the link's own folder, to c/dir.
    ASSERT_EQ(symlink("dir", Host("c/dirlink").c_str()), 0);
    Boot(("A=" + Host("a") + ";C=" + Host("c")).c_str(), Host("c"));
  }
  // Makes one read from the handle's current position and leaves the position after it. At most 64
  // bytes come back, so it suits only the short texts used here.
  static std::string ReadAll(DosHandle h) {
    char buffer[64];
    uint16_t done = 0;
    EXPECT_EQ(DosReadFile(h, buffer, sizeof buffer, &done), kDosOk);
    return std::string(buffer, done);
  }
  // Reads through the host, past the DOS layer. A file that cannot be opened gives an empty
  // string, so a match with non-empty text also proves the file is there.
  static std::string Content(const std::string& hostPath) {
    std::ifstream in(hostPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(FilesTest, CreateWriteSeekReadByHandle) {
  DosHandle h = 0;
  ASSERT_EQ(DosCreateFile("DIR\\NEW.TXT", 0, &h), kDosOk);
  // DOS keeps handles 0 to 4 for the standard devices, so the first file opened gets 5 or more.
  EXPECT_GE(h, 5);
  uint16_t done = 0;
  ASSERT_EQ(DosWriteFile(h, "abcdef", 6, &done), kDosOk);
  EXPECT_EQ(done, 6);
  uint32_t at = 0;
  // The file holds 6 bytes, so 4 back from the end is position 2 and the read gives "cdef". That
  // read leaves the position at 6, hence the seek to 3 before the cut, which keeps "abc".
  ASSERT_EQ(DosSeekFile(h, -4, DosSeekOrigin::kEnd, &at), kDosOk);
  EXPECT_EQ(at, 2u);
  EXPECT_EQ(ReadAll(h), "cdef");
  ASSERT_EQ(DosSeekFile(h, 3, DosSeekOrigin::kStart, &at), kDosOk);
  ASSERT_EQ(DosWriteFile(h, nullptr, 0, &done), kDosOk) << "writing nothing cuts the file here";
  ASSERT_EQ(DosCloseFile(h), kDosOk);
  EXPECT_EQ(DosCloseFile(h), kDosInvalidHandle);
  EXPECT_EQ(Content(Host("c/dir/new.txt")), "abc") << "made in lower case on the host";

  ASSERT_EQ(DosOpenFile("readme.txt", DosOpenMode::kRead, &h), kDosOk);
  EXPECT_EQ(ReadAll(h), "hello, world");
  EXPECT_EQ(DosWriteFile(h, "x", 1, &done), kDosAccessDenied) << "opened for reading";
  ASSERT_EQ(DosCloseFile(h), kDosOk);

  // NUL is a device in any directory and with any extension: the write reports all 4 bytes taken,
  // yet no file may appear on the host.
  ASSERT_EQ(DosOpenFile("C:\\DIR\\nul.txt", DosOpenMode::kWrite, &h), kDosOk);
  EXPECT_EQ(DosWriteFile(h, "gone", 4, &done), kDosOk);
  EXPECT_EQ(done, 4);
  ASSERT_EQ(DosCloseFile(h), kDosOk);
  EXPECT_FALSE(std::filesystem::exists(Host("c/dir/nul.txt")));
}

// A time set on a handle is the file's after close, even when more was
// written after it; the handle reports it meanwhile.
TEST_F(FilesTest, ADateAndTimeSetOutlastLaterWrites) {
  // A packed date holds years since 1980 from bit 9, the month from bit 5 and the day below. A
  // packed time holds hours from bit 11, minutes from bit 5 and seconds in units of two, so 29
  // means 58 seconds. Together these are 31 December 1999, 23:58:58, or 0x279F and 0xBF5D.
  constexpr uint16_t kDate = (1999 - 1980) << 9 | 12 << 5 | 31;
  constexpr uint16_t kTime = 23 << 11 | 58 << 5 | 29;
  DosHandle h = 0;
  ASSERT_EQ(DosCreateFile("DATED.TXT", 0, &h), kDosOk);
  uint16_t done = 0;
  ASSERT_EQ(DosWriteFile(h, "old", 3, &done), kDosOk);
  ASSERT_EQ(DosSetFileTime(h, kTime, kDate), kDosOk);
  ASSERT_EQ(DosWriteFile(h, "er", 2, &done), kDosOk);
  uint16_t time = 0, date = 0;
  ASSERT_EQ(DosGetFileTime(h, &time, &date), kDosOk);
  EXPECT_EQ(date, kDate);
  EXPECT_EQ(time, kTime);
  ASSERT_EQ(DosCloseFile(h), kDosOk);

  DosFindRecord found;
  // Without kFindDetails the search would leave date, time and size at 0.
  ASSERT_EQ(DosFindFirst("DATED.TXT", kFindDetails, &found), kDosOk);
  // The braces copy each field out of the packed record before EXPECT_EQ takes it by reference;
  // size, for one, lies at offset 26, off its natural alignment.
  EXPECT_EQ(uint16_t{found.date}, kDate);
  EXPECT_EQ(uint16_t{found.time}, kTime);
  EXPECT_EQ(uint32_t{found.size}, 5u);
  ASSERT_EQ(DosOpenFile("DATED.TXT", DosOpenMode::kRead, &h), kDosOk);
  ASSERT_EQ(DosGetFileTime(h, &time, &date), kDosOk);
  EXPECT_EQ(date, kDate);
  ASSERT_EQ(DosCloseFile(h), kDosOk);
  EXPECT_EQ(DosGetFileTime(h, &time, &date), kDosInvalidHandle);
  EXPECT_EQ(DosSetFileTime(h, kTime, kDate), kDosInvalidHandle);
}

TEST_F(FilesTest, ReadOnlyFilesAreRefusedEvenToRoot) {
  uint8_t attributes = 0;
  ASSERT_EQ(DosGetFileAttributes("LOCKED.TXT", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrReadOnly | kAttrArchive);
  DosHandle h = 0;
  // On the host, deleting or renaming depends on the folder's permissions and not the file's, and
  // root may write in spite of mode 0444. The refusals must therefore come from the read-only
  // attribute itself.
  EXPECT_EQ(DosDeleteFile("LOCKED.TXT"), kDosAccessDenied);
  EXPECT_EQ(DosRenameFile("LOCKED.TXT", "OTHER.TXT"), kDosAccessDenied);
  EXPECT_EQ(DosOpenFile("LOCKED.TXT", DosOpenMode::kWrite, &h), kDosAccessDenied);
  EXPECT_EQ(DosOpenFile("LOCKED.TXT", DosOpenMode::kReadWrite, &h), kDosAccessDenied);
  // Creating over an existing name would empty it, so the content check below shows that the
  // refusal came before any harm.
  EXPECT_EQ(DosCreateFile("LOCKED.TXT", 0, &h), kDosAccessDenied);
  EXPECT_EQ(Content(Host("c/locked.txt")), "keep");
  ASSERT_EQ(DosOpenFile("LOCKED.TXT", DosOpenMode::kRead, &h), kDosOk);
  EXPECT_EQ(ReadAll(h), "keep");

  ASSERT_EQ(DosCreateFile("MADE.RO", kAttrReadOnly, &h), kDosOk);
  uint16_t done = 0;
  // The attribute given at creation does not bind the handle that made the file, which can still
  // write; the delete by name is refused.
  EXPECT_EQ(DosWriteFile(h, "still writable", 14, &done), kDosOk);
  EXPECT_EQ(DosDeleteFile("MADE.RO"), kDosAccessDenied);
}

TEST_F(FilesTest, AttributesOfDirectoriesAndLinks) {
  struct Case {
    const char* path;
    uint8_t attributes;
  } cases[] = {{"DIR", kAttrDirectory},
               {"DIRLINK", kAttrDirectory},
               {"C:\\", kAttrDirectory},
               {"README.TXT", kAttrArchive}};
  for (const Case& c : cases) {
    uint8_t attributes = 0;
    ASSERT_EQ(DosGetFileAttributes(c.path, &attributes), kDosOk) << c.path;
    EXPECT_EQ(attributes, c.attributes) << c.path;
  }
}

TEST_F(FilesTest, DeleteAndRenameErrors) {
  // The calls run while the array is being built, from top to bottom, and the loop only compares
  // results. README.TXT must come through the failed renames unharmed, because the successful
  // rename below moves it.
  struct Case {
    const char* what;
    DosError error;
    DosError actual;
  } cases[] = {
      {"delete a missing file", kDosFileNotFound, DosDeleteFile("MISSING.TXT")},
      {"delete in a missing directory", kDosPathNotFound, DosDeleteFile("NODIR\\A.TXT")},
      {"delete a directory", kDosAccessDenied, DosDeleteFile("DIR")},
      {"delete with wildcards", kDosFileNotFound, DosDeleteFile("*.TXT")},
      {"rename onto an existing name", kDosAccessDenied, DosRenameFile("README.TXT", "DIR")},
      {"rename across drives", kDosNotSameDevice, DosRenameFile("README.TXT", "A:\\README.TXT")},
      {"rename into a missing directory", kDosPathNotFound,
       DosRenameFile("README.TXT", "NODIR\\README.TXT")},
      {"rename a missing file", kDosFileNotFound, DosRenameFile("NONE.TXT", "OTHER.TXT")},
      {"open a missing file", kDosFileNotFound,
       [] {
         DosHandle h;
         return DosOpenFile("NONE.TXT", DosOpenMode::kRead, &h);
       }()},
      {"open a directory", kDosAccessDenied,
       [] {
         DosHandle h;
         return DosOpenFile("DIR", DosOpenMode::kRead, &h);
       }()},
      {"read an unopened handle", kDosInvalidHandle,
       [] {
         uint16_t done;
         return DosReadFile(12, nullptr, 1, &done);
       }()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.error) << c.what;
  ASSERT_EQ(DosRenameFile("README.TXT", "DIR\\INNER\\MOVED.TXT"), kDosOk);
  EXPECT_EQ(Content(Host("c/dir/inner/moved.txt")), "hello, world");
  ASSERT_EQ(DosDeleteFile("dir\\inner\\moved.txt"), kDosOk);
  EXPECT_FALSE(std::filesystem::exists(Host("c/dir/inner/moved.txt")));
}

TEST_F(FilesTest, TwentyHandlesAtMost) {
  DosHandle h = 0;
  // Handles 5 to 19 are 15 opens, which with the five standard ones fill the table of 20. Closing
  // 7 then leaves one free slot, so the next open must return 7.
  for (int i = 5; i < 20; ++i)
    ASSERT_EQ(DosOpenFile("README.TXT", DosOpenMode::kRead, &h), kDosOk);
  EXPECT_EQ(DosOpenFile("README.TXT", DosOpenMode::kRead, &h), kDosTooManyOpenFiles);
  ASSERT_EQ(DosCloseFile(7), kDosOk);
  EXPECT_EQ(DosOpenFile("README.TXT", DosOpenMode::kRead, &h), kDosOk);
  EXPECT_EQ(h, 7);
}

TEST_F(FilesTest, DiskReadTellsWhetherTheDriveCanBeRead) {
  uint8_t sector[512];
  // The filler is not zero, so a zero in the first byte proves that the call wrote to the buffer.
  memset(sector, 0xAA, sizeof sector);
  EXPECT_EQ(DosAbsoluteDiskRead(0, 0, 1, sector), kDosOk);
  EXPECT_EQ(sector[0], 0);
  EXPECT_EQ(DosAbsoluteDiskRead(1, 0, 1, sector), kDosInvalidDrive) << "B: is not mapped";
  // The folder is empty here, so this removes it. The drive letter stays mapped, which is why the
  // error is "not ready" and not the "invalid drive" that B: gives.
  std::filesystem::remove(Host("a"));
  EXPECT_EQ(DosAbsoluteDiskRead(0, 0, 1, sector), kCriticalDriveNotReady);
}

// An ejected diskette stays out for the session, though its folder is there.
TEST_F(FilesTest, AnEjectedDriveReadsAsNotReady) {
  // The file really exists in the folder, so the refusals below can only come from the ejection.
  MakeFile("a/setup.txt", "x");
  uint8_t sector[512];
  EXPECT_EQ(DosEjectDisk(1), kDosInvalidDrive) << "B: is not mapped";
  ASSERT_EQ(DosEjectDisk(0), kDosOk);
  EXPECT_EQ(DosAbsoluteDiskRead(0, 0, 1, sector), kCriticalDriveNotReady);
  DosFindRecord found{};
  EXPECT_EQ(DosFindFirst("A:*.*", 0, &found), kCriticalDriveNotReady);
  DosHandle h = 0;
  EXPECT_EQ(DosOpenFile("A:SETUP.TXT", DosOpenMode::kRead, &h), kCriticalDriveNotReady);
  EXPECT_EQ(DosAbsoluteDiskRead(2, 0, 1, sector), kDosOk) << "other drives are untouched";
}

// A file written under a temporary name takes the target's place whole: the
// old file's permissions stay, a link's target is what gets replaced, and a
// read-only target or a directory is refused with the temporary file left.
TEST_F(FilesTest, AReplacementTakesTheTargetsPlaceWhole) {
  MakeFile("c/dir/real.txt", "old real");
  ASSERT_EQ(symlink("dir/real.txt", Host("c/link.txt").c_str()), 0);
  MakeFile("c/private.txt", "old private");
  chmod(Host("c/private.txt").c_str(), 0600);
  struct Case {
    const char* target;
    DosError result;
    const char* hostFile;  // that holds the new text afterwards (or still the old one)
    const char* expected;
    mode_t mode;  // 0: not checked
  };
  // A null expected text skips the content check, as for a directory, and mode 0 skips the
  // permission check. The refused LOCKED.TXT must keep both its text and its 0444.
  const Case cases[] = {
      {"NEW.TXT", kDosOk, "c/new.txt", "new", 0},
      {"PRIVATE.TXT", kDosOk, "c/private.txt", "new", 0600},
      {"LINK.TXT", kDosOk, "c/dir/real.txt", "new", 0},
      {"LOCKED.TXT", kDosAccessDenied, "c/locked.txt", "keep", 0444},
      {"DIR", kDosAccessDenied, "c/dir/inner", nullptr, 0},
      {"A:ELSEWHERE.TXT", kDosNotSameDevice, "c/readme.txt", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string temporary;
    DosHandle h = 0;
    ASSERT_EQ(DosCreateTempFile("C:\\", &temporary, &h), kDosOk);
    uint16_t done = 0;
    ASSERT_EQ(DosWriteFile(h, "new", 3, &done), kDosOk);
    ASSERT_EQ(DosCloseFile(h), kDosOk);
    EXPECT_EQ(DosReplaceFile(temporary, c.target), c.result);
    uint8_t attributes = 0;
    // Compares two truths: the temporary name can still be looked up exactly when the replacement
    // was refused. For LOCKED.TXT both sides are true, for NEW.TXT both are false.
    EXPECT_EQ(DosGetFileAttributes(temporary, &attributes) == kDosOk, c.result != kDosOk)
        << "the temporary file is gone exactly when it took the target's place";
    if (c.result != kDosOk) {
      EXPECT_EQ(DosDeleteFile(temporary), kDosOk);
    }
    if (c.expected != nullptr) {
      EXPECT_EQ(Content(Host(c.hostFile)), c.expected);
    }
    struct stat st;
    if (c.mode != 0 && stat(Host(c.hostFile).c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the regular file behind it.
  ASSERT_EQ(lstat(Host("c/link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
}

// A link onto another file system cannot take the temporary file by a
// rename; its target is still replaced whole, and keeps its permissions.
TEST_F(FilesTest, AReplacementReachesALinkOntoAnotherFileSystem) {
  // Differing device numbers show that /dev/shm is a separate file system. Were they equal, a
  // plain rename would work and the test would prove nothing, so it is skipped.
  struct stat shm, here;
  if (stat("/dev/shm", &shm) != 0 || stat(Host("c").c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  char far[] = "/dev/shm/zarn-far-XXXXXX";
  int fd = mkstemp(far);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "old", 3), 3);
  close(fd);
  std::string target = far;
  // mkstemp makes its file with mode 0600, so 0640 lets the later check tell kept permissions from
  // freshly made ones.
  chmod(target.c_str(), 0640);
  ASSERT_EQ(symlink(target.c_str(), Host("c/far.txt").c_str()), 0);
  std::string temporary;
  DosHandle h = 0;
  ASSERT_EQ(DosCreateTempFile("C:\\", &temporary, &h), kDosOk);
  uint16_t done = 0;
  ASSERT_EQ(DosWriteFile(h, "new text", 8, &done), kDosOk);
  ASSERT_EQ(DosCloseFile(h), kDosOk);
  EXPECT_EQ(DosReplaceFile(temporary, "FAR.TXT"), kDosOk);
  EXPECT_EQ(Content(target), "new text");
  struct stat st;
  EXPECT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  uint8_t attributes = 0;
  EXPECT_EQ(DosGetFileAttributes(temporary, &attributes), kDosFileNotFound);
  EXPECT_EQ(lstat(Host("c/far.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
  // The target lies outside the fixture's tree, so the test removes it itself.
  unlink(target.c_str());
}

TEST_F(FilesTest, ProgramsMadeFromTheDosSideCanRunOnTheHost) {
  // Fixes the mask so that the expected modes don't depend on who runs the test: 0777 becomes 0755
  // for programs and 0666 becomes 0644 for the rest. The mask belongs to the whole process, so it
  // is put back at the end.
  mode_t savedMask = umask(022);
  MakeFile("c/old.exe", "old");
  chmod(Host("c/old.exe").c_str(), 0640);
  struct Case {
    const char* dosName;
    uint8_t attributes;
    const char* hostName;
    mode_t mode;
  } cases[] = {
      {"PROG.EXE", 0, "prog.exe", 0755},   {"tool.com", 0, "tool.com", 0755},
      {"NOTES.TXT", 0, "notes.txt", 0644}, {"EXE", 0, "exe", 0644},
      {"OLD.EXE", 0, "old.exe", 0750},     {"LOCKED.EXE", kAttrReadOnly, "locked.exe", 0555},
  };
  for (const Case& c : cases) {
    DosHandle h = 0;
    ASSERT_EQ(DosCreateFile(c.dosName, c.attributes, &h), kDosOk) << c.dosName;
    ASSERT_EQ(DosCloseFile(h), kDosOk);
    struct stat st;
    ASSERT_EQ(stat(Host(std::string("c/") + c.hostName).c_str(), &st), 0) << c.hostName;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.dosName;
  }
  umask(savedMask);
}

}  // namespace
