// EditLine: edits one line of text inside a fixed field of the screen. The
// caller chooses accepted characters, exit keys, field, colours and the key
// source in LineEditOptions; the edited text is returned in every case (never
// the original).
//
// width < 0 shows the text right-aligned in a field of -width cells. exitKey
// is 00 00 at the start and then the key that ended the edit, with two
// exceptions: when exitWhenFull ends the edit on a typed character, exitKey
// holds the text's last character alone, as KeyPair{c, 0}; when a character replaces the
// text of a full one-cell field, exitKey is left as it was. startPos is the
// 1-based cursor position; a larger one starts after the text, a smaller than
// 1 at the first character.
#pragma once

#include <cstdint>

#include "library/screen/key_pair.h"
#include "library/support/char_set.h"
#include "library/support/text.h"

using ReadKeyFunction = KeyPair (*)();

// The options are meant to be written with designated initializers. The
// fields without a default say where the field is, what it takes and where
// keys come from; leaving one out draws -Wmissing-field-initializers.
struct LineEditOptions {
  CharSet acceptChars;
  CharSet exitChars;
  CharSet exitScans = {};
  bool exitAtEdges = false;
  bool exitWhenFull = false;
  uint8_t column;
  uint8_t row;
  int16_t startPos = 1;
  int16_t minLength = 0;
  int16_t width;
  uint8_t editAttr;
  uint8_t doneAttr;
  ReadKeyFunction readKey;
};

void EditLine(LongText& text, KeyPair& exitKey, const LineEditOptions& options);

// True if the character code is in charSet, or if it is 0 (an extended key)
// and the scan code is in scanSet.
bool KeyInSets(const KeyPair& key, const CharSet& charSet, const CharSet& scanSet);
