/*
 * Reads typed text through EditLine in two ways: command lines take their keys from
 * readCommandKey, which turns one placeholder key into two typed characters, while the prompt
 * takes them straight from ReadKeyPair. The second character waits in userInput between two calls
 * of the key source.
 */
#include "navigator/user_input.h"

#include "library/screen/line_editor.h"
#include "library/screen/text_windows.h"
#include "navigator/navigator_state.h"
#include "navigator/number_format.h"
#include "platform/console/pc_key_codes.h"
#include "platform/text/ascii.h"

UserInputState userInput;

namespace {

constexpr uint8_t kEditAttr = 0x70;
constexpr uint8_t kDoneAttr = 0x07;
constexpr uint8_t kPromptFrameAttr = 0x87;
// Starting at column 2 the field ends at column 79, which leaves columns 1 and 80 to the prompt's
// frame.
constexpr int16_t kFieldWidth = 78;

struct PlaceholderKey {
  KeyPair key;
  char letter;
};

const PlaceholderKey kPlaceholderKeys[] = {
    {{kCharCtrlB, kScanB}, 'B'}, {{kCharTab, kScanI}, 'I'},   {{kCharCtrlJ, kScanJ}, 'J'},
    {{kCharEnter, kScanM}, 'M'}, {{kCharCtrlP, kScanP}, 'P'},
};

const CharSet kTypedChars{{32, 126}};
const CharSet kEndChars{kCharEnter, kCharEsc, kCharTab};
const CharSet kFunctionKeys{{kScanF1, kScanF10}, {kScanAltF1, kScanAltF10}};

}  // namespace

// Ctrl-P, for example, stores 'P' and returns '^'; the next call delivers 'P' without touching the
// keyboard, so no other key can come between them. Ctrl-M and Ctrl-I must be replaced here,
// because they carry the characters of Enter and Tab, which end the edit.
KeyPair readCommandKey() {
  if (!userInput.placeholderKeys.empty()) {
    KeyPair next{static_cast<uint8_t>(userInput.placeholderKeys.at(1)), 0};
    userInput.placeholderKeys = userInput.placeholderKeys.view().substr(1);
    return next;
  }
  KeyPair key = ReadKeyPair();
  for (const PlaceholderKey& p : kPlaceholderKeys) {
    if (key == p.key) {
      userInput.placeholderKeys += p.letter;
      return KeyPair{'^', key.scan};
    }
  }
  return key;
}

void editCommandLine(Text<78>& line, uint8_t row, const CharSet& extraScans) {
  CharSet exitScans = kFunctionKeys;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int s = 0; s < 256; ++s) {
    if (extraScans.contains(static_cast<uint8_t>(s)))
      exitScans.add(static_cast<uint8_t>(s));
  }
  LongText text(line);
  EditLine(text, navigator.lastKey,
           {.acceptChars = kTypedChars,
            .exitChars = kEndChars,
            .exitScans = exitScans,
            .column = 2,
            .row = row,
            .startPos = static_cast<int16_t>(text.length() + 1),
            .width = kFieldWidth,
            .editAttr = kEditAttr,
            .doneAttr = kDoneAttr,
            .readKey = readCommandKey});
  // Positions count from 1, and the loop stops one short because a caret at the end has nothing
  // behind it. A hand-typed "copy ^m" becomes "copy ^M", which expandTemplate then recognises.
  for (int i = 1; i < text.length(); ++i) {
    if (text.at(i) == '^')
      text.setAt(i + 1, AsciiUpper(text.at(i + 1)));
  }
  line = text;
}

Text<78> askUserInput(int n) {
  // Rows 21 to 25 of 80 cells, a character and an attribute byte for each: 800 bytes.
  uint8_t saved[80 * 5 * 2];
  SaveRect(saved, 1, 21, 80, 25);
  ClearBox(1, 21, 80, 25);
  DrawFrame(1, 23, 80, 25, "\xC9", kPromptFrameAttr, ("User Input " + formatNumber(n)).view());
  LongText text;
  EditLine(text, navigator.lastKey,
           {.acceptChars = kTypedChars,
            .exitChars = kEndChars,
            .exitScans = CharSet{{32, 126}},
            .column = 2,
            .row = 24,
            .startPos = 1,
            .width = kFieldWidth,
            .editAttr = kEditAttr,
            .doneAttr = kDoneAttr,
            .readKey = ReadKeyPair});
  RestoreRect(saved, 1, 21, 80, 25);
  navigator.lastUserInput = text;
  return navigator.lastUserInput;
}
