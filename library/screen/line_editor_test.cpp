/*
 * Drives the line editor with scripted keys and compares the text, the exit key, the beeps and the
 * screen. Edit turns a Field into LineEditOptions and makes one EditLine call, with keys read
 * either directly or through ReadAndLook, which records the screen at each request for a key. One
 * table covers what keys do to the text and how the edit ends, another how the field looks during
 * and after it, and the last tests KeyInSets without a screen. The keys are queued before Edit is
 * called, since EditLine returns only once a key ends the edit.
 */
#include "library/screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "library/screen/text_windows.h"
#include "platform/console/crt.h"

namespace {

using ScreenLineEditor = HeadlessScreen;

const CharSet kTyped{{0x20, 0x7E}};
const CharSet kEnterEsc{13, 27};
constexpr uint8_t kEditAttr = 0x70;
constexpr uint8_t kDoneAttr = 0x0A;

struct Field {
  std::string text;
  // The default lies past the end of the texts used here, so the cursor starts after the last
  // character.
  int16_t startPos = 99;
  int16_t width = 12;
  int16_t minLength = 0;
  bool exitAtEdges = false;
  bool exitWhenFull = false;
  CharSet exitScans{};
};

KeyPair Edit(LongText& text, const Field& f, uint8_t column = 2, uint8_t row = 24,
             ReadKeyFunction readKey = ReadKeyPair) {
  // A value that EditLine has to overwrite: the one-cell case expects 00 00, which shows the reset
  // at the start.
  KeyPair exitKey{0xEE, 0xEE};
  EditLine(text, exitKey,
           {.acceptChars = kTyped,
            .exitChars = kEnterEsc,
            .exitScans = f.exitScans,
            .exitAtEdges = f.exitAtEdges,
            .exitWhenFull = f.exitWhenFull,
            .column = column,
            .row = row,
            .startPos = f.startPos,
            .minLength = f.minLength,
            .width = f.width,
            .editAttr = kEditAttr,
            .doneAttr = kDoneAttr,
            .readKey = readKey});
  return exitKey;
}

TEST_F(ScreenLineEditor, KeysEditTheTextAndEndTheEdit) {
  struct Case {
    const char* name;
    Field field;
    const char* keys;
    std::string text;
    KeyPair exitKey;
    int beeps = 0;
    // Keys the edit must leave unread, which shows that it ended in time: bX in a full one-cell
    // field ends on b and leaves X.
    size_t keysLeft = 0;
  };
  const KeyPair enter{0x0D, 0x1C};
  // A typed mark shows where the cursor stands, as ^ does after Ctrl-Left. In the Ctrl-Right case
  // 1 goes in at position 6 and moves the cursor to 7; the next jump passes the space at 8 and
  // puts 2 at 9, giving "copy 1a 2b".
  const Case cases[] = {
      {"typing and Enter", {""}, "abc{Enter}", "abc", enter},
      {"a full field drops a character silently", {"abcde", 99, 5}, "f{Enter}", "abcde", enter},
      {"a one-cell field takes the character and ends", {"a", 99, 1}, "bX", "b", {0, 0}, 0, 1},
      {"a field that fills up ends on its last character",
       {"", 99, 3, 0, false, true},
       "xyzQ",
       "xyz",
       {'z', 0},
       0,
       1},
      {"filling up in the middle ends on the text's last character, not the typed one",
       {"xz", 2, 3, 0, false, true},
       "yQ",
       "xyz",
       {'z', 0},
       0,
       1},
      {"Backspace at the start beeps", {"ab", 1}, "{Bksp}{Enter}", "ab", enter, 1},
      {"Backspace at the start of a one-cell field empties it",
       {"a", 1, 1},
       "{Bksp}{Enter}",
       "",
       enter},
      {"Backspace at an edge ends the edit", {"ab", 1, 12, 0, true}, "{Bksp}", "ab", {0x08, 0x0E}},
      {"Backspace deletes before the cursor", {"abc", 3}, "{Bksp}{Enter}", "ac", enter},
      {"Ctrl-Left to the start of the previous word",
       {"copy a b"},
       "{CtrlLeft}{CtrlLeft}^{Enter}",
       "copy ^a b",
       enter},
      {"Ctrl-Left beeps at the start",
       {"copy a b"},
       "{CtrlLeft}{CtrlLeft}{CtrlLeft}{CtrlLeft}^{Enter}",
       "^copy a b",
       enter,
       1},
      {"Ctrl-Right to the start of the next word",
       {"copy a b", 1},
       "{CtrlRight}1{CtrlRight}2{Enter}",
       "copy 1a 2b",
       enter},
      {"Ctrl-Right skips spaces to the end", {"ab   ", 3}, "{CtrlRight}!{Enter}", "ab   !", enter},
      {"Esc below minLength beeps, then ends",
       {"", 99, 12, 1},
       "{Esc}a{Esc}",
       "a",
       {0x1B, 0x01},
       1},
      {"Del at the end beeps", {"ab"}, "{Del}{Enter}", "ab", enter, 1},
      {"Del at the end ends the edit when Del is an exit scan",
       {"ab", 99, 12, 0, false, false, {0x53}},
       "{Del}X",
       "ab",
       {0x00, 0x53},
       0,
       1},
      {"Del at the end ends a field that fills up",
       {"ab", 99, 12, 0, false, true},
       "{Del}X",
       "ab",
       {0x00, 0x53},
       0,
       1},
      {"Del deletes under the cursor", {"abc", 2}, "{Del}{Enter}", "ac", enter},
      {"Ctrl-X empties the text", {"abc", 2}, "{CtrlX}z{Enter}", "z", enter},
      {"Left and Right stop at the ends with a beep",
       {"ab"},
       "{Right}{Home}{Left}-{Enter}",
       "-ab",
       enter,
       2},
      {"a movement key in exitScans moves and ends",
       {"ab", 99, 12, 0, false, false, {0x4B}},
       "{Left}",
       "ab",
       {0x00, 0x4B}},
      {"a key without an action beeps", {"ab"}, "{F1}{Enter}", "ab", enter, 1},
      {"a start past the text starts at its end", {"ab", 7}, "c{Enter}", "abc", enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tones from the case before would otherwise count as beeps of this edit.
    SpeakerClearRecordedTones();
    PushKeys(c.keys);
    LongText text(c.field.text);
    KeyPair exitKey = Edit(text, c.field);
    EXPECT_EQ(text.str(), c.text);
    EXPECT_EQ(exitKey.code, c.exitKey.code);
    EXPECT_EQ(exitKey.scan, c.exitKey.scan);
    EXPECT_EQ(BeepCount(), c.beeps);
    EXPECT_EQ(HeadlessPendingKeys(), c.keysLeft);
    // Unread keys would otherwise be the first input of the next case.
    while (HeadlessPendingKeys() > 0)
      ReadKeyPair();
  }
}

// Looks at the field each time the editor asks for a key.
std::vector<ScreenImage> seen;
// Kept outside the test because ReadKeyFunction is a plain function pointer, so ReadAndLook cannot
// capture a test's locals. They outlive a case, which is why each case empties them first.
std::vector<uint8_t> seenCursor;
KeyPair ReadAndLook() {
  // Taken before the read, so the last entry shows the field after every earlier key was handled
  // and redrawn.
  seen.push_back(TakeScreen());
  seenCursor.push_back(CrtWhereX());
  return ReadKeyPair();
}

TEST_F(ScreenLineEditor, FieldIsDrawnInEditAttrAndRedrawnInDoneAttr) {
  struct Case {
    const char* name;
    Field field;
    const char* keys;
    std::string shownWhileEditing;  // the field before the last key
    uint8_t cursor;                 // screen column before the last key
    std::string shownAtEnd;
  };
  // The right-aligned field covers columns 10 to 17. After x the text has 4 characters and starts
  // at 10 + 8 - 4 = 14, and with pos 2 the cursor is at 14 - 1 + 2 = 15.
  const Case cases[] = {
      {"left-aligned", {"", 99, 12}, "abc{Enter}", "abc         ", 13, "abc         "},
      {"right-aligned", {"abc", 99, -8}, "{Enter}", "     abc", 18, "     abc"},
      {"right-aligned after typing", {"abc", 1, -8}, "x{Enter}", "    xabc", 15, "    xabc"},
      {"Backspace wipes the old tail",
       {"abcd"},
       "{Bksp}{Enter}",
       "abc         ",
       13,
       "abc         "},
      {"Del wipes the old tail", {"abcd", 1}, "{Del}{Enter}", "bcd         ", 10, "bcd         "},
      {"Ctrl-X wipes the field", {"abcd"}, "{CtrlX}{Enter}", "            ", 10, "            "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    seenCursor.clear();
    // Row 24 holds the field; the marks beside it and in the rows above and below reveal stray
    // writes.
    for (int y = 23; y <= 25; ++y)
      WriteAt(1, y, 0x07, std::string(80, '#'));
    PushKeys(c.keys);
    LongText text(c.field.text);
    Edit(text, c.field, 10, 24, ReadAndLook);
    // The expected string is as wide as the field, so its size gives the width without the sign.
    size_t w = c.shownAtEnd.size();
    ASSERT_FALSE(seen.empty());
    const ScreenImage& last = seen.back();
    EXPECT_EQ(RowText(last, 24, 10, 9 + w), c.shownWhileEditing);
    EXPECT_EQ(seenCursor.back(), c.cursor);
    for (size_t x = 10; x < 10 + w; ++x)
      EXPECT_EQ(AttrAt(last, x, 24), kEditAttr) << x;
    EXPECT_EQ(RowText(24, 10, 9 + w), c.shownAtEnd);
    for (size_t x = 10; x < 10 + w; ++x)
      EXPECT_EQ(AttrAt(x, 24), kDoneAttr) << x;
    // Nothing outside the field is touched.
    EXPECT_EQ(RowText(24, 1, 9) + RowText(24, 10 + w, 80), std::string(80 - w, '#'));
    EXPECT_EQ(RowText(23, 1, 80) + RowText(25, 1, 80), std::string(160, '#'));
  }
}

TEST(ScreenKeyInSets, ExtendedKeysAreTestedByScanCode) {
  struct Case {
    KeyPair key;
    CharSet chars, scans;
    bool in;
  };
  // In the last case 0x1E is in the scan set and the key is still not in: its code is not 0, so
  // its scan code does not count.
  const Case cases[] = {
      {{13, 0x1C}, {13}, {}, true},
      {{0x00, 0x3B}, {13}, {0x3B}, true},
      {{0x00, 0x3B}, {13}, {}, false},
      {{'A', 0x1E}, {}, {'A', 0x1E}, false},
  };
  for (const Case& c : cases) {
    // The casts print numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(KeyInSets(c.key, c.chars, c.scans), c.in)
        << int(c.key.code) << "/" << int(c.key.scan);
  }
}

}  // namespace
