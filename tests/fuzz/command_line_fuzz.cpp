// A line as COMMAND.COM reads it: pipeline, redirections, command name and
// the word splitters of the internal commands, host programs and COPY.
#include <cstdint>
#include <string_view>

#include "platform/shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  ParsedLine parsed = parseCommandLine(line);
  for (const PipelineStage& stage : parsed.stages) {
    CommandWords words = splitCommandName(stage.text);
    splitArguments(words.tail);
    splitArguments(words.tail, false);
    splitHostWords(words.tail);
    parseCopyArguments(words.tail);
  }
  return 0;
}
