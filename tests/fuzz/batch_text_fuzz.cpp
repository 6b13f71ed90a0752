// A batch file's text: lines, parameter and variable expansion, labels, IF
// and FOR.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/batch_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view contents(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = splitBatchLines(contents);
  // The values include a text that itself looks like a parameter, an empty one and one with a
  // space.
  const std::vector<std::string> parameters = {"GO.BAT", "one", "%1", "", "x y"};
  for (size_t i = 0; i < lines.size(); ++i) {
    // The last argument cycles through 0, 1 and 2 with the index, so index 4 gets 1.
    std::string expanded = expandBatchLine(lines[i], parameters, i % 3);
    if (isLabelLine(expanded))
      findBatchLabel(lines, expanded);
    parseIf(expanded);
    ForCommand loop = parseFor(expanded);
    // Only a loop that parsed as valid has its items substituted.
    if (loop.valid)
      for (const std::string& item : loop.items)
        substituteForVariable(loop.command, loop.variable, item);
  }
  return 0;
}
