/*
 * Checks the navigator's state functions against emptied drives C: and D: and a listing written
 * straight into the buffer, without running a navigation pass. The fixture obtains the buffer for
 * each test and list() fills it and sets the last indexes. The tests then compare the cursor, the
 * remembered selection and the current directory with what is expected.
 */
#include "navigator/navigator_state.h"

#include <gtest/gtest.h>

#include "library/dos/dos_services.h"
#include "navigator/navigator_test_fixture.h"

namespace {

TEST(DirectoryDepth, CountsLevelsBelowTheRoot) {
  EXPECT_EQ(directoryDepth("C:\\"), 0);
  EXPECT_EQ(directoryDepth("C:\\DOS\\"), 1);
  EXPECT_EQ(directoryDepth("C:\\DOS\\UTIL\\"), 2);
}

class NavigatorStateTest : public NavigatorTest {
 protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    DosAlloc(pass.listingBuffer, kListingBytes);
    ASSERT_FALSE(pass.listingBuffer.isNull());
  }
  void TearDown() override {
    DosFree(pass.listingBuffer);
    NavigatorTest::TearDown();
  }
  // A listing of directories (entries 0..) and files (entries 256..).
  void list(const std::vector<std::string>& dirs, const std::vector<std::string>& files) {
    // The pre-increments need a start one below each range: -1 puts the first directory at 0, 255
    // the first file at 256.
    navigator.lastDirIndex = -1;
    for (const std::string& d : dirs)
      setListingEntry(pass, ++navigator.lastDirIndex, d);
    navigator.lastFileIndex = 255;
    for (const std::string& f : files)
      setListingEntry(pass, ++navigator.lastFileIndex, f);
  }
  NavigationPass pass;
};

TEST_F(NavigatorStateTest, StartUpDescribesTheCurrentDirectoryAndSeesAutomenuOnce) {
  makeDirectories({"dos/util"});
  makeFiles({"AUTOMENU.BAT"});
  // Two levels down, while AUTOMENU.BAT is in the root: start-up has to find it from anywhere on
  // the drive.
  enter("C:\\DOS\\UTIL");
  startNavigatorState();
  EXPECT_EQ(navigator.currentDrive, 'C');
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\DOS\\UTIL\\");
  EXPECT_TRUE(navigator.automenuPresent);
  EXPECT_EQ(navigator.matchPattern.str(), "*.*");
  EXPECT_TRUE(navigator.deleteSafety);
}

TEST_F(NavigatorStateTest, DriveSelectionsGrowToTheDriveAndStopWhenTheHeapRefuses) {
  navigator.currentDrive = 'E';
  EXPECT_TRUE(currentSelection().empty());
  EXPECT_EQ(ListCount(navigator.driveSelections), 5);

  // Uses up the heap to the last granule, so that the appends towards entry 26, the one for Z, are
  // refused.
  while (HeapAlloc(kHeapGranule) != kNullRef) {
  }
  navigator.currentDrive = 'Z';
  EXPECT_FALSE(fillDriveSelections());
  EXPECT_TRUE(currentSelection().empty());
  pass.cursorIndex = 256;
  list({}, {"a.txt"});
  rememberSelection(pass);  // must neither loop nor store anything
  EXPECT_LT(ListCount(navigator.driveSelections), 26);
}

TEST_F(NavigatorStateTest, RestoreSelectionFindsTheRememberedNameExactly) {
  struct Case {
    const char* remembered;
    std::vector<std::string> dirs, files;
    int16_t cursor;
  };
  // b.txt is the second file, hence 256 + 1 = 257; the stored path matches TMP at index 2. The
  // other rows walk through the fallbacks: first directory, first file, nowhere.
  const Case cases[] = {
      {"b.txt", {"..", "SUB"}, {"a.txt", "b.txt"}, 257},
      {"C:\\WORK\\TMP", {"..", "SRC", "TMP"}, {"a.txt"}, 2},
      {"README.TXT", {"..", "SUB"}, {"readme.txt"}, 0},  // case matters
      {"gone.txt", {"..", "SUB"}, {"a.txt"}, 0},
      {"gone.txt", {}, {"a.txt"}, 256},
      {"gone.txt", {}, {}, -1},
      {"", {}, {"a.txt"}, 256},
  };
  for (const Case& c : cases) {
    list(c.dirs, c.files);
    remember(c.remembered);
    restoreSelection(pass);
    EXPECT_EQ(pass.cursorIndex, c.cursor) << c.remembered;
  }
}

TEST_F(NavigatorStateTest, RememberSelectionStoresTheHighlightedNameOrNothing) {
  list({"..", "SUB"}, {"a.txt"});
  // The -1 round comes last, so the empty name has to overwrite a.txt rather than meet an entry
  // that is still empty.
  for (auto [cursor, name] :
       {std::pair<int16_t, const char*>{1, "SUB"}, {256, "a.txt"}, {-1, ""}}) {
    pass.cursorIndex = cursor;
    rememberSelection(pass);
    EXPECT_EQ(currentSelection().str(), name);
  }
}

TEST_F(NavigatorStateTest, ChangeDirectoryRemembersTheDirectoryLeftGoingUp) {
  makeDirectories({"work/tmp", "data"}, driveC);
  makeDirectories({"data"}, driveD);
  enter("C:\\WORK\\TMP");
  struct Step {
    const char* target;
    const char* directory;
    const char* selection;
  };
  const Step moves[] = {
      {"..", "C:\\WORK\\", "C:\\WORK\\TMP"},
      {"TMP", "C:\\WORK\\TMP\\", ""},
      {"\\", "C:\\", ""},
      {"D:\\DATA", "D:\\DATA\\", ""},
      {"C:", "C:\\", ""},
  };
  for (const Step& s : moves) {
    EXPECT_TRUE(changeDirectory(s.target)) << s.target;
    EXPECT_EQ(navigator.currentDirectory.str(), s.directory) << s.target;
    EXPECT_EQ(currentSelection().str(), s.selection) << s.target;
  }
}

TEST_F(NavigatorStateTest, RefusedChangeIsShownAndLeavesEverythingAsItWas) {
  makeDirectories({"work"});
  enter("C:\\WORK");
  remember("a.txt");
  // GONE fails on the current drive, D:\NOWHERE only after the drive has been switched, and the Q:
  // targets at the switch itself.
  for (const char* target : {"GONE", "D:\\NOWHERE", "Q:", "Q:\\X"}) {
    std::string box;
    onKeysExhausted = [&box] {
      box = RowText(24, 2, 40);
      // The message waits for a key; the blank lets ShowError return.
      HeadlessPushText(" ");
    };
    EXPECT_FALSE(changeDirectory(target)) << target;
    EXPECT_EQ(box.substr(0, 29), "Directory can not be entered.") << target;
    EXPECT_EQ(navigator.currentDirectory.str(), "C:\\WORK\\") << target;
    // Asks DOS itself, since the navigator's record could look right with the wrong drive still
    // selected.
    EXPECT_EQ(DirectoryOfDrive(CurrentDriveLetter()).str(), "C:\\WORK\\") << target;
    EXPECT_EQ(currentSelection().str(), "a.txt") << target;
  }
}

}  // namespace
