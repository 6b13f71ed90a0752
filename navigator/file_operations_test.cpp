/*
 * Presses Del in whole navigation passes and compares the screen, the host files and the
 * navigator's state. A test creates files, picks the starting highlight with remember and feeds
 * key steps to runPass. The result holds one screen image for the start and one after a key step
 * that leaves the pass running, so the number of images shows whether the pass ended.
 */
#include "navigator/file_operations.h"

#include <gtest/gtest.h>

#include "navigator/navigator_test_fixture.h"

namespace {

class FileOperationsTest : public NavigatorTest {
 protected:
  using Names = std::vector<std::string>;
  // Reads only the first file column, rows 4 to 19, and stops at the first empty field, so it
  // returns at most 16 names.
  static Names filesShown(const ScreenImage& s) {
    Names names;
    for (int y = 4; y <= 19 && !FieldAt(s, 17, y).empty(); ++y)
      names.push_back(FieldAt(s, 17, y));
    return names;
  }
};

TEST_F(FileOperationsTest, DelAsksWhileTheSafetyIsOnAndDeletesAtOnceWhenOff) {
  struct Case {
    const char* highlighted;
    std::vector<std::string> keySteps;
    Names left;
    std::pair<int, int> highlight;  // afterwards
  };
  // Files start at row 4 of column 17, so {17, 5} is the second file. Deleting b.txt leaves the
  // highlight on that row, now c.txt; deleting c.txt on row 6 pulls it back to row 5. In the last
  // case Ins turns the safety off first, so Del needs no answer.
  const Case cases[] = {
      {"b.txt", {"{Del}", "n"}, {"a.txt", "b.txt", "c.txt"}, {17, 5}},
      {"b.txt", {"{Del}", "y"}, {"a.txt", "c.txt"}, {17, 5}},
      {"c.txt", {"{Del}", "Y"}, {"a.txt", "b.txt"}, {17, 5}},
      {"a.txt", {"{Ins}{Del}"}, {"b.txt", "c.txt"}, {17, 4}},
  };
  for (const Case& c : cases) {
    makeFiles({"a.txt", "b.txt", "c.txt"});
    navigator.deleteSafety = true;
    remember(c.highlighted);
    std::vector<ScreenImage> s = runPass(c.keySteps);
    // Two key steps mean that the question was asked: s[1] is the screen between Del and the
    // answer.
    if (c.keySteps.size() == 2) {
      EXPECT_EQ(RowText(s[1], 23, 2, 8), "Delete?") << c.highlighted;
    }
    EXPECT_EQ(filesShown(s.back()), c.left) << c.highlighted;
    EXPECT_EQ(highlightAt(s.back()), c.highlight) << c.highlighted;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      bool listed = std::find(c.left.begin(), c.left.end(), name) != c.left.end();
      EXPECT_EQ(fs::exists(driveC / name), listed) << name;
    }
  }
  // The Ins of the last case is still in force, since the safety outlives the pass.
  EXPECT_EQ(RowText(runPass({}).front(), 1, 67, 80), "Del Safety OFF");
}

TEST_F(FileOperationsTest, KeysTypedAheadDoNotDeleteTheItemsThatFollow) {
  makeFiles({"a.txt", "b.txt", "c.txt"});
  navigator.deleteSafety = false;
  remember("a.txt");
  // The three keys arrive as one step. The first deletion reads the other two from the queue, so
  // only a.txt goes.
  std::vector<ScreenImage> s = runPass({"{Del}{Del}{Del}"});
  EXPECT_EQ(filesShown(s.back()), (Names{"b.txt", "c.txt"}));
}

TEST_F(FileOperationsTest, EmptyingASubdirectoryMovesToItsParentWithTheSafetyOn) {
  makeFiles({"work/tmp/only.txt", "work/a.txt"});
  enter("C:\\WORK\\TMP");
  remember("only.txt");
  navigator.deleteSafety = false;
  std::vector<ScreenImage> s = runPass({"{Del}"});
  EXPECT_EQ(s.size(), 1u) << "the pass ended";
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\WORK\\");
  EXPECT_TRUE(navigator.deleteSafety);
  ScreenImage parent = runPass({}).front();
  std::pair<int, int> at = highlightAt(parent);
  EXPECT_EQ(FieldAt(parent, at.first, at.second), "TMP");
  EXPECT_EQ(RowText(parent, 1, 68, 80), "Del Safety ON");
}

TEST_F(FileOperationsTest, RefusedDeletionsShowTheirMessageAndKeepTheListing) {
  makeFiles({"sub/keep/x.txt", "sub/locked.txt"});
  // Without write permission the host file counts as read-only, which makes DeleteFile refuse it.
  fs::permissions(driveC / "sub/locked.txt", fs::perms::owner_write, fs::perm_options::remove);
  enter("C:\\SUB");
  navigator.deleteSafety = false;
  struct Case {
    const char* highlighted;
    const char* message;
  };
  const Case cases[] = {
      {"locked.txt", "File can not be deleted.  Probably read-only."},
      {"KEEP", "Directory can not be deleted.  Either read-only or not empty"},
      {"..", "Directory can not be deleted.  Either read-only or not empty"},
  };
  for (const Case& c : cases) {
    remember(c.highlighted);
    std::vector<ScreenImage> s = runPass({"{Del}", " "});
    // The start, the message box, and the listing after the blank has closed the box: the pass is
    // still running.
    ASSERT_EQ(s.size(), 3u) << c.highlighted;
    EXPECT_EQ(BoxText(s[1]), c.message);
    EXPECT_EQ(FieldAt(s[2], 2, 5), "KEEP");
    EXPECT_EQ(FieldAt(s[2], 17, 4), "locked.txt");
    EXPECT_EQ(navigator.currentDirectory.str(), "C:\\SUB\\");
  }
}

TEST_F(FileOperationsTest, DelOnTheParentOfAnOtherwiseEmptyDirectoryLeavesIt) {
  makeDirectories({"empty"});
  enter("C:\\EMPTY");
  navigator.deleteSafety = false;
  // Only ".." is listed here. Its removal is refused, yet the check for an emptied directory that
  // follows still holds, so the navigator moves to the parent.
  std::vector<ScreenImage> s = runPass({"{Del}", " "});
  EXPECT_EQ(BoxText(s[1]), "Directory can not be deleted.  Either read-only or not empty");
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\");
}

TEST_F(FileOperationsTest, DeletingAMarkedFileRemovesItsMark) {
  makeFiles({"a.txt", "b.txt", "c.txt"});
  navigator.deleteSafety = false;
  remember("a.txt");
  runPass({"++"});
  remember("a.txt");
  runPass({"{Del}"});
  EXPECT_EQ(listOf(navigator.markList), (Names{"C:\\", "b.txt"}));
  // The highlight already lies on b.txt, which moved up into the place of a.txt. Deleting it takes
  // the last marked name, and the directory entry goes with it.
  runPass({"{Del}"});
  EXPECT_EQ(ListCount(navigator.markList), 0);
  EXPECT_EQ(filesShown(runPass({}).front()), (Names{"c.txt"}));
}

TEST_F(FileOperationsTest, DeletingTheLastFileOfTheRootLeavesAnEmptyPane) {
  makeFiles({"only.txt"});
  navigator.deleteSafety = false;
  std::vector<ScreenImage> s = runPass({"{Del}"});
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\");
  // The literal is split so that the hexadecimal escape does not take the 0 as a further digit.
  EXPECT_EQ(RowText(s.back(), 20, 75, 79),
            "\xC4\xC4\xC4\xC4"
            "0");
  EXPECT_EQ(highlightAt(s.back()), std::make_pair(0, 0));
}

}  // namespace
