#include "platform/dos/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"

// Every status call of this program passes here and is counted, whoever
// makes it, so a test sees what a search really asks of the host.
std::atomic<int> statusCalls{0};

extern "C" int statx(int directory, const char* path, int flags, unsigned mask,
                     struct statx* buffer) noexcept {
  ++statusCalls;
  return static_cast<int>(syscall(SYS_statx, directory, path, flags, mask, buffer));
}
extern "C" int fstatat(int directory, const char* path, struct stat* buffer, int flags) noexcept {
  ++statusCalls;
  return static_cast<int>(syscall(SYS_newfstatat, directory, path, buffer, flags));
}
// And so is every reading of a directory (a directory opened by its path
// to be listed, or as a stream), and apart of one named "large" or "small".
std::atomic<int> directoryReads{0};
std::atomic<int> anyDirectoryReads{0};
void CountReading(std::string_view name) {
  ++anyDirectoryReads;
  if (name.ends_with("/large") || name.ends_with("/small"))
    ++directoryReads;
}
extern "C" int openat(int directory, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  if (directory == AT_FDCWD && (flags & O_DIRECTORY) != 0)
    CountReading(path);
  return static_cast<int>(syscall(SYS_openat, directory, path, flags, mode));
}
extern "C" DIR* opendir(const char* path) {
  CountReading(path);
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? nullptr : fdopendir(fd);
}
extern "C" int stat(const char* path, struct stat* buffer) noexcept {
  return fstatat(AT_FDCWD, path, buffer, 0);
}
extern "C" int lstat(const char* path, struct stat* buffer) noexcept {
  return fstatat(AT_FDCWD, path, buffer, AT_SYMLINK_NOFOLLOW);
}

namespace {

using Listing = std::vector<std::pair<std::string, int>>;  // name, attribute

DosError List(std::string_view pattern, uint8_t mask, Listing* listing) {
  listing->clear();
  DosFindRecord record{};
  DosError error = DosFindFirst(pattern, mask, &record);
  DosError first = error;
  while (error == kDosOk) {
    listing->emplace_back(record.name, record.attribute);
    error = DosFindNext(&record);
  }
  EXPECT_TRUE(first != kDosOk || error == kDosNoMoreFiles) << pattern;
  return first;
}

class FindTest : public DosSessionTest {
 protected:
  // C:\WORK holds one entry of every kind.
  void SetUp() override {
    DosSessionTest::SetUp();
    MakeDir("c/work/sub");
    MakeDir("c/work/.config");
    MakeFile("c/work/readme", "12345");
    MakeFile("c/work/A.TXT");
    MakeFile("c/work/.hidden");
    MakeFile("c/work/Long File Name.txt");
    MakeFile("c/work/ro.txt");
    chmod(Host("c/work/ro.txt").c_str(), 0444);
    ASSERT_EQ(mkfifo(Host("c/work/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("sub", Host("c/work/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("nothing", Host("c/work/broken").c_str()), 0);
    BootOnC();
  }

  // Dates the host directory long past, so that a reading of it is trusted.
  void MakeOld(const std::string& dir) {
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(dir).c_str(), old, 0), 0);
  }

  // The directory `dir` of `files` files named stem0.com, stem1.com...
  void MakeNumberedFiles(const std::string& dir, const std::string& stem, int files) {
    MakeDir(dir);
    for (int i = 0; i < files; ++i)
      MakeFile(dir + "/" + stem + std::to_string(i) + ".com");
  }

  // Lists the old directory `dir` (DOS path `dos`) once, then forgets this
  // program's tables, as a program started next would begin.
  void ListedByAnotherProgram(const std::string& dir, const std::string& dos) {
    MakeOld(dir);
    DosFindRecord record{};
    ASSERT_EQ(DosFindFirst(dos + "*.*", 0, &record), kDosOk);
    DosForgetAllDirectories();
  }
};

TEST_F(FindTest, TheMaskAddsHiddenSystemAndDirectoryEntries) {
  const Listing all = {
      {".", 0x10},      {"..", 0x10},       {"A.TXT", 0x20},
      {"BROKEN", 0x04}, {"CONFIG~1", 0x12}, {"DIRLINK", 0x10},
      {"FIFO", 0x04},   {"HIDDEN~1", 0x22}, {"LONG_F~1.TXT", 0x20},
      {"README", 0x20}, {"RO.TXT", 0x21},   {"SUB", 0x10},
  };
  struct Case {
    uint8_t mask;
    std::set<std::string> names;
  } cases[] = {
      {0, {"A.TXT", "LONG_F~1.TXT", "README", "RO.TXT"}},
      {kAttrReadOnly | kAttrArchive, {"A.TXT", "LONG_F~1.TXT", "README", "RO.TXT"}},
      {kAttrDirectory, {".", "..", "A.TXT", "DIRLINK", "LONG_F~1.TXT", "README", "RO.TXT", "SUB"}},
      {kAttrHidden, {"A.TXT", "HIDDEN~1", "LONG_F~1.TXT", "README", "RO.TXT"}},
      {kAttrDirectory | kFindDirectoriesOnly, {".", "..", "DIRLINK", "SUB"}},
      {kAttrDirectory | kAttrHidden | kFindDirectoriesOnly,
       {".", "..", "CONFIG~1", "DIRLINK", "SUB"}},
      {63, {}},
  };
  for (const Case& c : cases) {
    Listing expected;
    for (const auto& entry : all)
      if (c.mask == 63 || c.names.count(entry.first) != 0)
        expected.push_back(entry);
    Listing listing;
    EXPECT_EQ(List("C:\\WORK\\*.*", c.mask | kFindDetails, &listing), kDosOk);
    EXPECT_EQ(listing, expected) << "mask " << int{c.mask};
    // Without details the same entries come, only read-only is not looked for.
    for (auto& entry : expected)
      entry.second &= ~kAttrReadOnly;
    EXPECT_EQ(List("C:\\WORK\\*.*", c.mask, &listing), kDosOk);
    EXPECT_EQ(listing, expected) << "mask " << int{c.mask} << " without details";
  }
}

TEST_F(FindTest, PatternsSelectByNameAndExtensionFields) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"WORK\\*",
       {".", "..", "BROKEN", "CONFIG~1", "DIRLINK", "FIFO", "HIDDEN~1", "README", "SUB"}},
      {"work\\*.txt", {"A.TXT", "LONG_F~1.TXT", "RO.TXT"}},
      {"C:\\WORK\\r?????", {"README"}},
      {"C:WORK\\long_f~1.*", {"LONG_F~1.TXT"}},
      {"\\WORK\\Long File Name.txt", {}},
      {"C:\\*.*", {"WORK"}},
  };
  for (const Case& c : cases) {
    Listing listing;
    List(c.pattern, 63, &listing);
    std::vector<std::string> names;
    for (const auto& entry : listing)
      names.push_back(entry.first);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

TEST_F(FindTest, FailuresOfTheFirstCall) {
  MakeDir("gone");
  Boot(("C=" + Host("c") + ";G=" + Host("gone")).c_str(), Host("c"));
  std::filesystem::remove(Host("gone"));
  struct Case {
    const char* pattern;
    uint8_t mask;
    DosError error;
  } cases[] = {
      {"C:\\WORK\\*.Q", 63, kDosNoMoreFiles},     {"C:\\WORK\\A+B.TXT", 63, kDosNoMoreFiles},
      {"C:\\WORK\\SUB", 0, kDosNoMoreFiles},      {"C:\\WORK\\*.*", kAttrVolume, kDosNoMoreFiles},
      {"C:\\MISSING\\*.*", 63, kDosPathNotFound}, {"C:\\WORK\\README\\*.*", 63, kDosPathNotFound},
      {"Q:\\*.*", 63, kDosInvalidDrive},          {"G:\\*.*", 63, kCriticalDriveNotReady},
  };
  for (const Case& c : cases) {
    DosFindRecord record{};
    EXPECT_EQ(DosFindFirst(c.pattern, c.mask, &record), c.error) << c.pattern;
    EXPECT_EQ(DosFindNext(&record), kDosNoMoreFiles) << c.pattern;
  }
}

TEST_F(FindTest, TheRecordCarriesSizeAndPackedTime) {
  tm when = {};
  when.tm_year = 101, when.tm_mon = 1, when.tm_mday = 3;
  when.tm_hour = 4, when.tm_min = 5, when.tm_sec = 7, when.tm_isdst = -1;
  timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("c/work/readme").c_str(), times, 0), 0);
  times[0].tv_sec = times[1].tv_sec = 86400 * 365;  // 1971
  ASSERT_EQ(utimensat(AT_FDCWD, Host("c/work/A.TXT").c_str(), times, 0), 0);
  DosFindRecord record{};
  ASSERT_EQ(DosFindFirst("WORK\\README", kFindDetails, &record), kDosOk);
  EXPECT_EQ(uint32_t{record.size}, 5u);
  EXPECT_EQ(record.date, 21 << 9 | 2 << 5 | 3);
  EXPECT_EQ(record.time, 4 << 11 | 5 << 5 | 3);
  ASSERT_EQ(DosFindFirst("WORK\\A.TXT", kFindDetails, &record), kDosOk);
  EXPECT_EQ(record.date, 1 << 5 | 1) << "held at 1980-01-01";
  EXPECT_EQ(record.time, 0);
}

TEST_F(FindTest, AliasesOfARealDirectoryAreStable) {
  MakeDir("c/names");
  for (const char* name :
       {"CMakeLists.txt", "Notes.TXT", "notes.txt", "a+b,c;d=e[f]g h.txt", "archive.tar.gz",
        "index.html", "caf\xC3\xA9.txt", "\xE6\x97\xA5.md", ".profile", "short.c"})
    MakeFile(std::string("c/names/") + name);
  const Listing expected = {
      {"ARCHIV~1.GZ", 0x20}, {"A_B_C_~1.TXT", 0x20}, {"CAF\x90.TXT", 0x20}, {"CMAKEL~1.TXT", 0x20},
      {"INDEX~1.HTM", 0x20}, {"NOTES~1.TXT", 0x20},  {"NOTES~2.TXT", 0x20}, {"PROFIL~1", 0x22},
      {"SHORT.C", 0x20},     {"_~1.MD", 0x20},
  };
  Listing listing;
  ASSERT_EQ(List("\\NAMES\\*.*", kAttrHidden, &listing), kDosOk);
  EXPECT_EQ(listing, expected);
  MakeFile("c/names/zebra crossing.txt");
  MakeFile("c/names/Another Long Name.doc");
  ASSERT_EQ(List("\\NAMES\\*.*", kAttrHidden, &listing), kDosOk);
  std::set<std::pair<std::string, int>> after(listing.begin(), listing.end());
  for (const auto& entry : expected)
    EXPECT_EQ(after.count(entry), 1u) << entry.first;
  EXPECT_EQ(after.size(), expected.size() + 2);
  ASSERT_EQ(DosChangeDirectory("\\names"), kDosOk);
  EXPECT_EQ(DosHostPath("cmakel~1.txt"), Host("c/names/CMakeLists.txt"));
  EXPECT_EQ(DosHostPath("NOTES~2.TXT"), Host("c/names/notes.txt"));
  EXPECT_EQ(DosHostPath("caf\x82.txt"), Host("c/names/caf\xC3\xA9.txt"));
}

// Attributes and sizes are read ahead in windows, the larger ones by several
// threads: every entry must still get its own.
TEST_F(FindTest, ALargeDirectoryGivesEachEntryItsOwnAttributesAndSize) {
  constexpr int kFiles = 4200;
  MakeDir("c/big/d1");
  MakeFile("c/big/.h");
  using Entry = std::tuple<std::string, int, uint32_t>;  // name, attribute, size
  std::vector<Entry> files;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%04d.txt", i);
    MakeFile(std::string("c/big/") + name, std::string(i % 7, 'x'));
    if (i % 10 == 0)
      chmod(Host(std::string("c/big/") + name).c_str(), 0444);
    std::string dos = name;
    for (char& c : dos)
      c = static_cast<char>(toupper(c));
    files.emplace_back(dos, i % 10 == 0 ? 0x21 : 0x20, i % 7);
  }
  struct Case {
    uint8_t mask;
    std::vector<Entry> leading;  // before the files
  } cases[] = {
      {kFindDetails, {}},
      {kAttrDirectory | kFindDetails, {{".", 0x10, 0}, {"..", 0x10, 0}, {"D1", 0x10, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Entry> expected = c.leading;
    expected.insert(expected.end(), files.begin(), files.end());
    std::vector<Entry> listing;
    DosFindRecord record{};
    for (DosError e = DosFindFirst("C:\\BIG\\*.*", c.mask, &record); e == kDosOk;
         e = DosFindNext(&record))
      listing.emplace_back(record.name, record.attribute, uint32_t{record.size});
    EXPECT_EQ(listing, expected) << "mask " << int{c.mask};
  }
}

// A change made between two calls is seen when the search reaches the file,
// though the search may have read that file's status before.
TEST_F(FindTest, AChangeBetweenTwoCallsIsSeenLater) {
  MakeDir("c/many");
  for (int i = 0; i < 100; ++i)
    MakeFile("c/many/f" + std::to_string(100 + i));
  DosFindRecord record{};
  ASSERT_EQ(DosFindFirst("C:\\MANY\\*.*", kFindDetails, &record), kDosOk);
  while (std::string(record.name) != "F140")
    ASSERT_EQ(DosFindNext(&record), kDosOk);
  DosHandle handle = 0;
  uint16_t done = 0;
  ASSERT_EQ(DosOpenFile("C:\\MANY\\F190", DosOpenMode::kWrite, &handle), kDosOk);
  ASSERT_EQ(DosWriteFile(handle, "abc", 3, &done), kDosOk);
  ASSERT_EQ(DosCloseFile(handle), kDosOk);
  ASSERT_EQ(DosDeleteFile("C:\\MANY\\F191"), kDosOk);
  std::map<std::string, uint32_t> rest;
  while (DosFindNext(&record) == kDosOk)
    rest[record.name] = uint32_t{record.size};
  EXPECT_EQ(rest.size(), 58u);
  EXPECT_EQ(rest["F190"], 3u);
  EXPECT_EQ(rest.count("F191"), 0u);
}

}  // namespace

// What a listing found stays identified while it is only written to, and is
// another file once removed and made anew under its name, even where the new
// one gets the old inode.
TEST_F(FindTest, AFoundIdentityHoldsUntilTheFileIsReplaced) {
  DosFindRecord record{};
  ASSERT_EQ(DosFindFirst("C:\\WORK\\README", 0, &record), kDosOk);
  uint64_t identity = DosFoundIdentity(record);
  EXPECT_TRUE(DosPathHasIdentity("C:\\WORK\\README", identity));
  MakeFile("c/work/readme", "written to");
  EXPECT_TRUE(DosPathHasIdentity("C:\\WORK\\README", identity));
  EXPECT_FALSE(DosPathHasIdentity("C:\\WORK\\A.TXT", identity));
  // Files are stamped from the kernel's coarse clock; the new one must be
  // born after the directory's last change, as any real replacement is.
  struct stat directory;
  ASSERT_EQ(stat(Host("c/work").c_str(), &directory), 0);
  timespec now = {};
  do
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
  while (now.tv_sec == directory.st_mtim.tv_sec && now.tv_nsec <= directory.st_mtim.tv_nsec);
  ASSERT_EQ(unlink(Host("c/work/readme").c_str()), 0);
  MakeFile("c/work/readme", "another file");
  EXPECT_FALSE(DosPathHasIdentity("C:\\WORK\\README", identity));
}

// A search with mask 0 looks at no file it need not: a directory of 10,000
// costs the status calls of an empty one plus one per link followed (and one
// more for a broken link, to see it is one), and so does the next search of
// it; only details read every file.
TEST_F(FindTest, ASearchReadsTheStatusOfLinksAlone) {
  constexpr int kEntries = 10000;
  constexpr int kLinks = 40;
  constexpr int kDirectories = 60;
  MakeDir("c/empty");
  MakeDir("c/full");
  for (int i = 0; i < kEntries - kLinks - kDirectories; ++i)
    MakeFile("c/full/file" + std::to_string(i) + ".txt", "x");
  for (int i = 0; i < kDirectories; ++i)
    MakeDir("c/full/dir" + std::to_string(i));
  for (int i = 0; i < kLinks; ++i)
    ASSERT_EQ(symlink(i % 2 == 0 ? "file1.txt" : "nowhere",
                      Host("c/full/link" + std::to_string(i)).c_str()),
              0);
  auto calls = [](const char* pattern, uint8_t mask, int* found) {
    *found = 0;
    int before = statusCalls;
    DosFindRecord record{};
    for (DosError e = DosFindFirst(pattern, mask, &record); e == kDosOk; e = DosFindNext(&record))
      ++*found;
    return statusCalls - before;
  };
  int found = 0;
  int empty = calls("C:\\EMPTY\\*.*", 0, &found);
  EXPECT_EQ(found, 0);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(calls("C:\\FULL\\*.*", 0, &found), empty + kLinks + kLinks / 2) << "pass " << pass;
    EXPECT_EQ(found, kEntries - kDirectories - kLinks / 2) << "broken links are system files";
  }
  EXPECT_GE(calls("C:\\FULL\\*.*", kFindDetails, &found), kEntries - kDirectories);
}

// A name looked up in a directory the session has read, large or small,
// costs no reading of it in a program that has not: the session's filter
// says which names it cannot hold, and one it holds is found by its likely
// spellings.
TEST_F(FindTest, TheSessionKnowsWhichNamesADirectoryLacks) {
  for (auto [files, name] : {std::pair{3000, "large"}, std::pair{20, "small"}}) {
    SCOPED_TRACE(name);
    std::string dir = std::string("c/") + name;
    std::string dos = std::string("C:\\") + name + "\\";
    MakeNumberedFiles(dir, "Prog", files);
    ListedByAnotherProgram(dir, dos);
    DosFindRecord record{};
    int before = directoryReads;
    std::string beyond = "PROG" + std::to_string(files) + ".COM";
    for (const std::string& file :
         {std::string("NOSUCH.COM"), std::string("nosuch"), beyond, std::string("PROG.EXE")})
      EXPECT_EQ(DosFindFirst(dos + file, 0, &record), kDosNoMoreFiles) << file;
    EXPECT_EQ(directoryReads - before, 0);
    std::string last = "PROG" + std::to_string(files - 1) + ".COM";
    for (const std::string& file : {last, std::string("prog17.com")}) {
      ASSERT_EQ(DosFindFirst(dos + file, 0, &record), kDosOk) << file;
      EXPECT_EQ(DosFindNext(&record), kDosNoMoreFiles) << file;
    }
    EXPECT_EQ(directoryReads - before, 0);
    MakeFile(dir + "/nosuch.com");
    ASSERT_EQ(DosFindFirst(dos + "NOSUCH.COM", 0, &record), kDosOk) << "a changed directory";
    EXPECT_STREQ(record.name, "NOSUCH.COM");
  }
}

// A program walks the directories of a whole PATH each time it starts a
// host program: the second walk finds every table still held.
TEST_F(FindTest, TheTablesOfAPathWalkStayCached) {
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    MakeDir("c/p" + std::to_string(i));
    MakeDir("c/p" + std::to_string(i) + "/bin");
    paths.push_back("C:\\P" + std::to_string(i) + "\\BIN");
  }
  for (int i = 0; i < 12; ++i)
    MakeOld("c/p" + std::to_string(i));
  MakeOld("c");
  DosForgetAllDirectories();
  for (int walk = 0; walk < 2; ++walk) {
    int before = anyDirectoryReads;
    int statusesBefore = statusCalls;
    for (const std::string& path : paths)
      EXPECT_FALSE(DosHostPath(path).empty()) << path;
    EXPECT_EQ(anyDirectoryReads - before, walk == 0 ? 13 : 0) << "walk " << walk;
    // Each directory on the way is asked its status once: C: and C:\Pn.
    if (walk == 1) {
      EXPECT_EQ(statusCalls - statusesBefore, 2 * 12);
    }
  }
}

// A path through a directory the session has read, large or small, is
// resolved by a status call or two in a program that has not read it:
// neither an absent name nor one that is there, in whatever case it is
// typed, reads it again. A name with a twin (README beside Readme) still
// takes the reading, and still reaches neither.
TEST_F(FindTest, APathThroughADirectoryIsResolvedWithoutReadingIt) {
  for (auto [files, name] : {std::pair{3000, "large"}, std::pair{20, "small"}}) {
    SCOPED_TRACE(name);
    std::string dir = std::string("c/") + name;
    std::string dos = std::string("C:\\") + name + "\\";
    MakeNumberedFiles(dir, "prog", files);
    MakeDir(dir + "/Sub");
    MakeFile(dir + "/Sub/in.txt", "inside");
    MakeFile(dir + "/README");
    MakeFile(dir + "/Readme");
    MakeFile(dir + "/mIxEd.txt", "12345");
    ListedByAnotherProgram(dir, dos);
    DosFindRecord record{};
    int before = directoryReads;
    struct Case {
      std::string path;
      DosError result;
    };
    const Case cases[] = {
        {dos + "PROG17.COM", kDosOk},
        {dos + "Prog" + std::to_string(files - 1) + ".com", kDosOk},
        {dos + "SUB\\IN.TXT", kDosOk},
        {dos + "NOSUCH.COM", kDosFileNotFound},
        {dos + "NOSUCH\\IN.TXT", kDosPathNotFound},
        {dos + "PROG17.COM\\IN.TXT", kDosPathNotFound},
    };
    for (const Case& c : cases) {
      DosHandle h = 0;
      EXPECT_EQ(DosOpenFile(c.path, DosOpenMode::kRead, &h), c.result) << c.path;
      if (c.result == kDosOk) {
        EXPECT_EQ(DosCloseFile(h), kDosOk);
      }
    }
    ASSERT_EQ(DosFindFirst(dos + "prog17.com", kFindDetails, &record), kDosOk);
    EXPECT_STREQ(record.name, "PROG17.COM");
    EXPECT_NE(DosFoundIdentity(record), 0u);
    EXPECT_EQ(DosFindNext(&record), kDosNoMoreFiles);
    EXPECT_EQ(directoryReads - before, 0);
    uint8_t attributes = 0;
    EXPECT_EQ(DosGetFileAttributes(dos + "README", &attributes), kDosFileNotFound);
    EXPECT_EQ(directoryReads - before, 1);
    // A spelling not tried is found by reading the directory.
    DosForgetAllDirectories();
    ASSERT_EQ(DosFindFirst(dos + "MIXED.TXT", kFindDetails, &record), kDosOk);
    EXPECT_EQ(uint32_t{record.size}, 5u);
    EXPECT_EQ(directoryReads - before, 2);
  }
}
