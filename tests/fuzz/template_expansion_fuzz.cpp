// A command template, as the configuration or the command line gives it,
// through the expansion of placeholders, backticks and marks.
#include <cstdint>
#include <string_view>

#include "tests/fuzz/navigator_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartNavigator();
  fuzzResetNavigator();
  expandTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
