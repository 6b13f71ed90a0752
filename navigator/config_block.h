// The navigator's configuration: the shipped ConfigBlock (initialised data of
// ZARN.EXE) and the live copy in conventional memory that every reader uses.
// The navigator only reads the block.
#pragma once

#include <string_view>

#include "library/config/config_block_layout.h"
#include "library/support/dos_memory.h"
#include "library/support/text.h"

// The live block: ZARN's copy in its image block of conventional memory,
// which every reader uses (the customizer may change it while ZARN waits).
// The image block starts with the block, so the marker lies at offset 90 of
// the program's segment. A length byte above its field's maximum reads as
// the whole field (PackedText::text), so a damaged block cannot overrun.
ConfigBlock& config();
// Segment:offset of configMarker's length byte in the live copy.
FarPointer configMarkerAddress();
// The uninstalled run: when the install directory holds no ZARN.EXE but the
// folder this ZARN.EXE was started from does, the live copy's
// installDirectory becomes that folder (DOS form, final backslash), so ^P and
// the customizer find the programs beside it. The file is not touched.
void takeStartFolderWhenNotInstalled();
// The shipped values, as initialised data of the program file.
extern const ConfigBlock shippedConfig;

// The template that Enter runs on a file of this name: the command of the
// first entry whose extension equals the upper-cased text after the name's
// first '.', skipping entries with an empty command; else fallbackCommand.
Text<78> commandForExtension(std::string_view fileName);
