/*
 * Describes the text fields of ConfigBlock in one table and reads and writes them through it. An
 * entry holds the offset of a length byte and the number of characters that fit behind it, so
 * fieldText and setFieldText work on the raw bytes and need no case for each field. The table is
 * built once, on the first call of configField. setFieldText stores what it is given, so a text
 * has to go through normaliseFieldText before it.
 */
#include "companions/zarncust/config_fields.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "library/support/string_utils.h"

namespace {

constexpr std::string_view kLetterPurpose = "Command the letter ";
constexpr std::string_view kExtensionPurpose =
    "Extension (no dot) of the files Enter opens with the command below";

// The casts need an offset below 65536 and a length of at most 255.
ConfigField field(std::string_view name, std::string_view purpose, size_t offset, int maxLength,
                  FieldKind kind) {
  ConfigField f;
  f.name = name;
  f.purpose = purpose;
  f.offset = static_cast<uint16_t>(offset);
  f.maxLength = static_cast<uint8_t>(maxLength);
  f.kind = kind;
  return f;
}

std::string number(int n) {
  return std::to_string(n);
}

std::array<ConfigField, kConfigFieldCount> buildFields() {
  std::array<ConfigField, kConfigFieldCount> fields;
  int i = 0;
  for (int k = 0; k < 26; ++k) {
    std::string letter(1, static_cast<char>('A' + k));
    fields[i++] = field("Letter " + letter,
                        (std::string(kLetterPurpose) + letter +
                         " runs in the navigation screen; empty: " + letter + " does nothing"),
                        offsetof(ConfigBlock, letterCommands) + 79 * k, 78, FieldKind::kTemplate);
  }
  for (int k = 0; k < 3; ++k)
    fields[i++] = field("Help line " + number(k + 1),
                        "Row " + number(k + 1) + " of the KEY box under the two panes",
                        offsetof(ConfigBlock, helpLines) + 79 * k, 78, FieldKind::kHelpLine);
  for (int k = 0; k < 16; ++k) {
    fields[i++] = field("Extension " + number(k + 1), kExtensionPurpose,
                        offsetof(ConfigBlock, extensions) + 4 * k, 3, FieldKind::kExtension);
    fields[i++] =
        field("Ext command " + number(k + 1),
              "Command Enter runs on a file of extension " + number(k + 1) + "; empty: unused",
              offsetof(ConfigBlock, extensionCommands) + 76 * k, 75, FieldKind::kTemplate);
  }
  fields[i++] = field("Other files", "Command Enter runs on a file whose extension has none",
                      offsetof(ConfigBlock, fallbackCommand), 78, FieldKind::kTemplate);
  for (int k = 0; k < 10; ++k)
    fields[i++] = field("F" + number(k + 1) + " label",
                        "Name shown for F" + number(k + 1) + " and Alt-F" + number(k + 1) +
                            " when a command is stored or recalled",
                        offsetof(ConfigBlock, functionKeyLabels) + 4 * k, 3, FieldKind::kLabel);
  fields[i++] =
      field("Install dir", "Where ZARN.EXE and ZARNCUST.EXE are (ends in \\); ^P stands for it",
            offsetof(ConfigBlock, installDirectory), 65, FieldKind::kDirectory);
  return fields;
}

const std::array<ConfigField, kConfigFieldCount>& fields() {
  static const std::array<ConfigField, kConfigFieldCount> table = buildFields();
  return table;
}

}  // namespace

// i is not checked and must be 0 to 72. The reference stays valid while the program runs.
const ConfigField& configField(int i) {
  return fields()[i];
}

Text<78> fieldText(const ConfigBlock& block, const ConfigField& field) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&block) + field.offset;
  int length = bytes[0] < field.maxLength ? bytes[0] : field.maxLength;
  return Text<78>(std::string_view(reinterpret_cast<const char*>(bytes + 1), length));
}

void setFieldText(ConfigBlock& block, const ConfigField& field, std::string_view text) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&block) + field.offset;
  size_t length = text.size() < field.maxLength ? text.size() : field.maxLength;
  bytes[0] = static_cast<uint8_t>(length);
  // The zeroing comes first, so text must not point into this field: its characters would be gone
  // before they are copied.
  std::memset(bytes + 1, 0, field.maxLength);
  std::memcpy(bytes + 1, text.data(), length);
}

bool normaliseFieldText(const ConfigField& field, Text<78>& text) {
  if (field.kind == FieldKind::kExtension)
    text = UpperCase(text.view());
  if (field.kind != FieldKind::kDirectory || text.empty() || text.view().ends_with('\\'))
    return true;
  // 64 characters leave room for the backslash; 65 do not, and text stays as it was.
  if (text.length() >= field.maxLength)
    return false;
  text += '\\';
  return true;
}
