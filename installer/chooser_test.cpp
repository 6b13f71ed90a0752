/*
 * Plays scripted keys into chooseFromList on a headless screen and checks the entry picked, the
 * key returned, the beeps and the cells drawn. The tests go through choose, which queues the keys,
 * makes the call and expects an empty queue afterwards. Where the picture during the choice
 * matters, a callback runs once the keys are used up, copies the screen and queues the key that
 * ends the call. The fixture owns the list and fill only appends, so a second run in one test
 * recreates it first.
 */
#include "installer/chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "library/support/heap.h"

namespace {

// Each key pairs a character code with a scan code. Cursor keys have code 0, so only the scan code
// tells them apart.
constexpr BiosKey kEnter{13, 0x1C}, kEsc{27, 0x01}, kUp{0, 72}, kDown{0, 80}, kHome{0, 71},
    kEnd{0, 79}, kPgDn{0, 81};

// Every letter gets scan code 0x1E, whatever its real key. The hotkey cases rely on it: code 13
// with scan 0x1E shows a hotkey reported as Enter, while the Enter key itself brings 0x1C.
BiosKey letter(char c) {
  return BiosKey{static_cast<uint8_t>(c), 0x1E};
}

class Chooser : public HeadlessScreen {
 protected:
  void SetUp() override {
    HeadlessScreen::SetUp();
    // The heap has to exist before the list, whose entries are stored in it.
    HeapInit(1 << 16);
    ListCreate(list, 10);
  }

  void fill(const std::vector<std::string>& entries) {
    for (const std::string& e : entries)
      ListAppend(list, e);
  }

  // Runs the chooser over the keys with Enter and Esc as exit keys.
  KeyPair choose(const std::vector<BiosKey>& keys, uint8_t& chosen, uint8_t initial = 1,
                 bool exitAtEdge = false, CharSet exitScans = {}, uint8_t left = 1, uint8_t top = 1,
                 std::string_view style = "\xDA", std::string_view title = "Pick") {
    HeadlessPushKeys(keys);
    KeyPair key;
    chooseFromList(chosen, initial, list, left, top, style, title, CharSet{13, 27}, exitScans,
                   exitAtEdge, key, ReadKeyPair);
    EXPECT_EQ(HeadlessPendingKeys(), 0u) << "the choice ended before its last key";
    return key;
  }

  StringList list;
};

TEST_F(Chooser, KeysMoveTheBarAndEndTheChoice) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    uint8_t initial = 1;
    uint8_t chosenBefore = 0;
    std::vector<BiosKey> keys;
    // With this set, Up on entry 1 ends the call and returns scan 72 instead of wrapping to the
    // last entry.
    bool exitAtEdge = false;
    CharSet exitScans = {};
    uint8_t chosenAfter, keyCode, keyScan;
    int beeps = 0;
  };
  const std::vector<std::string> abc = {"Alpha", "beta", "Gamma"};
  // Upper-cased, entries 1 and 2 both start with C, so D is no hotkey either: both letters beep,
  // the bar stays and Enter takes entry 1.
  const std::vector<std::string> drives = {"C:\\DOS", "c:\\util", "D:\\X"};
  const std::vector<std::string> gap = {"A", "", "B"};
  const Case cases[] = {
      {.name = "lower-case hotkey picks at once",
       .entries = abc,
       .keys = {letter('b')},
       .chosenAfter = 2,
       .keyCode = 13,
       .keyScan = 0x1E},
      {.name = "upper-case hotkey picks at once",
       .entries = abc,
       .keys = {letter('G')},
       .chosenAfter = 3,
       .keyCode = 13,
       .keyScan = 0x1E},
      {.name = "shared first letter turns hotkeys off",
       .entries = drives,
       .keys = {letter('d'), letter('c'), kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C,
       .beeps = 2},
      {.name = "Up on the first entry wraps",
       .entries = abc,
       .keys = {kUp, kEnter},
       .chosenAfter = 3,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "Down on the last entry wraps",
       .entries = abc,
       .initial = 3,
       .keys = {kDown, kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "initial index 0 starts on entry 1",
       .entries = abc,
       .initial = 0,
       .keys = {kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "Down skips an empty entry",
       .entries = gap,
       .keys = {kDown, kEnter},
       .chosenAfter = 3,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "Up skips an empty entry",
       .entries = gap,
       .initial = 3,
       .keys = {kUp, kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "End and Home may land on empty entries",
       .entries = {"", "A", ""},
       .initial = 2,
       .keys = {kEnd, kEnter},
       .chosenAfter = 3,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "Home goes to entry 1",
       .entries = abc,
       .initial = 3,
       .keys = {kHome, kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C},
      {.name = "Esc leaves chosen as it was",
       .entries = abc,
       .chosenBefore = 2,
       .keys = {kDown, kEsc},
       .chosenAfter = 2,
       .keyCode = 27,
       .keyScan = 0x01},
      {.name = "edge exit leaves chosen as it was",
       .entries = abc,
       .chosenBefore = 2,
       .keys = {kUp},
       .exitAtEdge = true,
       .chosenAfter = 2,
       .keyCode = 0,
       .keyScan = 72},
      {.name = "exit scan code moves then ends",
       .entries = abc,
       .keys = {kPgDn},
       .exitScans = CharSet{81},
       .chosenAfter = 0,
       .keyCode = 0,
       .keyScan = 81},
      {.name = "unbound keys beep",
       .entries = gap,
       .keys = {letter('%'), BiosKey{0, 59}, kEnter},
       .chosenAfter = 1,
       .keyCode = 13,
       .keyScan = 0x1C,
       .beeps = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp or the case before has left a list; its entries would otherwise stay in front and
    // shift the indexes.
    ListFree(list);
    ListCreate(list, 10);
    fill(c.entries);
    SpeakerClearRecordedTones();
    uint8_t chosen = c.chosenBefore;
    KeyPair key = choose(c.keys, chosen, c.initial, c.exitAtEdge, c.exitScans);
    EXPECT_EQ(chosen, c.chosenAfter);
    EXPECT_EQ(key.code, c.keyCode);
    EXPECT_EQ(key.scan, c.keyScan);
    EXPECT_EQ(BeepCount(), c.beeps);
  }
}

TEST_F(Chooser, BarAndChosenEntryColours) {
  fill({"one", "two", "three"});
  ScreenImage waiting{};
  onKeysExhausted = [&] {
    waiting = TakeScreen();
    HeadlessPushKeys({kEsc});
  };
  uint8_t chosen = 2;
  choose({kDown}, chosen);
  // AttrAt takes the column, then the row. The frame's corner is at (1, 1), so text starts in
  // column 2 and entry n is in row n + 1: row 3 is entry 2, where Down has put the bar.
  EXPECT_EQ(AttrAt(waiting, 2, 2), 0x07) << "plain entry";
  EXPECT_EQ(AttrAt(waiting, 2, 3), 0xF0) << "bar on the chosen entry";
  EXPECT_EQ(AttrAt(waiting, 2, 4), 0x07);
  EXPECT_EQ(AttrAt(2, 3), 0x09) << "chosen entry after the bar has gone";
  EXPECT_EQ(AttrAt(2, 2), 0x07);

  ListFree(list);
  ListCreate(list, 10);
  fill({"one", "two"});
  onKeysExhausted = [&] {
    waiting = TakeScreen();
    HeadlessPushKeys({kEsc});
  };
  // No keys this time: the bar rests on entry 1 while entry 2 is the chosen one, so each colour
  // shows by itself.
  chosen = 2;
  choose({}, chosen);
  EXPECT_EQ(AttrAt(waiting, 2, 2), 0x70) << "bar on a plain entry";
  EXPECT_EQ(AttrAt(waiting, 2, 3), 0x09);
}

TEST_F(Chooser, FrameFitsTitleAndEntries) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string title, style;
    uint8_t left, top;
    int right, bottom;  // last column and row of the drawing
    int textLeft;       // column of the entries
  };
  const std::string title68 =
      "Choose a subdirectory for the installation, or press <Esc> to abort.";
  // The inner width is that of the title or the widest entry, whichever is longer, and a frame
  // adds one cell on each side. A title of 68 from column 1 gives right = 1 + 68 + 1 = 70, and 4
  // entries give bottom = 1 + 4 + 1 = 6. An entry of 20 from column 5 ends at 5 + 20 + 1 = 26.
  // Without a frame, a title of 13 from column 10 ends at 10 + 13 - 1 = 22.
  const Case cases[] = {
      {"title wider than the entries",
       {"C:\\DOS", "C:\\UTIL", "", "C:\\ZARN"},
       title68,
       "\xDA",
       1,
       1,
       70,
       6,
       2},
      {"entry wider than the title", {"a", std::string(20, 'w')}, "T", "\xDA", 5, 3, 26, 6, 6},
      {"no frame", {"ab", "c"}, "ignored title", "", 10, 10, 22, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen();
    ListFree(list);
    ListCreate(list, 10);
    fill(c.entries);
    uint8_t chosen = 0;
    choose({kEsc}, chosen, 1, false, {}, c.left, c.top, c.style, c.title);
    int firstEntryRow = c.style.empty() ? c.top : c.top + 1;
    EXPECT_EQ(RowText(firstEntryRow, c.textLeft, c.textLeft + c.entries[0].size() - 1),
              c.entries[0]);
    if (c.style.empty()) {
      EXPECT_EQ(RowText(c.top, c.left, c.right), "ab" + std::string(11, ' '))
          << "the width is the title's, the title is not drawn";
      EXPECT_NE(CharAt(c.left - 1, c.top - 1), 0xDA) << "no frame";
      continue;
    }
    EXPECT_EQ(CharAt(c.left, c.top), 0xDA);
    EXPECT_EQ(CharAt(c.right, c.top), 0xBF);
    EXPECT_EQ(CharAt(c.right, c.bottom), 0xD9);
    EXPECT_EQ(AttrAt(c.right, c.bottom), 0x0A);
    EXPECT_EQ(RowText(c.top, c.left + 1, c.left + c.title.size()), c.title);
    EXPECT_EQ(CharAt(c.right - 1, c.top + 1), ' ') << "entries padded to the width";
  }
}

TEST_F(Chooser, ListTallerThanTheScreenScrollsWithTheBar) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 30; ++i)
    entries.push_back("entry " + std::to_string(i));
  fill(entries);
  ScreenImage waiting{};
  onKeysExhausted = [&] {
    waiting = TakeScreen();
    HeadlessPushKeys({kEnter});
  };
  uint8_t chosen = 0;
  choose({kEnd}, chosen);
  EXPECT_EQ(chosen, 30);
  EXPECT_EQ(CharAt(1, 25), 0xC0) << "the frame ends on the last row";
  // Two of the 25 rows go to the frame, which leaves rows 2 to 24 for 23 entries. With the bar on
  // entry 30, the first one shown is 30 - 23 + 1 = 8.
  EXPECT_EQ(RowText(waiting, 24, 2, 9), "entry 30");
  EXPECT_EQ(AttrAt(waiting, 2, 24), 0x70);
  EXPECT_EQ(RowText(waiting, 2, 2, 8), "entry 8");

  ListFree(list);
  ListCreate(list, 10);
  fill({std::string(100, 'x')});
  chosen = 0;
  // From column 3 the borders stand in columns 3 and 80, which leaves columns 4 to 79 for 76 of
  // the 100 characters.
  choose({kEsc}, chosen, 1, false, {}, 3, 1);
  EXPECT_EQ(CharAt(80, 1), 0xBF) << "a wide entry is cut at the screen's edge";
  EXPECT_EQ(RowText(2, 4, 79), std::string(76, 'x'));
}

TEST_F(Chooser, EmptyListEndsOnlyOnAnExitKey) {
  SpeakerClearRecordedTones();
  uint8_t chosen = 0;
  // The list is still as SetUp made it. Down and x have nothing to act on and beep; Enter ends the
  // call as an exit key without storing an index.
  KeyPair key = choose({kDown, letter('x'), kEnter}, chosen);
  EXPECT_EQ(chosen, 0) << "nothing to choose";
  EXPECT_EQ(key.code, 13);
  EXPECT_EQ(BeepCount(), 2);
  EXPECT_EQ(CharAt(1, 1), 0xDA);
  EXPECT_EQ(CharAt(1, 2), 0xC0);
}

}  // namespace
