// EditLine: edits one line of text inside a fixed field of the screen. The
// caller chooses accepted characters, exit keys, field, colours and the key
// source; the edited text is returned in every case.
#pragma once

#include <cstdint>

#include "library/screen/key_pair.h"
#include "library/support/char_set.h"
#include "library/support/text.h"

using ReadKeyFunction = KeyPair (*)();

void EditLine(LongText& text, KeyPair& exitKey, const CharSet& acceptChars,
              const CharSet& exitChars, const CharSet& exitScans, bool exitAtEdges,
              bool exitWhenFull, uint8_t column, uint8_t row, int16_t startPos,
              int16_t minLength, int16_t width, uint8_t editAttr, uint8_t doneAttr,
              ReadKeyFunction readKey);

bool KeyInSets(const KeyPair& key, const CharSet& charSet, const CharSet& scanSet);
