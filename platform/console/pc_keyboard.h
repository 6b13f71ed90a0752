// The PC keyboard table: which BIOS key pair a key produces. The character
// code is the code page 437 byte (0 for an extended key), the scan code the
// key's make code in the PC's scan code set 1. The codes that programs compare
// keys by have their names in pc_key_codes.h.
#pragma once

#include <cstdint>

#include "platform/console/keyboard.h"

// The pair of the key that types `code` (letters, digits, punctuation, the
// control codes 00-1F as Ctrl-keys, 08 Backspace, 09 Tab, 0D Enter, 1B Esc,
// 7F Ctrl-Backspace). Codes 80-FF come from no key of their own: scan code 0,
// as when typed on the numeric pad with Alt held.
BiosKey PcKeyForCode(uint8_t code);
// The pair of Alt with the key that types ASCII `code` (either case of a
// letter): 00 and the scan code, Alt-digits 78-83. {0, 0} when there is none.
BiosKey PcAltKeyForCode(uint8_t code);
// The other way round: the character whose PcAltKeyForCode is `key`, taking
// the key's unshifted character where both give it (';' rather than ':', a
// lower-case letter); 0 when `key` is no Alt key of the typing area.
uint8_t PcAltKeyCharacter(BiosKey key);

// The keys outside the typing area, as BIOS pairs with character code 00.
enum class PcExtendedKey : uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};
// Modifiers held with a key. The BIOS looks at Alt first, then Ctrl, then
// Shift, and so do we when several are held.
enum PcModifier : uint8_t { kPcShift = 1, kPcAlt = 2, kPcCtrl = 4 };
// Which of the pairs a modified key has counts for `modifiers`, by that
// order: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
int PcModifierColumn(uint8_t modifiers);
// {0, 0} when the PC keyboard has no pair for that combination.
BiosKey PcExtendedKeyPair(PcExtendedKey key, uint8_t modifiers);
