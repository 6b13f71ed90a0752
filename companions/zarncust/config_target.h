// Where the customizer finds the block it edits, and the checks that come
// first. Nothing is changed by any of these.
//
// The live block: ZARN hands over the real-mode address of configMarker's
// length byte as exactly 8 hexadecimal digits, segment in the high half. The
// address is taken only when the whole block (90 bytes before the marker to
// the end of fallbackCommand) lies inside one allocated block of the
// session's conventional memory and the marker's 11 bytes stand there.
//
// A block on disk: a ZARN.EXE that holds exactly one marker, with the whole
// block around it in the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/config/config_block_layout.h"
#include "library/support/text.h"

// The marker's text (its length byte is the text's length).
constexpr std::string_view kConfigMarkerText = "<<<INST>>>";

struct LiveBlock {
  ConfigBlock* block = nullptr;  // inside the session's memory; null when refused
  LongText refusal;              // what to tell the user when refused
};

// The argument as ZARN passes it; digits in either case are accepted.
bool parseMarkerAddress(std::string_view argument, uint16_t* segment, uint16_t* offset);
LiveBlock findLiveBlock(std::string_view argument);

struct DiskBlock {
  bool found = false;
  ConfigBlock block{};
  int32_t blockOffset = 0;  // file position of the byte behind the marker
  LongText refusal;
};

// Reads the block of the program file `fileName` (a DOS path) for reading
// only, so a running ZARN.EXE can be read.
DiskBlock readDiskBlock(std::string_view fileName);
