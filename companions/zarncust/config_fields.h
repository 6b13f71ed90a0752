// The fields of the configuration block as the customizer shows them: every
// text field of ConfigBlock once, in the order the editor lists them (the 26
// letter templates, the three help lines, the 16 extensions each followed by
// its command, the fallback command, the ten function-key labels, the install
// directory), each with its byte offset in the block, its maximum length and a
// line that says what it is for. configMarker and configNotice are not fields:
// they are not the user's to change.
#pragma once

#include <cstdint>
#include <string>

#include "library/config/config_block_layout.h"
#include "library/support/text.h"

enum class FieldKind : uint8_t { kTemplate, kHelpLine, kExtension, kLabel, kDirectory };

struct ConfigField {
  Text<15> name;
  Text<78> purpose;
  uint16_t offset = 0;  // of the length byte, from the block's first byte
  uint8_t maxLength = 0;
  FieldKind kind = FieldKind::kTemplate;
};

constexpr int kConfigFieldCount = 26 + 3 + 2 * 16 + 1 + 10 + 1;

// Field i, 0-based.
const ConfigField& configField(int i);
// The field's text; a length byte above the maximum reads as the whole field.
Text<78> fieldText(const ConfigBlock& block, const ConfigField& field);
// Stores the text cut to the field's maximum, the bytes behind it zeroed.
void setFieldText(ConfigBlock& block, const ConfigField& field, std::string_view text);
// The text as the field keeps it: an extension in upper case (the lookup
// upper-cases file names), an install directory ending in a backslash (file
// names are appended to it). False when it cannot be kept: a directory of the
// full 65 characters without its backslash.
bool normaliseFieldText(const ConfigField& field, Text<78>& text);
