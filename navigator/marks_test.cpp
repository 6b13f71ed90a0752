/*
 * Feeds keys to navigation passes and checks the mark list, the colours of marked items, the Alt-M
 * jumps and the editing of the match pattern. enter sets the directory and remember the item that
 * the next pass highlights. runPass returns one screen image for the start and one after a key
 * step that leaves the pass running. Marks outlive a pass, so the later passes of a test build on
 * the earlier ones.
 */
#include "navigator/marks.h"

#include <gtest/gtest.h>

#include "navigator/navigator_test_fixture.h"

namespace {

class MarksTest : public NavigatorTest {
 protected:
  using Names = std::vector<std::string>;
};

TEST_F(MarksTest, MarkingKeepsOrderAndUnmarkingTheLastDropsTheDirectory) {
  makeDirectories({"work"});
  makeFiles({"work/a.txt", "work/b.txt", "work/c.txt"});
  enter("C:\\WORK");
  remember("a.txt");
  // The highlight moves on after a mark, so three keys mark three files in listing order.
  runPass({"+++"});
  EXPECT_EQ(listOf(navigator.markList), (Names{"C:\\WORK\\", "a.txt", "b.txt", "c.txt"}));
  remember("b.txt");
  runPass({"-"});
  EXPECT_EQ(listOf(navigator.markList), (Names{"C:\\WORK\\", "a.txt", "c.txt"}));
  remember("a.txt");
  // Unmarking a.txt moves the highlight to b.txt, which has no mark any more, so Down steps over
  // it to c.txt. Removing that last name also removes the directory entry.
  runPass({"-{Down}-"});
  EXPECT_EQ(ListCount(navigator.markList), 0);
}

TEST_F(MarksTest, MarkingElsewhereDropsTheOldMarksSilently) {
  makeDirectories({"work", "dos"});
  makeFiles({"work/a.txt", "dos/d.txt"});
  enter("C:\\WORK");
  remember("a.txt");
  runPass({"+"});
  enter("C:\\DOS");
  remember("d.txt");
  std::vector<ScreenImage> s = runPass({"+"});
  EXPECT_EQ(s.size(), 2u) << "no message box waited for a key";
  EXPECT_EQ(listOf(navigator.markList), (Names{"C:\\DOS\\", "d.txt"}));
}

TEST_F(MarksTest, TheHighlightMovesOnButNotFromTheLastDirectoryIntoTheFiles) {
  makeDirectories({"sub/a", "sub/b"});
  makeFiles(numbered("sub/f", 20, ".txt"));
  enter("C:\\SUB");
  struct Case {
    const char* start;
    std::pair<int, int> marked;  // where the item is drawn
    uint8_t markedAttr;          // highlighted and marked, or marked
    std::pair<int, int> highlight;
  };
  // A column holds 16 items, on rows 4 to 19. "..", A and B take rows 4 to 6 of the directory
  // pane. The file numbers start at 000, so f015.txt is the sixteenth file, on row 19, and
  // f016.txt opens the next column at {33, 4}.
  const Case cases[] = {
      {"B", {2, 6}, 0xF0, {2, 6}},            // the last directory keeps the highlight
      {"f015.txt", {17, 19}, 0x09, {33, 4}},  // the last file of column 0: top of column 1
  };
  for (const Case& c : cases) {
    remember(c.start);
    std::vector<ScreenImage> s = runPass({"+"});
    EXPECT_EQ(highlightAt(s.back()), c.highlight) << c.start;
    EXPECT_EQ(AttrAt(s.back(), c.marked.first, c.marked.second), c.markedAttr) << c.start;
  }
}

TEST_F(MarksTest, MarkedColoursOnlyInTheMarksDirectory) {
  // Both directories hold the same names, so a mark matched by name alone would show up in the
  // wrong one. Four columns of 16 show 64 files, so 70 also force the pane to scroll.
  makeFiles(numbered("one/f", 70, ".txt"));
  makeFiles(numbered("two/f", 70, ".txt"));
  enter("C:\\ONE");
  remember("f001.txt");
  runPass({"+"});
  remember("f066.txt");
  runPass({"+"});
  remember("f003.txt");
  ScreenImage here = runPass({}).front();
  EXPECT_EQ(AttrAt(here, 17, 5), 0x09) << "f001.txt, marked";
  EXPECT_EQ(AttrAt(here, 17, 6), 0x07);
  EXPECT_EQ(AttrAt(here, 17, 7), 0x70);

  enter("C:\\TWO");
  remember("f066.txt");
  // With f066.txt highlighted the last column starts at f064.txt, which puts f066.txt on row 6.
  // Four columns to the left is 64 files back, f002.txt, and f001.txt is in view again on row 5.
  std::vector<ScreenImage> there = runPass({"{Left}{Left}{Left}{Left}"});
  EXPECT_EQ(AttrAt(there[0], 65, 6), 0x70) << "f066.txt highlighted, not marked here";
  EXPECT_EQ(AttrAt(there[1], 17, 5), 0x07) << "f001.txt, not marked here";
  for (int x : {17, 33, 49, 65}) {
    for (int y = 4; y <= 19; ++y) {
      uint8_t attr = AttrAt(there[1], x, y);
      // Only the plain and the highlight colour may appear; 0x09 or 0xF0 would be a marked item.
      EXPECT_TRUE(attr == 0x07 || attr == 0x70) << x << "," << y;
    }
  }
}

TEST_F(MarksTest, RefusalsAreShownAndChangeNothing) {
  makeDirectories({"sub"});
  makeFiles({"sub/a.txt"});
  enter("C:\\SUB");
  struct Case {
    const char* start;
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"..", "+", "Parent directory can not be marked."},
      {"a.txt", "-", "This item has not been marked."},
      {"a.txt", "{AltU}", "No files or directories have been marked."},
  };
  for (const Case& c : cases) {
    remember(c.start);
    // The blank closes the message box, so the images are the start, the box and the screen after
    // it.
    std::vector<ScreenImage> s = runPass({c.keys, " "});
    ASSERT_EQ(s.size(), 3u) << c.keys;
    EXPECT_EQ(BoxText(s[1]), c.message) << c.keys;
    EXPECT_EQ(ListCount(navigator.markList), 0) << c.keys;
  }
  remember("a.txt");
  // a.txt is the last file, so the highlight stays on it and the second "+" meets an item already
  // marked.
  std::vector<ScreenImage> s = runPass({"+", "+", " "});
  EXPECT_EQ(BoxText(s[2]), "This item is already marked.");
  EXPECT_EQ(listOf(navigator.markList), (Names{"C:\\SUB\\", "a.txt"}));
  runPass({"{AltU}"});
  EXPECT_EQ(ListCount(navigator.markList), 0);
}

TEST_F(MarksTest, AltMJumpsBetweenDrivesAndBack) {
  makeDirectories({"dos"});
  makeFiles({"data/r.txt"}, driveD);
  // Sets the current directory of drive D only; the drive itself is selected by the next call,
  // where 0 is A, 2 is C and 3 is D.
  DosChangeDirectory("D:\\DATA");
  DosSelectDrive(3);
  remember("r.txt");
  runPass({"+"});
  DosSelectDrive(2);
  enter("C:\\DOS");
  runPass({"{AltM}"});
  EXPECT_EQ(navigator.currentDirectory.str(), "D:\\DATA\\");
  // Kept without the trailing backslash, the form in which a directory change takes it. The second
  // Alt-M uses it and empties it.
  EXPECT_EQ(navigator.returnDirectory.str(), "C:\\DOS");
  runPass({"{AltM}"});
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\DOS\\");
  EXPECT_TRUE(navigator.returnDirectory.empty());

  // The marks' directory has gone: the jump is refused and shown.
  fs::remove_all(driveD / "data");
  std::vector<ScreenImage> s = runPass({"{AltM}", " "});
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(BoxText(s[1]), "Directory can not be entered.");
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\DOS\\");
}

TEST_F(MarksTest, AltMWithoutMarksSaysSoAndStays) {
  makeDirectories({"dos"});
  enter("C:\\DOS");
  std::vector<ScreenImage> s = runPass({"{AltM}", " "});
  EXPECT_EQ(BoxText(s[1]), "No items have been marked.");
  // The return directory is noted before the mark list is checked, so it is set even though the
  // jump is refused.
  EXPECT_EQ(navigator.returnDirectory.str(), "C:\\DOS");
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\DOS\\");
}

TEST_F(MarksTest, PatternEditedWithStarOrQuestionMark) {
  makeFiles({"a.exe", "b.bat", "c.com", "d.txt"});
  struct Case {
    const char* before;
    const char* keys;
    const char* after;
    bool passEnds;
    std::vector<std::string> listed;  // by the next pass
  };
  // The first key opens the pattern for editing and Ctrl-X empties it. Enter on an empty field
  // gives "*.*", and Esc keeps the old pattern. The pass ends only when the pattern has changed,
  // so entering "*.*" over "*.*" lets it run on. "*.!" lists the programs with b.bat and c.com
  // ahead of a.exe, not by name.
  const Case cases[] = {
      {"*.*", "?{CtrlX}!{Enter}", "*.!", true, {"b.bat", "c.com", "a.exe"}},
      {"*.!", "*{CtrlX}{Enter}", "*.*", true, {"a.exe", "b.bat", "c.com", "d.txt"}},
      {"*.*", "*{CtrlX}{Enter}", "*.*", false, {"a.exe", "b.bat", "c.com", "d.txt"}},
      {"*.*", "*{CtrlX}.!{Enter}", "*.!", true, {"b.bat", "c.com", "a.exe"}},
      {"*.TXT", "*{CtrlX}{Esc}", "*.TXT", false, {"d.txt"}},
      {"*.*", "*{CtrlX} d{Enter}", "d", true, {}},  // no blank in a pattern
      // Nor a drive or a path: Del would act on a same-named file here.
      {"*.*", "*{CtrlX}d:\\*.t/xt{Enter}", "d*.txt", true, {"d.txt"}},
  };
  for (const Case& c : cases) {
    navigator.matchPattern = c.before;
    std::vector<ScreenImage> s = runPass({c.keys});
    EXPECT_EQ(navigator.matchPattern.str(), c.after) << c.keys;
    EXPECT_EQ(s.size(), c.passEnds ? 1u : 2u) << c.keys;
    ScreenImage next = runPass({}).front();
    // Goes one past the expected names to see that the next field is empty.
    for (size_t i = 0; i <= c.listed.size(); ++i) {
      EXPECT_EQ(FieldAt(next, 17, 4 + i), i < c.listed.size() ? c.listed[i] : "") << c.keys;
    }
    if (navigator.matchPattern == "*.*") {
      EXPECT_EQ(RowText(next, 2, 1, 10), std::string(10, ' '));
    } else {
      EXPECT_EQ(RowText(next, 2, 1, 27), "Current matching PATTERN = ");
      EXPECT_EQ(FieldAt(next, 28, 2), c.after);
    }
  }
}

}  // namespace

namespace {

TEST_F(MarksTest, HeapRunningOutNeverLeavesTheDirectoryEntryAlone) {
  makeFiles({"subdir/a.txt"});
  enter("C:\\SUBDIR");
  remember("a.txt");
  // Exhaust the heap, then free two neighbouring granules: 16 bytes are left,
  // room for the directory's text ("C:\SUBDIR\" takes 16) but not the name.
  std::vector<HeapRef> taken;
  for (HeapRef r; (r = HeapAlloc(kHeapGranule)) != kNullRef;)
    taken.push_back(r);
  ASSERT_GE(taken.size(), 2u);
  // The two blocks are neighbours, so once free they join into a single block of 16 bytes.
  HeapFree(taken[taken.size() - 2], kHeapGranule);
  HeapFree(taken[taken.size() - 1], kHeapGranule);
  // Exactly kRoomForAMark, so markItem passes its first room check and fails only when it appends
  // the name. That reaches the branch which takes the lone directory entry out again.
  ASSERT_EQ(HeapMaxAvail(), 16u);
  std::vector<ScreenImage> s = runPass({"+", " "});
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(BoxText(s[1]), "Insufficient room for more marks.");
  EXPECT_EQ(ListCount(navigator.markList), 0);
}

}  // namespace
