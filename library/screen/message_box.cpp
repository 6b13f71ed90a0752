// Message boxes and prompts over the foot area, and the two speaker signals.
#include "library/screen/message_box.h"

#include <array>
#include <cstdint>

#include "library/screen/text_windows.h"
#include "library/support/min_max.h"
#include "library/support/string_utils.h"
#include "library/support/text.h"
#include "platform/console/speaker.h"
#include "platform/text/ascii.h"

namespace {

// Rows 21-25, all 80 columns, two bytes a cell.
constexpr int kFootBytes = 5 * 80 * 2;
constexpr uint8_t kFrameAttr = 0x87;
constexpr char kDoubleFrame[] = "\xC9";

struct FootArea {
  std::array<uint8_t, kFootBytes> cells{};
};

// Saving comes first, since ClearBox and DrawFrame overwrite the cells. The frame spans columns 1
// to width + 2, which leaves exactly width cells inside: 7 puts the right edge at column 9.
void OpenBox(FootArea& saved, int16_t width, std::string_view title) {
  SaveRect(saved.cells.data(), 1, 21, 80, 25);
  ClearBox(1, 21, 80, 25);
  DrawFrame(1, 23, static_cast<uint8_t>(width + 2), 25, kDoubleFrame, kFrameAttr, title);
}

void CloseBox(const FootArea& saved) {
  RestoreRect(saved.cells.data(), 1, 21, 80, 25);
}

void ShowBox(std::string_view message, std::string_view title) {
  LongText text(message);
  FootArea saved;
  // 22 is the length of the longer title, the one from ShowError, so either title fits on the top
  // edge above a short message.
  OpenBox(saved, IntMax(static_cast<int16_t>(text.length()), 22), title);
  WriteAt(2, 24, 0x0A, text.view());
  ReadKeyPair();
  CloseBox(saved);
}

struct Answer {
  uint8_t key;
  bool yes;
};

// Keys compared after upper-casing.
constexpr std::array<Answer, 2> kAnswers = {{{'Y', true}, {'N', false}}};

// Leaves the speaker sounding, so that tones follow each other without a gap; the caller has to
// call SpeakerNoSound after the last one.
void Tone(uint16_t hertz, uint16_t ms) {
  SpeakerSound(hertz);
  DelayMilliseconds(ms);
}

}  // namespace

void ShowMessage(std::string_view message) {
  Beep();
  ShowBox(message, "Press any key.");
}

void ShowError(std::string_view message) {
  ErrorBeep();
  ShowBox(message, "Error.  Press any key.");
}

bool AskYesNo(std::string_view question, KeyPair* lastKey) {
  Beep();
  LongText text(question);
  int16_t width = IntMax(static_cast<int16_t>(text.length()), 6);
  FootArea saved;
  OpenBox(saved, width, text.view());
  WriteAt(2, 24, 0x70, Center("Yes/No", width).view());
  for (;;) {
    KeyPair key = ReadKeyPair();
    // Stored before the test, so rejected keys are written too; at the end it holds the answer as
    // typed, before upper-casing.
    if (lastKey)
      *lastKey = key;
    // An extended key has code 0, which matches no answer and so beeps.
    uint8_t c = AsciiUpper(key.code);
    for (const Answer& a : kAnswers) {
      if (a.key == c) {
        CloseBox(saved);
        return a.yes;
      }
    }
    Beep();
  }
}

void Beep() {
  SpeakerNoSound();
  Tone(1000, 100);
  SpeakerNoSound();
}

void ErrorBeep() {
  SpeakerNoSound();
  for (int i = 0; i < 6; ++i) {
    Tone(500, 10);
    Tone(1000, 10);
  }
  SpeakerNoSound();
}
