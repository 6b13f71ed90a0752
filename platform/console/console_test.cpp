/*
 * Checks the console without a terminal: the fixture starts it in headless mode, and the tests
 * feed it keys or text and read back the result. The key tests push pairs, text and raw terminal
 * bytes, and take them out as BIOS keys or as bytes for a child. The others look at video memory,
 * the tones recorded under the virtual clock and the video mode. A fresh ConsoleStart before each
 * test empties the script.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/console/crt.h"
#include "platform/console/speaker.h"
#include "platform/console/video_memory.h"

namespace {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { ConsoleStart(ConsoleOptions{.headless = true}); }
  void TearDown() override {
    // BiosKeyWaiting guards each read, as BiosReadKey on an empty script would run the exhausted
    // handler and could end the test process.
    while (BiosKeyWaiting()) {
      BiosReadKey();
    }
    ConsoleStop();
  }
};

std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c) {
    // A cell takes two bytes with the character first, so row 1, column 2 of the 80-column screen
    // is read at (80 + 2) * 2 = 164.
    s += static_cast<char>(VideoMemory()[(row * kScreenColumns + c) * 2]);
  }
  while (!s.empty() && s.back() == ' ') {
    s.pop_back();
  }
  return s;
}

// The code tells characters apart and the scan code tells keys apart: a and A share 0x1E. 0x82
// comes with scan code 0.
TEST_F(HeadlessTest, TextBecomesKeyPairsOfThePcKeyboard) {
  struct {
    char ch;
    BiosKey key;
  } const cases[] = {
      {'a', {'a', 0x1E}},     {'A', {'A', 0x1E}},     {'z', {'z', 0x2C}},
      {'1', {'1', 0x02}},     {'0', {'0', 0x0B}},     {'!', {'!', 0x02}},
      {'\\', {'\\', 0x2B}},   {'.', {'.', 0x34}},     {' ', {' ', 0x39}},
      {'\r', {0x0D, 0x1C}},   {'\x1b', {0x1B, 0x01}}, {'\t', {0x09, 0x0F}},
      {'\b', {0x08, 0x0E}},   {'\x02', {0x02, 0x30}}, {'\x0a', {0x0A, 0x24}},
      {'\x10', {0x10, 0x19}}, {'\x18', {0x18, 0x2D}}, {'\x82', {0x82, 0x00}},
  };
  for (const auto& c : cases) {
    HeadlessPushText(std::string_view(&c.ch, 1));
    ASSERT_TRUE(BiosKeyWaiting());
    BiosKey key = BiosReadKey();
    EXPECT_EQ(key.code, c.key.code) << "char " << int(uint8_t(c.ch));
    EXPECT_EQ(key.scan, c.key.scan) << "char " << int(uint8_t(c.ch));
  }
  EXPECT_FALSE(BiosKeyWaiting());
}

std::string ReadInput(size_t capacity) {
  uint8_t buffer[64];
  size_t n = ConsoleReadInput(buffer, std::min(capacity, sizeof buffer), 0);
  return std::string(reinterpret_cast<char*>(buffer), n);
}

TEST_F(HeadlessTest, UnreadKeysAreHandedToAChildAsTheBytesTheyCameAs) {
  HeadlessPushInput("x\x1b[1;5Hy\x1b");
  EXPECT_EQ(HeadlessPendingKeys(), 4u);
  EXPECT_EQ(BiosReadKey().code, 'x');
  EXPECT_EQ(ReadInput(3), "\x1b[1");
  EXPECT_EQ(ReadInput(64), ";5Hy\x1b");
  EXPECT_EQ(ReadInput(64), "");

  HeadlessPushKeys({{0, 0x3B}, {0x08, 0x0E}});
  HeadlessPushText("a\r");
  // The literal is split because \x7fa would be read as one hex escape.
  EXPECT_EQ(ReadInput(64),
            "\x1bOP\x7f"
            "a\r");

  HeadlessPushInput("\x1b[A\x1b");
  BiosKey up = BiosReadKey();
  EXPECT_EQ(up.scan, 0x48);
  BiosKey esc = BiosReadKey();
  EXPECT_EQ(esc.code, 0x1B);
}

int exhaustedCalls = 0;

TEST_F(HeadlessTest, ExhaustedScriptCallsTheHandlerWhichMayRefill) {
  exhaustedCalls = 0;
  HeadlessSetKeysExhaustedHandler([] {
    ++exhaustedCalls;
    HeadlessPushKeys({{0, 0x44}});
  });
  HeadlessPushKeys({{0, 0x3B}});
  EXPECT_EQ(HeadlessPendingKeys(), 1u);
  EXPECT_EQ(BiosReadKey().scan, 0x3B);
  EXPECT_EQ(BiosReadKey().scan, 0x44);
  EXPECT_EQ(exhaustedCalls, 1);
  HeadlessSetKeysExhaustedHandler(nullptr);
}

TEST_F(HeadlessTest, CrtWriteActsOnControlsAndScrollsAtTheBottom) {
  CrtGotoXY(1, 1);
  // \b and \r only move the cursor: after abc it steps back onto c, X makes abX, and Z at column 1
  // makes ZbX.
  CrtWrite("abc\bX\rZ\r\nsecond");
  EXPECT_EQ(ScreenRow(0), "ZbX");
  EXPECT_EQ(ScreenRow(1), "second");
  EXPECT_EQ(CrtWhereX(), 7);
  EXPECT_EQ(CrtWhereY(), 2);

  CrtGotoXY(78, 25);
  // Columns 78 to 80 take 123. The wrap on the last line scrolls the screen, so 123 moves up to
  // row 23, 45 starts the new last line and "second" moves from row 1 to row 0.
  CrtWrite("12345");
  EXPECT_EQ(ScreenRow(23).substr(77), "123");
  EXPECT_EQ(ScreenRow(24), "45");
  EXPECT_EQ(ScreenRow(0), "second");
  EXPECT_EQ(CrtWhereX(), 3);
  EXPECT_EQ(CrtWhereY(), 25);

  CrtClearScreen();
  EXPECT_EQ(ScreenRow(0), "");
  EXPECT_EQ(CrtWhereX(), 1);
  EXPECT_EQ(CrtWhereY(), 1);
}

TEST_F(HeadlessTest, VirtualClockRecordsEachToneWithItsLength) {
  SpeakerClearRecordedTones();
  SpeakerSound(500);
  DelayMilliseconds(10);
  SpeakerSound(1000);  // a new tone ends the one before
  DelayMilliseconds(10);
  // No new tone starts between these two delays, so they add up to the 15 ms of the second tone.
  DelayMilliseconds(5);
  EXPECT_TRUE(SpeakerIsOn());
  SpeakerNoSound();
  SpeakerNoSound();
  DelayMilliseconds(100);  // silence is not a tone
  EXPECT_FALSE(SpeakerIsOn());
  const auto& tones = SpeakerRecordedTones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hertz, 500);
  EXPECT_EQ(tones[0].milliseconds, 10);
  EXPECT_EQ(tones[1].hertz, 1000);
  EXPECT_EQ(tones[1].milliseconds, 15);
}

TEST_F(HeadlessTest, RestoreTextModeReturnsToTheStartMode) {
  BiosSetVideoMode(6);
  CrtRestoreTextMode();
  EXPECT_EQ(BiosGetVideoMode(), 3);
}

}  // namespace
