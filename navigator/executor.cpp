#include "navigator/executor.h"

#include "library/support/string_utils.h"
#include "navigator/builtins.h"
#include "navigator/history.h"
#include "navigator/navigator_state.h"
#include "navigator/template_expansion.h"

namespace {

struct LineBuiltin {
  std::string_view name;
  void (*run)();
};

const LineBuiltin kLineBuiltins[] = {
    {"EXIT", exitCommand},
    {"MEM", memCommand},
    {"MEMORY", memCommand},
};

}  // namespace

void executePendingCommand() {
  Text<78> command = navigator.pendingCommand;
  LongText upper = UpperCase(command.view());
  for (const LineBuiltin& builtin : kLineBuiltins) {
    if (upper.view() == builtin.name) {
      builtin.run();
      return;
    }
  }
  if (navigator.screenMode == 1)
    recordHistory(command.view());
  expandTemplate(command.view());
}
