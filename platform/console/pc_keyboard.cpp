// The PC keyboard table.
#include "platform/console/pc_keyboard.h"

#include <array>
#include <string_view>

namespace {

// The keys of the typing area, row by row: the make code of a row's first
// key, then what each key types unshifted and with Shift.
struct KeyRow {
  uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};
constexpr KeyRow kKeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

struct OwnKey {
  uint8_t code;
  uint8_t scan;
};
// Control codes with a key of their own rather than Ctrl and a typing key.
constexpr OwnKey kOwnKeys[] = {
    {0x08, 0x0E},  // Backspace
    {0x09, 0x0F},  // Tab
    {0x0D, 0x1C},  // Enter
    {0x1B, 0x01},  // Esc
    {0x7F, 0x0E},  // Ctrl-Backspace
};

// Scan code of the key that types each ASCII code (shifted or not, with Ctrl
// for 00-1F).
constexpr std::array<uint8_t, 128> kScanOfAscii = [] {
  std::array<uint8_t, 128> scans{};
  for (const KeyRow& row : kKeyRows) {
    for (size_t i = 0; i < row.plain.size(); ++i) {
      auto scan = static_cast<uint8_t>(row.firstScan + i);
      scans[static_cast<uint8_t>(row.plain[i])] = scan;
      scans[static_cast<uint8_t>(row.shifted[i])] = scan;
    }
  }
  // Ctrl with the key of @, a letter, [, \, ], ^ or _ types that code less 40h.
  for (int code = 0; code < 0x20; ++code) {
    scans[code] = scans[code | 0x40];
  }
  for (const OwnKey& own : kOwnKeys) {
    scans[own.code] = own.scan;
  }
  return scans;
}();

struct AltOverride {
  uint8_t code;
  BiosKey key;
};

// Alt with these keys differs from "00 and the scan code".
constexpr AltOverride kAltOverrides[] = {
    {'1', {0, 0x78}}, {'2', {0, 0x79}}, {'3', {0, 0x7A}},  {'4', {0, 0x7B}},   {'5', {0, 0x7C}},
    {'6', {0, 0x7D}}, {'7', {0, 0x7E}}, {'8', {0, 0x7F}},  {'9', {0, 0x80}},   {'0', {0, 0x81}},
    {'-', {0, 0x82}}, {'=', {0, 0x83}}, {'\t', {0, 0xA5}}, {' ', {' ', 0x39}},
};

// Columns: plain, Shift, Ctrl, Alt.
constexpr uint8_t kExtendedScans[][4] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

}  // namespace

BiosKey PcKeyForCode(uint8_t code) {
  if (code >= 0x80) {
    return {code, 0};
  }
  return {code, kScanOfAscii[code]};
}

BiosKey PcAltKeyForCode(uint8_t code) {
  for (const AltOverride& o : kAltOverrides) {
    if (o.code == code) {
      return o.key;
    }
  }
  if (code >= 0x80 || (code < 0x20 && code != 0x08 && code != 0x0D && code != 0x1B)) {
    return {0, 0};
  }
  return {0, kScanOfAscii[code]};
}

uint8_t PcAltKeyCharacter(BiosKey key) {
  for (bool shifted : {false, true}) {
    for (const KeyRow& row : kKeyRows) {
      for (char c : shifted ? row.shifted : row.plain) {
        BiosKey alt = PcAltKeyForCode(static_cast<uint8_t>(c));
        if (alt.code == key.code && alt.scan == key.scan) {
          return static_cast<uint8_t>(c);
        }
      }
    }
  }
  return 0;
}

int PcModifierColumn(uint8_t modifiers) {
  return (modifiers & kPcAlt) ? 3 : (modifiers & kPcCtrl) ? 2 : (modifiers & kPcShift) ? 1 : 0;
}

BiosKey PcExtendedKeyPair(PcExtendedKey key, uint8_t modifiers) {
  return {0, kExtendedScans[static_cast<int>(key)][PcModifierColumn(modifiers)]};
}
