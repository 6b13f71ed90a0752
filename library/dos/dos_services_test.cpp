/*
 * Runs the DOS services against two temporary host directories mapped as drives C: and D:. The
 * drive map, the probe variables and the host's current directory are set before one session
 * starts, and the tests share that session. Tests that change a directory or delete files
 * therefore work on common state, and their paths name the drive.
 */
#include "library/dos/dos_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/dos/dos_search.h"
#include "platform/dos/drives.h"
#include "platform/dos/find.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path makeTempDir() {
  return MakeScratchDirectory("zarn-dos");
}

void writeFile(const fs::path& p, const std::string& content) {
  std::ofstream(p) << content;
}

// Drive C: and D: are fresh temporary directories; C: is current. C: holds
// FILE.TXT (5 bytes), .hidden and SUB with A.TXT, B.TXT and INNER; D: holds DEEP.
class DosServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    c_ = makeTempDir();
    d_ = makeTempDir();
    writeFile(c_ / "FILE.TXT", "hello");
    writeFile(c_ / ".hidden", "x");
    fs::create_directories(c_ / "SUB" / "INNER");
    writeFile(c_ / "SUB" / "A.TXT", "a");
    writeFile(c_ / "SUB" / "B.TXT", "bbb");
    fs::create_directories(d_ / "DEEP");
    std::string drives = "C=" + c_.string() + ";D=" + d_.string();
    setenv("ZARN_DRIVES", drives.c_str(), 1);
    // Two spellings of one name: the one that comes first in the block wins.
    setenv("Zarn_Probe", "First Value", 1);
    setenv("ZARN_PROBE", "second", 1);
    fs::current_path(c_);
    DosSessionStart(DosSessionOptions{});
  }

  // The process leaves the C: directory before it is removed, so that its current directory is not
  // one that has been deleted.
  static void TearDownTestSuite() {
    DosSessionShutdown();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(c_);
    fs::remove_all(d_);
  }

  static fs::path c_;
  static fs::path d_;
};

fs::path DosServicesTest::c_;
fs::path DosServicesTest::d_;

// Compares with letter case, unlike GetEnvironment, so the two spellings of the probe variable can
// be told apart. Numbers start at 1, and 0 means not found.
int indexOf(std::string_view prefix) {
  for (int n = 1; n <= EnvironmentCount(); ++n)
    if (EnvironmentString(n).view().starts_with(prefix))
      return n;
  return 0;
}

TEST_F(DosServicesTest, EnvironmentIsSearchedWithoutRegardToCaseAndTheFirstMatchWins) {
  int mixed = indexOf("Zarn_Probe=");
  int upper = indexOf("ZARN_PROBE=");
  ASSERT_GT(mixed, 0);
  ASSERT_GT(upper, 0);
  // The order of the two spellings in the block is not assumed: the expected value follows from
  // whichever has the lower number.
  const char* first = mixed < upper ? "First Value" : "second";
  EXPECT_EQ(GetEnvironment("zarn_probe"), first);
  EXPECT_EQ(GetEnvironment("ZARN_PROBE"), first);
  EXPECT_EQ(GetEnvironment("ZARN_PROB"), "") << "the name must be followed by =";
  EXPECT_EQ(GetEnvironment("NO_SUCH_VARIABLE_HERE"), "");
  // An empty name searches for a string that starts with "=" and finds none here.
  EXPECT_EQ(GetEnvironment(""), "");

  int count = EnvironmentCount();
  // Numbers run from 1 to the count, so the last one must give a string and the numbers just
  // outside give empty ones.
  EXPECT_FALSE(EnvironmentString(count).empty());
  EXPECT_TRUE(EnvironmentString(count + 1).empty());
  EXPECT_TRUE(EnvironmentString(0).empty());

  ReadCommandProcessorPath();
  EXPECT_FALSE(CommandProcessorPath.empty());
  EXPECT_EQ(CommandProcessorPath, GetEnvironment("comspec"));
}

TEST_F(DosServicesTest, DirectoryOfDriveEndsInOneBackslash) {
  EXPECT_EQ(CurrentDriveLetter(), 'C');
  ASSERT_EQ(DosChangeDirectory("D:\\DEEP"), kDosOk);  // D: is not the current drive
  struct Case {
    char letter;
    const char* expected;
  };
  // Q: is not mapped, so asking for its directory fails and the bare root form remains; "1" is
  // outside A to Z and DOS is not asked at all. Lower-case letters come back in upper case.
  const Case atRoot[] = {{'C', "C:\\"},       {'c', "C:\\"}, {'D', "D:\\DEEP\\"},
                         {'d', "D:\\DEEP\\"}, {'Q', "Q:\\"}, {'1', "1:\\"}};
  for (const Case& k : atRoot)
    EXPECT_EQ(DirectoryOfDrive(k.letter), k.expected) << k.letter;

  ASSERT_EQ(DosChangeDirectory("C:\\SUB\\INNER"), kDosOk);
  EXPECT_EQ(DirectoryOfDrive('C'), "C:\\SUB\\INNER\\");
  EXPECT_EQ(CurrentDriveLetter(), 'C');
  // Puts C: back at its root, where the session began, for the tests that follow.
  ASSERT_EQ(DosChangeDirectory("C:\\"), kDosOk);
}

TEST_F(DosServicesTest, RootPaths) {
  struct Case {
    const char* path;
    bool root;
  };
  // Near misses surround the rule of an empty rest or two characters ending in a colon: "AB" lacks
  // the colon, "ABC:" is too long, and ":\" leaves a single character.
  const Case cases[] = {{"", true},     {"\\", true},        {"C:", true},        {"C:\\", true},
                        {"c:\\", true}, {"C:\\WORK", false}, {"C:\\\\", false},   {"WORK", false},
                        {"AB", false},  {"ABC:", false},     {"\\WORK\\", false}, {":\\", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsRootPath(c.path), c.root) << '"' << c.path << '"';
}

TEST_F(DosServicesTest, ExistenceTestsByEntryKind) {
  // The host name .hidden is not used as a DOS path; the DOS layer is asked which name it gives
  // the file.
  std::string hidden = DosPathOfHost((c_ / ".hidden").string());
  ASSERT_FALSE(hidden.empty());
  struct Case {
    std::string path;
    bool path_, file, directory;
  };
  // The hidden file separates the masks: PathExists admits hidden entries, FileExists does not. A
  // pattern counts as existing when something matches it. Roots, the empty path included, are
  // directories and never files.
  const Case cases[] = {
      {"C:\\SUB", true, false, true},
      {hidden, true, false, false},
      {"C:\\FILE.TXT", true, true, false},
      {"c:\\file.txt", true, true, false},
      {"C:\\SUB\\A.TXT", true, true, false},
      {"C:\\SUB\\*.TXT", true, true, false},
      {"C:\\NOPE", false, false, false},
      {"C:\\NOPE\\A.TXT", false, false, false},
      {"Q:\\FILE.TXT", false, false, false},
      {"C:\\", true, false, true},
      {"", true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path), c.path_) << c.path;
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryExists(c.path), c.directory) << c.path;
  }
}

TEST_F(DosServicesTest, DeleteFileReportsTheDosCode) {
  writeFile(c_ / "GONE.TXT", "x");
  writeFile(c_ / "LOCKED.TXT", "x");
  // On a POSIX host, deleting depends on the directory's permissions and not on the file's, so
  // code 5 shows that a write-protected file is refused by the DOS rule.
  fs::permissions(c_ / "LOCKED.TXT",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(DeleteFile("C:\\GONE.TXT"), 0);
  EXPECT_FALSE(fs::exists(c_ / "GONE.TXT"));
  EXPECT_EQ(DeleteFile("C:\\GONE.TXT"), 2);
  EXPECT_EQ(DeleteFile("C:\\LOCKED.TXT"), 5);
  EXPECT_TRUE(fs::exists(c_ / "LOCKED.TXT"));
}

TEST_F(DosServicesTest, FindNextContinuesTheSearchOfFindFirst) {
  SearchRecord r;
  std::vector<std::string> names;
  // The record r carries the search state from call to call, so the same one must be handed to
  // FindNext. LastDosError is read right after each call and ends the loop at 18.
  for (FindFirst("C:\\SUB\\*.*", kAttrDirectory | kFindDetails, r); LastDosError == 0;
       FindNext(r)) {
    names.push_back(r.name.str());
    if (r.name == "B.TXT") {
      EXPECT_EQ(r.size, 3u);
      EXPECT_EQ(r.attr, kAttrArchive);
      // A DOS date keeps the years since 1980 above 4 bits of month and 5 bits of day: shifting by
      // 16 yields the date word and by 9 the year, so 2020 is stored as 40.
      EXPECT_GE((r.time >> 16 >> 9) + 1980, 2020u) << "the date is the high word";
    }
    if (r.name == "INNER") {
      EXPECT_EQ(r.attr, kAttrDirectory);
    }
    // Stops a search that repeats its entries instead of ending.
    ASSERT_LT(names.size(), 10u);
  }
  EXPECT_EQ(LastDosError, 18);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.TXT", "B.TXT", "INNER"}));

  // With mask 0 the same directory yields only its two files; ".", ".." and INNER are passed over,
  // and the third call already reports 18.
  FindFirst("C:\\SUB\\*.*", 0, r);
  EXPECT_EQ(r.name, "A.TXT");
  FindNext(r);
  EXPECT_EQ(r.name, "B.TXT");
  FindNext(r);
  EXPECT_EQ(LastDosError, 18) << "directories are not ordinary files";

  FindFirst("C:\\SUB\\*.BAK", 0, r);
  EXPECT_NE(LastDosError, 0);
}

}  // namespace
