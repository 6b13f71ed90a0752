// Saving the edited block into a ZARN.EXE on disk.
//
// The file must hold exactly one marker. The block goes in with the
// configuration transfer INSTALL uses (its marker search, its 3,724-byte
// write from blockOffset on, blockOffset set to the real position) plus the
// same write for the function-key labels, which lie in front of the marker,
// outside the part INSTALL moves. The writes go into a copy made beside the
// file, which then takes the file's place: a running program file cannot be
// written on this host, and a failed save must leave ZARN.EXE as it was.
#pragma once

#include <string_view>

#include "library/config/config_block_layout.h"
#include "library/support/text.h"

// Empty on success; otherwise what to tell the user (the file is unchanged).
LongText saveConfigInto(std::string_view fileName, const ConfigBlock& block);
