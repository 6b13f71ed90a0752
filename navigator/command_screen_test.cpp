/*
 * Feeds keys to runCommandScreen and checks what it leaves behind: the pending command, the screen
 * mode, the stored commands and the picture on the screen. Keys come in bursts. The first is there
 * from the start, and at each later wait the screen is captured before the next burst is given, so
 * n bursts yield n - 1 images. The last burst must therefore hold a key that ends the screen.
 */
#include "navigator/command_screen.h"

#include <gtest/gtest.h>

#include "navigator/commands_test_fixture.h"
#include "platform/console/crt.h"

namespace {

using CommandScreen = CommandsTest;

// The scan code is left at 0, since a typed character is told by its code alone.
std::vector<BiosKey> typed(std::string_view text) {
  std::vector<BiosKey> keys;
  for (char c : text)
    keys.push_back(BiosKey{static_cast<uint8_t>(c), 0});
  return keys;
}

// Lets a burst be written as typed text followed by special keys.
std::vector<BiosKey> operator+(std::vector<BiosKey> a, const std::vector<BiosKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST_F(CommandScreen, KeysOfTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> history;
    // Where a message box is expected, the burst after it starts with a blank that closes the box,
    // and the line typed before must still be there.
    std::vector<std::vector<BiosKey>> bursts;
    std::string pending;
    ScreenMode screenMode = ScreenMode::kCommandLine;
    std::vector<std::string> boxes = {};  // text rows of the boxes at the waits
  };
  // In the placeholder case Ctrl-B and Ctrl-M type "^B" and "^M", and a typed "^p" becomes "^P"; a
  // caret followed by no letter stays as it is. In the case of dropped edits, "ZZ" is typed on
  // "one", Down and Up leave and return, and the entry is read from the history again.
  const Case cases[] = {
      {"Enter runs the typed line", {}, {typed("dir") + std::vector{kEnter}}, "dir"},
      {"placeholder keys type two characters, a typed caret upper-cases",
       {},
       {std::vector{kCtrlB} + typed("x") + std::vector{kCtrlM} + typed("^p ^") +
        std::vector{kEnter}},
       "^Bx^M^P ^"},
      {"Esc empties nothing but the pending command",
       {},
       {typed("a") + std::vector{kEsc, kEnter}},
       "a"},
      {"Tab is no placeholder key: it leaves for the navigation screen",
       {},
       {typed("a") + std::vector{kTab}},
       "",
       ScreenMode::kNavigation},
      {"Ins runs the latest command again",
       {"latest", "older"},
       {typed("typed") + std::vector{kIns}},
       "latest"},
      {"Ins without history complains and keeps the line",
       {},
       {typed("ab") + std::vector{kIns}, typed(" ") + std::vector{kEnter}},
       "ab",
       ScreenMode::kCommandLine,
       {"There are no commands saved yet."}},
      {"Down without history complains",
       {},
       {typed("ab") + std::vector{kDown}, typed(" ") + std::vector{kEnter}},
       "ab",
       ScreenMode::kCommandLine,
       {"There are no previous commands stored."}},
      {"Enter in the list runs the entry",
       {"one", "two", "three"},
       {{kDown, kDown, kEnter}},
       "two"},
      {"PgDn goes to the last entry", {"one", "two", "three"}, {{kDown, kPgDn, kEnter}}, "three"},
      {"Up on the first entry closes the list, the line unchanged",
       {"one"},
       {typed("xy") + std::vector{kDown, kUp, kEnter}},
       "xy"},
      {"edits are dropped when the highlight moves",
       {"one", "two"},
       {std::vector{kDown} + typed("ZZ") + std::vector{kDown, kUp, kEnter}},
       "one"},
      {"edits of the current entry run",
       {"one"},
       {std::vector{kDown} + typed("!") + std::vector{kEnter}},
       "one!"},
      {"Tab in the list leaves for the next screen",
       {"one"},
       {{kDown, kTab}},
       "",
       ScreenMode::kNavigation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // History, mode and pending command are set anew, because the case before has changed them.
    setList(navigator.historyList, c.history);
    navigator.screenMode = ScreenMode::kCommandLine;
    navigator.pendingCommand.clear();
    std::vector<ScreenImage> seen = screensAtWaits(runCommandScreen, c.bursts);
    EXPECT_EQ(navigator.pendingCommand.view(), c.pending);
    EXPECT_EQ(navigator.screenMode, c.screenMode);
    std::vector<std::string> boxTexts;
    for (const ScreenImage& s : seen)
      boxTexts.push_back(boxText(s));
    // Compares the number of waits as well: a box that was not expected adds an image and fails
    // the case.
    EXPECT_EQ(boxTexts, c.boxes);
  }
}

TEST_F(CommandScreen, StoredCommandsShowTheirLabels) {
  // Alt-F3 stores "abc", F3 brings it back, and F5 recalls an empty slot over it, so the final
  // Enter has nothing to run.
  std::vector<ScreenImage> shown =
      screensAtWaits(runCommandScreen, {typed("abc") + std::vector{altFunctionKey(3)},
                                        {BiosKey{0x18, 0x2D}, functionKey(3)},
                                        {functionKey(5)},
                                        {kEnter}});
  ASSERT_EQ(shown.size(), 3u);
  // The label itself begins with a blank, hence two blanks after "to".
  EXPECT_EQ(trimmed(RowText(shown[0], 25, 1, 80)), "Stored to  f3");
  EXPECT_EQ(AttrAt(shown[0], 1, 25), 0x87);
  EXPECT_EQ(trimmed(RowText(shown[1], 25, 1, 80)), " f3");
  EXPECT_EQ(trimmed(RowText(shown[1], 2, 2, 79)), "abc");
  EXPECT_EQ(trimmed(RowText(shown[2], 25, 1, 80)), " f5");
  // Index 2 is F3, as the keys count from 1.
  EXPECT_EQ(navigator.storedCommands[2].view(), "abc");
  EXPECT_EQ(navigator.pendingCommand.view(), "");  // F5 held nothing

  navigator.storedCommands[1] = "stored";
  setList(navigator.historyList, {"one"});
  // F2 inside the list replaces the entry under the highlight, so Enter runs "stored" and not
  // "one".
  screensAtWaits(runCommandScreen, {{kDown, functionKey(2), kEnter}});
  EXPECT_EQ(navigator.pendingCommand.view(), "stored");
}

TEST_F(CommandScreen, HeaderListAndCleanedOutputArea) {
  fs::create_directory(driveC / "WORK");
  cd("C:\\WORK");
  setList(navigator.markList, {"C:\\MARKS\\", "a.txt"});
  currentSelection();
  // Slot 3 belongs to drive C, the current drive, so this is the item the header shows.
  ListSet(navigator.driveSelections, 3, "README");
  setList(navigator.historyList, {"first", "second"});
  // Gives every row known contents, so that a row the header must not touch can be compared
  // afterwards.
  FillScreen();
  ScreenImage filled = TakeScreen();
  // The images show the header alone, then the opened list, then the highlight on the second
  // entry; Enter chooses that one.
  std::vector<ScreenImage> shown =
      screensAtWaits(runCommandScreen, {{}, {kDown}, {kDown}, {kEnter}});
  ASSERT_EQ(shown.size(), 3u);
  const ScreenImage& header = shown[0];
  EXPECT_EQ(RowText(header, 1, 1, 1), "\xDA");
  EXPECT_NE(RowText(header, 1, 2, 20).find("C:\\WORK\\"), std::string::npos);
  EXPECT_EQ(RowText(header, 3, 2, 10), "C:\\MARKS\\");
  EXPECT_EQ(AttrAt(header, 2, 3), 0x8A);
  // Six characters in a field of twelve: the other six cells show the frame's line.
  EXPECT_EQ(RowText(header, 1, 68, 79), "\xC4\xC4\xC4\xC4\xC4\xC4README");
  EXPECT_EQ(RowText(header, 10, 1, 80), RowText(filled, 10, 1, 80));  // output kept

  const ScreenImage& list = shown[1];
  EXPECT_NE(RowText(list, 4, 1, 80).find("Previous Commands"), std::string::npos);
  EXPECT_EQ(RowText(list, 4, 1, 1), "\xC9");
  EXPECT_EQ(trimmed(RowText(list, 5, 2, 79)), "first");
  EXPECT_EQ(trimmed(RowText(list, 6, 2, 79)), "second");
  // Two entries take rows 5 and 6, so the bottom of the frame is on row 7.
  EXPECT_EQ(RowText(list, 7, 1, 1), "\xC8");
  EXPECT_EQ(AttrAt(list, 2, 5), 0x70);  // the entry being edited

  EXPECT_EQ(navigator.pendingCommand.view(), "second");
  EXPECT_EQ(trimmed(RowText(2, 2, 79)), "second");
  // Enter has cleared rows 4 to 25, the list included, and left the cursor where the command's
  // output is to start.
  EXPECT_EQ(trimmed(RowText(4, 1, 80)), "");
  EXPECT_EQ(trimmed(RowText(25, 1, 80)), "");
  EXPECT_EQ(CrtWhereY(), 4);
}

TEST_F(CommandScreen, DownAtTheLastEntryBeeps) {
  setList(navigator.historyList, {"only"});
  // Drops tones recorded earlier, so that the count covers this run only.
  SpeakerClearRecordedTones();
  // The first Down opens the list; the second finds the only entry already last, beeps and leaves
  // the highlight there, so Enter still runs it.
  screensAtWaits(runCommandScreen, {{kDown, kDown, kEnter}});
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(navigator.pendingCommand.view(), "only");
}

}  // namespace
