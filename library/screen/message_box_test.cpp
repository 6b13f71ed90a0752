/*
 * Tests the boxes by what they leave on the screen, in the recorded tones and in the key queue.
 * The box functions wait for a key, so the input is arranged before the call: the first test sets
 * a callback that looks at the open box and then supplies the key, the second queues its keys
 * beforehand. Recorded turns the speaker's log into plain pairs for comparison with kBeep and
 * kWarble. The log is cleared before each case, or earlier tones would be counted again.
 */
#include "library/screen/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "library/screen/text_windows.h"
#include "platform/console/speaker.h"

namespace {

using ScreenMessageBox = HeadlessScreen;

// (hertz, milliseconds) of each tone.
using Tones = std::vector<std::pair<int, int>>;

const Tones kBeep = {{1000, 100}};
const Tones kWarble = {{500, 10}, {1000, 10}, {500, 10}, {1000, 10}, {500, 10}, {1000, 10},
                       {500, 10}, {1000, 10}, {500, 10}, {1000, 10}, {500, 10}, {1000, 10}};

Tones Recorded() {
  Tones r;
  for (const SpeakerTone& t : SpeakerRecordedTones())
    r.emplace_back(t.hertz, t.milliseconds);
  return r;
}

TEST_F(ScreenMessageBox, BoxOverTheFootAreaRestoredAfterTheKey) {
  struct Case {
    const char* name;
    std::function<void(std::string_view)> show;
    std::string text;
    int right;  // column of the frame's right edge
    std::string title, line;
    uint8_t lineAttr;
    const Tones& tones;
  };
  const std::string forty(40, 'e');
  // The right edge is the inner width plus 2: 22 + 2 for abcd, 40 + 2 for the forty letters, 7 + 2
  // for "Delete?" and, at the least width, 6 + 2 for "Go?".
  const Case cases[] = {
      {"message", ShowMessage, "abcd", 24, "Press any key.", "abcd", 0x0A, kBeep},
      {"error", ShowError, forty, 42, "Error.  Press any key.", forty, 0x0A, kWarble},
      {"question", [](std::string_view q) { AskYesNo(q); }, "Delete?", 9, "Delete?", " Yes/No",
       0x70, kBeep},
      {"short question", [](std::string_view q) { AskYesNo(q); }, "Go?", 8, "Go?", "Yes/No", 0x70,
       kBeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen();
    ScreenImage before = TakeScreen();
    ScreenImage shown{};
    SpeakerClearRecordedTones();
    // Runs while the box is open and waiting with no key queued, so this is where the open box can
    // be seen. The y then closes a message as any key does, and answers a question.
    onKeysExhausted = [&] {
      shown = TakeScreen();
      PushKeys("y");
    };
    c.show(c.text);

    EXPECT_EQ(Recorded(), c.tones);
    EXPECT_FALSE(SpeakerIsOn());
    for (int y = 21; y <= 22; ++y) {
      EXPECT_EQ(RowText(shown, y, 1, 80), std::string(80, ' '));
      EXPECT_EQ(AttrAt(shown, 40, y), 0x07);
    }
    std::string inner(c.right - 2, '\xCD');
    // The title replaces the start of the edge: "Go?" leaves 6 - 3 = 3 edge characters. The min
    // keeps substr from throwing if a title were longer than the edge.
    std::string title = c.title + inner.substr(std::min(c.title.size(), inner.size()));
    EXPECT_EQ(RowText(shown, 23, 1, c.right), "\xC9" + title + "\xBB");
    EXPECT_EQ(RowText(shown, 25, 1, c.right), "\xC8" + inner + "\xBC");
    std::string line = c.line + std::string(c.right - 2 - c.line.size(), ' ');
    EXPECT_EQ(RowText(shown, 24, 1, c.right), "\xBA" + line + "\xBA");
    for (int y = 23; y <= 25; ++y) {
      EXPECT_EQ(AttrAt(shown, 1, y), 0x87);
      EXPECT_EQ(AttrAt(shown, c.right, y), 0x87);
      EXPECT_EQ(RowText(shown, y, c.right + 1, 80), std::string(80 - c.right, ' '));
    }
    EXPECT_EQ(AttrAt(shown, 2, 23), 0x87);
    for (size_t x = 2; x < 2 + c.line.size(); ++x)
      EXPECT_EQ(AttrAt(shown, x, 24), c.lineAttr);

    EXPECT_EQ(TakeScreen(), before);
  }
}

TEST_F(ScreenMessageBox, AskYesNoWaitsForYOrNAndBeepsAtOtherKeys) {
  struct Case {
    const char* keys;
    bool answer;
    int beeps;
    KeyPair last;
  };
  // One beep opens the question and each rejected key adds one: x, Enter and F1 make 1 + 3 = 4.
  // The last key is expected in the case it was typed in.
  const Case cases[] = {
      {"y", true, 1, {'y', 0x15}},
      {"N", false, 1, {'N', 0x31}},
      {"x{Enter}{F1}n", false, 4, {'n', 0x31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SpeakerClearRecordedTones();
    PushKeys(c.keys);
    KeyPair last{};
    EXPECT_EQ(AskYesNo("Sure?", &last), c.answer);
    EXPECT_EQ(BeepCount(), c.beeps);
    EXPECT_EQ(last.code, c.last.code);
    EXPECT_EQ(last.scan, c.last.scan);
    EXPECT_EQ(HeadlessPendingKeys(), 0u);
  }
}

TEST_F(ScreenMessageBox, BeepsLeaveTheSpeakerOff) {
  struct Case {
    const char* name;
    void (*sound)();
    const Tones& tones;
  };
  const Case cases[] = {{"beep", Beep, kBeep}, {"warble", ErrorBeep, kWarble}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeakerSound(300);
    SpeakerClearRecordedTones();
    c.sound();
    EXPECT_FALSE(SpeakerIsOn());
    // A tone left sounding before is cut off first; what follows is exactly the signal.
    Tones tones = Recorded();
    // Neither signal contains 300 Hz, so this drops no tone under test.
    std::erase_if(tones, [](const std::pair<int, int>& t) { return t.first == 300; });
    EXPECT_EQ(tones, c.tones);
  }
}

}  // namespace
