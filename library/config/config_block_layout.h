// The configuration block's record: the byte layout shared by ZARN (which
// ships the values and reads the live copy), INSTALL (which rewrites the 3,724
// bytes from blockOffset to the end inside ZARN.EXE) and the customizer (which
// edits the live copy in memory). Every offset is a contract between those
// programs, so each is checked at compile time. The block is found by its
// marker: the 11 bytes of configMarker's length byte and text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/support/text.h"

#pragma pack(push, 1)
struct ConfigBlock {
  PackedText<3> functionKeyLabels[10];
  PackedText<49> configNotice;
  PackedText<10> configMarker;
  int32_t blockOffset;
  uint8_t reserved[4];
  PackedText<65> installDirectory;
  PackedText<78> letterCommands[26];
  PackedText<78> helpLines[3];
  PackedText<3> extensions[16];
  PackedText<75> extensionCommands[16];
  PackedText<78> fallbackCommand;
};
#pragma pack(pop)

static_assert(offsetof(ConfigBlock, functionKeyLabels) == 0);
static_assert(offsetof(ConfigBlock, configNotice) == 40);
static_assert(offsetof(ConfigBlock, configMarker) == 90);
static_assert(offsetof(ConfigBlock, blockOffset) == 101);
static_assert(offsetof(ConfigBlock, reserved) == 105);
static_assert(offsetof(ConfigBlock, installDirectory) == 109);
static_assert(offsetof(ConfigBlock, letterCommands) == 175);
static_assert(offsetof(ConfigBlock, helpLines) == 2229);
static_assert(offsetof(ConfigBlock, extensions) == 2466);
static_assert(offsetof(ConfigBlock, extensionCommands) == 2530);
static_assert(offsetof(ConfigBlock, fallbackCommand) == 3746);
static_assert(sizeof(ConfigBlock) == 3825);

constexpr int kConfigMarkerOffset = 90;
// The part INSTALL reads and writes: from blockOffset to the end.
constexpr int kConfigTransferBytes = sizeof(ConfigBlock) - offsetof(ConfigBlock, blockOffset);
static_assert(kConfigTransferBytes == 3724);
