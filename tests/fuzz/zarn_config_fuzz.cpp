// ZARN's live configuration block as the customizer may leave it (any bytes
// at all): every reader of it must stay inside its fields.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/navigator_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartNavigator();
  fuzzResetNavigator();
  ConfigBlock& block = config();
  std::memcpy(&block, data, std::min(size, sizeof block));
  for (const char* name : {"README", "A.BAT", "X.", ".EXE", "LONGNAME.TXT", "Q.COM.BAK"})
    commandForExtension(name);
  for (const PackedText<78>& command : block.letterCommands)
    expandTemplate(command.text().view());
  expandTemplate(block.fallbackCommand.text().view());
  std::string text;
  for (const PackedText<78>& line : block.helpLines)
    text += line.text().view();
  for (const PackedText<3>& label : block.functionKeyLabels)
    text += label.text().view();
  text += block.installDirectory.text().view();
  return text.empty() ? 0 : 0;
}
