// ConfigBlock: the navigator's whole configuration, a packed record inside the
// initialised data of ZARN.EXE, found by its marker "<<<INST>>>" (the 11 bytes
// of its length byte and text). INSTALL rewrites the 3,724 bytes from
// blockOffset to the end in the file; the customizer edits the live copy in
// conventional memory. The byte layout is the contract between those programs
// and is checked at compile time. The navigator only reads the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/support/dos_memory.h"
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

// The live block: ZARN's copy in its image block of conventional memory,
// which every reader uses (the customizer may change it while ZARN waits).
// The image block starts with the block, so the marker lies at offset 90 of
// the program's segment. A length byte above its field's maximum reads as
// the whole field (PackedText::text), so a damaged block cannot overrun.
ConfigBlock& config();
// Segment:offset of configMarker's length byte in the live copy.
FarPointer configMarkerAddress();
// The shipped values, as initialised data of the program file.
extern const ConfigBlock shippedConfig;

// The template that Enter runs on a file of this name: the command of the
// first entry whose extension equals the upper-cased text after the name's
// first '.', skipping entries with an empty command; else fallbackCommand.
Text<78> commandForExtension(std::string_view fileName);
