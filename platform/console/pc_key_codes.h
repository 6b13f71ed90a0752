// The key codes of the PC keyboard as the BIOS reports them in a key pair:
// the character codes of the control keys, and the scan codes (set 1, with
// the BIOS's codes for the shifted function keys and the Ctrl and Alt
// combinations) that identify an extended key, whose character code is 0.
//
// Header only, so that every layer compares keys by these names.
#pragma once

#include <cstdint>

// Character codes.
constexpr uint8_t kCharCtrlC = 0x03;
constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kCharTab = 0x09;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharEsc = 0x1B;
constexpr uint8_t kCharCtrlX = 0x18;
constexpr uint8_t kCharCtrlB = 0x02;
constexpr uint8_t kCharCtrlJ = 0x0A;
constexpr uint8_t kCharCtrlP = 0x10;
// Ctrl-I and Ctrl-M share Tab's and Enter's characters; their letter keys'
// scan codes tell them apart.

// Scan codes of the typing area's keys that the programs tell apart.
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;  // Shift-Tab comes as 00 and this
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanAltU = 0x16;
constexpr uint8_t kScanAltM = 0x32;

// Scan codes of letter keys that come with Ctrl (and Alt) as key pairs of
// their own.
constexpr uint8_t kScanB = 0x30;
constexpr uint8_t kScanI = 0x17;
constexpr uint8_t kScanJ = 0x24;
constexpr uint8_t kScanM = 0x32;
constexpr uint8_t kScanP = 0x19;

// Scan codes of the extended keys.
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanF2 = 0x3C;
constexpr uint8_t kScanF3 = 0x3D;
constexpr uint8_t kScanF4 = 0x3E;
constexpr uint8_t kScanF5 = 0x3F;
constexpr uint8_t kScanF6 = 0x40;
constexpr uint8_t kScanF7 = 0x41;
constexpr uint8_t kScanF8 = 0x42;
constexpr uint8_t kScanF9 = 0x43;
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanIns = 0x52;
constexpr uint8_t kScanDel = 0x53;
constexpr uint8_t kScanAltF1 = 0x68;
constexpr uint8_t kScanAltF10 = 0x71;
constexpr uint8_t kScanCtrlLeft = 0x73;
constexpr uint8_t kScanCtrlRight = 0x74;
constexpr uint8_t kScanCtrlEnd = 0x75;
constexpr uint8_t kScanCtrlPgDn = 0x76;
constexpr uint8_t kScanCtrlHome = 0x77;
constexpr uint8_t kScanCtrlPgUp = 0x84;
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
