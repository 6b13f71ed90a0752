// The PC keyboard table.
#include "platform/console/pc_keyboard.h"

#include <array>
#include <string_view>

#include "platform/console/pc_key_codes.h"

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
    {kCharBackspace, kScanBackspace}, {kCharTab, kScanTab},
    {kCharEnter, kScanEnter},         {kCharEsc, kScanEsc},
    {0x7F, kScanBackspace},  // Ctrl-Backspace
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
constexpr uint8_t kExtendedScans[][4] = {{kScanUp, kScanUp, 0x8D, 0x98},
                                         {kScanDown, kScanDown, 0x91, 0xA0},
                                         {kScanLeft, kScanLeft, kScanCtrlLeft, 0x9B},
                                         {kScanRight, kScanRight, kScanCtrlRight, 0x9D},
                                         {kScanHome, kScanHome, kScanCtrlHome, 0x97},
                                         {kScanEnd, kScanEnd, kScanCtrlEnd, 0x9F},
                                         {kScanPgUp, kScanPgUp, kScanCtrlPgUp, 0x99},
                                         {kScanPgDn, kScanPgDn, kScanCtrlPgDn, 0xA1},
                                         {kScanIns, kScanIns, 0x92, 0xA2},
                                         {kScanDel, kScanDel, 0x93, 0xA3},
                                         {kScanF1, 0x54, 0x5E, kScanAltF1},
                                         {kScanF2, 0x55, 0x5F, 0x69},
                                         {kScanF3, 0x56, 0x60, 0x6A},
                                         {kScanF4, 0x57, 0x61, 0x6B},
                                         {kScanF5, 0x58, 0x62, 0x6C},
                                         {kScanF6, 0x59, 0x63, 0x6D},
                                         {kScanF7, 0x5A, 0x64, 0x6E},
                                         {kScanF8, 0x5B, 0x65, 0x6F},
                                         {kScanF9, 0x5C, 0x66, 0x70},
                                         {kScanF10, 0x5D, 0x67, kScanAltF10},
                                         {kScanF11, 0x87, 0x89, 0x8B},
                                         {kScanF12, 0x88, 0x8A, 0x8C}};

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
  if (code >= 0x80 ||
      (code < 0x20 && code != kCharBackspace && code != kCharEnter && code != kCharEsc)) {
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
