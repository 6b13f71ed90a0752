// Typed input: the "User Input" prompt that ^I raises, and the editing of
// command lines with the placeholder keys.
//
// Ctrl-B, Ctrl-I, Ctrl-J, Ctrl-M and Ctrl-P (told apart from Tab, Enter and
// Ctrl-Enter by their scan codes) type the two characters of a placeholder
// while a command line is edited; the prompt reads keys plainly. Both leave
// the key that ended the edit in navigator.lastKey.
#pragma once

#include <cstdint>

#include "library/screen/key_pair.h"
#include "library/support/char_set.h"
#include "library/support/text.h"

struct UserInputState {
  // Letters still to be delivered after a placeholder key's '^'.
  Text<12> placeholderKeys;
};

extern UserInputState userInput;

// The key source for command lines: a placeholder key gives '^' with its own
// scan code, then its letter with scan code 0.
KeyPair readCommandKey();
// Edits line at column 2 of row (78 cells), cursor after the text. Ends on
// Enter, Esc, Tab, F1-F10, Alt-F1-F10 and the extended keys in extraScans;
// afterwards every character behind a '^' is upper case.
void editCommandLine(Text<78>& line, uint8_t row, const CharSet& extraScans);
// Prompt number n over rows 23-25 (the foot rows restored afterwards): the
// text typed, whichever key ended the edit; also kept in lastUserInput.
Text<78> askUserInput(int n);
