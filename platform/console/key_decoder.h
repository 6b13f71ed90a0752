// Terminal input bytes to BIOS key pairs.
//
// The decoder is a pure function of the bytes and a table of the escape
// sequences the terminal sends for keys outside the typing area. The table is
// built once from the terminal description (its standard key capabilities and
// the extended names kUP5, kHOM5, kf49 and the like) on top of the sequences
// xterm, tmux and the Linux console send, which an entry may lack: the
// description wins where both name the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keyboard.h"

struct KeySequence {
  std::string bytes;
  BiosKey key;
};

struct KeyTable {
  std::vector<KeySequence> sequences;  // sorted by bytes, no two alike
  size_t longest = 0;
  // The terminal sends Alt with a character as that character with its
  // eighth bit set (U+00A0-U+00FF in UTF-8, or the bare byte) and said so:
  // such a character is then the Alt key, not a code page character. Set
  // only on the terminal's word: otherwise they are the letters they look.
  bool metaSetsEighthBit = false;
};

// Looks up a string capability of the terminal description; nullptr when the
// entry has none.
using KeyCapabilityLookup = const char* (*)(const char* name);

// `lookup` may be nullptr: then only the built-in sequences are known.
KeyTable BuildKeyTable(KeyCapabilityLookup lookup);

struct DecodedKey {
  size_t length = 0;    // bytes used; 0 when more bytes are needed to tell
  bool hasKey = false;  // false for bytes that stand for no key (dropped)
  BiosKey key{0, 0};
};

// Decodes the first key of `bytes` (not empty). With `final` the caller
// knows no more bytes follow soon (the Esc delay has run out): a lone ESC is
// then the Esc key and an unfinished sequence is read as far as it goes.
DecodedKey DecodeKey(const KeyTable& table, std::string_view bytes, bool final);

// The bytes a terminal sends for `key` (empty when none would), for feeding
// keys to a program that reads a terminal.
std::string EncodeKey(const KeyTable& table, BiosKey key);

// The table for a terminal type from the terminfo database (built-in
// sequences only when the type is unknown). Not while the presenter runs:
// loading a description resets curses' idea of the screen size.
KeyTable KeyTableForTerminalType(const char* name);
