/*
 * Drives whole passes with typed keys and checks the captured screens, the beeps and the navigator
 * state left behind. runPass takes groups of keys and returns a screen from before each group,
 * plus one after the last if the pass is still running, so the number of screens tells whether a
 * key ended the pass. Tests that must act while a pass waits for input set onKeysExhausted and
 * call runNavigationScreen directly.
 */
#include "navigator/navigation_screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/support/dos_memory.h"
#include "navigator/navigator_test_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

class NavigationScreenTest : public NavigatorTest {};

// File columns stand at screen columns 17, 33, 49 and 65. Three Rights reach the fourth without
// moving the window; the next Right goes from index 304 to 320, so the window starts at f016 and
// the highlight stays at 65. One Left brings f000 back, and only the second Left moves the
// highlight, to 49.
TEST_F(NavigationScreenTest, FilesWindowMovesAtTheFourthColumnAndBack) {
  makeFiles(numbered("f", 100, ".txt"));
  std::vector<ScreenImage> s = runPass({"{Right}{Right}{Right}", "{Right}", "{Left}", "{Left}"});
  ASSERT_EQ(s.size(), 5u);
  struct Expect {
    const char* firstShown;
    int highlightColumn;
  };
  const Expect expect[] = {
      {"f000.txt", 17}, {"f000.txt", 65}, {"f016.txt", 65}, {"f000.txt", 65}, {"f000.txt", 49},
  };
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(FieldAt(s[i], 17, 4), expect[i].firstShown) << "screen " << i;
    EXPECT_EQ(highlightAt(s[i]), std::make_pair(expect[i].highlightColumn, 4)) << "screen " << i;
  }
  // Index 320 is the 65th file, which is f064 as the numbering starts at 0.
  EXPECT_EQ(FieldAt(s[2], 65, 4), "f064.txt");
  EXPECT_EQ(BeepCount(), 0);
}

TEST_F(NavigationScreenTest, KeysWithoutAnActionBeepAndChangeNothing) {
  makeDirectories({"a", "b"});
  makeFiles({"x.txt", "y.txt"});
  struct Case {
    const char* keys;
    int beeps;
  };
  const Case cases[] = {
      {"{Up}", 1},                 // first directory
      {"{Down}{Down}", 1},         // last directory
      {"{Left}", 1},               // Directories pane
      {"{Right}{Up}", 1},          // row 0 of a file column
      {"{Right}{Down}{Down}", 1},  // last file
      {"{Esc} ", 2},
      {"{AltE}", 0},
      {"fF", 0},  // an empty template
  };
  for (const Case& c : cases) {
    // Tones and the remembered name carry over between cases, so both are reset to count beeps
    // from the first item each time.
    SpeakerClearRecordedTones();
    remember("");
    std::vector<ScreenImage> s = runPass({c.keys});
    EXPECT_EQ(BeepCount(), c.beeps) << c.keys;
    EXPECT_TRUE(navigator.pendingCommand.empty()) << c.keys;
    EXPECT_EQ(s.size(), 2u) << c.keys << ": the pass went on";
  }
}

TEST_F(NavigationScreenTest, LettersAndEnterOnAFileLeaveTheirCommand) {
  makeFiles({"prog.exe", "notes.txt"});
  struct Case {
    const char* keys;
    const char* pending;
  };
  const Case cases[] = {
      {"d", "dir | scro >nul"}, {"e", "edlin ^B"},
      {"E", "edlin ^B"},        {"{Enter}", "ogle ^B"},  // notes.txt, the first file
      {"{Down}{Enter}", "^B"},                           // prog.exe
  };
  for (const Case& c : cases) {
    // A command left by the previous case would end the next pass on any key, even one that does
    // nothing.
    navigator.pendingCommand.clear();
    remember("");
    std::vector<ScreenImage> s = runPass({c.keys});
    // The marker ^B is still in the text: the pass stores the template and does not put the file
    // name in.
    EXPECT_EQ(navigator.pendingCommand.str(), c.pending) << c.keys;
    EXPECT_EQ(s.size(), 1u) << c.keys << ": the pass ended with the command";
  }
  // The last case entered prog.exe, so its name must have outlived the pass.
  EXPECT_EQ(currentSelection().str(), "prog.exe");
}

// Each case runs two passes: the first changes the directory, and the second must highlight the
// directory just left, or ".." after going down.
TEST_F(NavigationScreenTest, DirectoryKeysEnterLeaveAndRefuseAtTheRoot) {
  makeDirectories({"dos/util", "dos/bin"});
  struct Case {
    const char* start;
    const char* keys;
    const char* directory;
    const char* highlighted;  // in the next pass
  };
  const Case cases[] = {
      {"C:\\DOS\\UTIL", ".", "C:\\DOS\\", "UTIL"},
      {"C:\\DOS\\UTIL", "{Enter}", "C:\\DOS\\", "UTIL"},  // Enter on ".."
      {"C:\\DOS\\UTIL", "\\", "C:\\", "DOS"},
      {"C:\\DOS", "{Down}{Enter}", "C:\\DOS\\BIN\\", ".."},
  };
  for (const Case& c : cases) {
    enter(c.start);
    remember("");
    runPass({c.keys});
    EXPECT_EQ(navigator.currentDirectory.str(), c.directory) << c.keys;
    ScreenImage next = runPass({}).front();
    std::pair<int, int> at = highlightAt(next);
    EXPECT_EQ(FieldAt(next, at.first, at.second), c.highlighted) << c.keys;
  }

  enter("C:\\");
  for (const char* key : {".", "\\", "/"}) {
    // The blank dismisses the error box. Three screens therefore mean that the key showed the box
    // and the pass then went on in the root.
    std::vector<ScreenImage> s = runPass({key, " "});
    ASSERT_EQ(s.size(), 3u) << key;
    EXPECT_EQ(RowText(s[1], 24, 2, 27), "Already at root directory.") << key;
    EXPECT_EQ(navigator.currentDirectory.str(), "C:\\");
  }
}

// Removed from outside while listed: the next key brings the nearest parent
// that is still there, with one notice; the key does nothing to the names
// that were listed.
TEST_F(NavigationScreenTest, ARemovedDirectoryGivesWayToItsParentOnTheNextKey) {
  makeDirectories({"work/gone/deeper"});
  makeFiles({"work/kept.txt"});
  enter("C:\\WORK\\GONE\\DEEPER");
  std::string box;
  // The first call comes when the listing is on screen and the pass wants a key: it removes the
  // directory and then sends Del. The second call comes while the error box waits, so it can read
  // the box before dismissing it.
  onKeysExhausted = [&box] {
    fs::remove_all(driveC / "work" / "gone");
    PushNavigationKeys("{Del}");
    onKeysExhausted = [&box] {
      box = RowText(24, 2, 28);
      PushNavigationKeys(" ");
    };
  };
  runNavigationScreen();
  EXPECT_EQ(box, "Directory no longer exists.");
  std::vector<ScreenImage> next = runPass({});
  EXPECT_EQ(navigator.currentDirectory.str(), "C:\\WORK\\");
  ASSERT_EQ(next.size(), 1u) << "the notice is shown once";
  EXPECT_EQ(RowText(next[0], 4, 17, 24), "kept.txt");
  // Del must not have been carried over to the parent, where this file is now the one listed.
  EXPECT_TRUE(fs::exists(driveC / "work" / "kept.txt"));
}

// A directory that may be entered but not read (mode -wx) is listed empty,
// and the listing says why.
TEST_F(NavigationScreenTest, AnUnreadableDirectoryIsEmptyAndSaysSo) {
  makeFiles({"closed/hidden.txt"});
  fs::path top = driveC.parent_path();
  fs::perms topWas = fs::status(top).permissions();
  // The other user needs to pass through the parent directories to reach the closed one, so these
  // are opened first.
  fs::permissions(top, topWas | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(driveC, fs::perms::all);
  fs::permissions(driveC / "closed", fs::perms::owner_write | fs::perms::owner_exec |
                                         fs::perms::group_write | fs::perms::group_exec |
                                         fs::perms::others_write | fs::perms::others_exec);
  enter("C:\\CLOSED");
  // Run without privileges because a superuser could read the directory whatever its mode. A
  // failed ASSERT leaves only the lambda, so the modes below are still put back.
  bool held = AsUnprivilegedUser([this] {
    std::vector<ScreenImage> s = runPass({" "});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(RowText(s[0], 24, 2, 27), "Directory can not be read.");
    EXPECT_EQ(RowText(s[1], 4, 17, 26), std::string(10, ' '));
  });
  fs::permissions(driveC / "closed", fs::perms::owner_all);
  fs::permissions(top, topWas);
  enter("C:\\");
  EXPECT_TRUE(held);
}

TEST_F(NavigationScreenTest, TheCutListingNoticeStandsOverACompleteStatusRow) {
  makeDirectories(numbered("d", 257, ""));
  std::vector<ScreenImage> s = runPass({" "});
  ASSERT_EQ(s.size(), 2u);
  // The notice is already up in the first screen, and the safety status must be there with it,
  // which holds because buildView draws the status rows before any notice.
  EXPECT_EQ(RowText(s[0], 24, 2, 14), "Too many entr");
  EXPECT_EQ(RowText(s[0], 1, 68, 80), "Del Safety ON");
}

TEST_F(NavigationScreenTest, TabGoesToTheCommandScreenRememberingTheHighlight) {
  makeFiles({"a.txt", "b.txt"});
  runPass({"{Down}{Tab}"});
  EXPECT_EQ(navigator.screenMode, ScreenMode::kCommandLine);
  // Tab leaves no command, so this covers the separate test for Tab at the end of the pass. The
  // next pass finds b.txt by name and highlights it on row 5.
  EXPECT_EQ(currentSelection().str(), "b.txt");
  ScreenImage back = runPass({}).front();
  EXPECT_EQ(highlightAt(back), std::make_pair(17, 5));
}

TEST_F(NavigationScreenTest, ListingBufferIsGivenBackAndItsLackIsSurvived) {
  makeFiles({"a.txt"});
  int32_t before = DosMaxAvail();
  runPass({"{Down}"});
  // An equal largest free block shows that the pass gave its buffer back.
  EXPECT_EQ(DosMaxAvail(), before);

  FarPointer hog;
  // Takes all but 16 bytes of the largest block, which leaves too little for the listing.
  DosAlloc(hog, DosMaxAvail() - 16);
  ASSERT_FALSE(hog.isNull());
  // Set beforehand so that the command line mode found afterwards can only come from the failed
  // pass.
  navigator.screenMode = ScreenMode::kNavigation;
  std::string box;
  onKeysExhausted = [&box] {
    box = RowText(24, 2, 45);
    HeadlessPushText(" ");
  };
  runNavigationScreen();
  DosFree(hog);
  EXPECT_EQ(box, "Not enough memory for the directory listing.");
  EXPECT_EQ(navigator.screenMode, ScreenMode::kCommandLine);
  EXPECT_TRUE(navigator.pendingCommand.empty());
}

TEST_F(NavigationScreenTest, EmptyListingHasNothingToActOn) {
  // Eight keys that need an item or a target, and so eight beeps. A highlight position of (0, 0)
  // means that none was found on the screen.
  std::vector<ScreenImage> s = runPass({"{Enter}{Del}+-{Down}{Right}{CtrlEnd}{End}"});
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(BeepCount(), 8);
  EXPECT_EQ(highlightAt(s.back()), std::make_pair(0, 0));
  EXPECT_EQ(ListCount(navigator.markList), 0);
}

TEST_F(NavigationScreenTest, MoreDirectoriesThanTheListingHoldsAreCutWithAMessage) {
  makeDirectories(numbered("d", 257));
  std::vector<ScreenImage> s = runPass({" "});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(RowText(s[0], 24, 2, 5), "Too ");
  // The count under the pane stops at 256 although 257 directories exist. The literal is split
  // because a hex escape would otherwise take in the digits that follow it.
  EXPECT_EQ(RowText(s[1], 20, 9, 13),
            "\xC4\xC4"
            "256");
  // Once per directory: the pass after a command shows the listing at once.
  s = runPass({" "});
  // The stored directory name still matches on this second pass, so the first screen already shows
  // the listing without the box.
  EXPECT_NE(RowText(s[0], 24, 2, 5), "Too ");
  EXPECT_EQ(RowText(s[0], 20, 9, 13),
            "\xC4\xC4"
            "256");
}

}  // namespace
