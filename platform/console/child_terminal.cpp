// The child terminal's interpreter from start to end (child_terminal.h): it
// holds the one record its output side and key encoder share, and sends
// what they produce to the sink.
#include "platform/console/child_terminal.h"

#include <vterm.h>

#include <string>
#include <string_view>

#include "platform/console/child_terminal_output.h"
#include "platform/console/child_terminal_record.h"
#include "platform/console/video_memory.h"

ChildTerminalRecord& ChildTerminalState() {
  static ChildTerminalRecord terminal;
  return terminal;
}

void ChildTerminalSend(std::string_view bytes) {
  const ChildTerminalRecord& terminal = ChildTerminalState();
  if (terminal.sink != nullptr) {
    terminal.sink(bytes.data(), bytes.size(), terminal.context);
  }
}

namespace {

void OnOutput(const char* bytes, size_t length, void*) {
  ChildTerminalSend(std::string_view(bytes, length));
}

}  // namespace

void ChildTerminalBegin(ChildTerminalSink sink, void* context) {
  ChildTerminalRecord& terminal = ChildTerminalState();
  if (terminal.vt != nullptr) {
    ChildTerminalEnd();
  }
  terminal.sink = sink;
  terminal.context = context;
  terminal.vt = vterm_new(kScreenRows, kScreenColumns);
  vterm_set_utf8(terminal.vt, 1);
  vterm_output_set_callback(terminal.vt, OnOutput, nullptr);
  terminal.state = vterm_obtain_state(terminal.vt);
  // The reset comes before the callbacks: its erase must not blank the
  // screen the child is to start from.
  vterm_state_reset(terminal.state, 1);
  ChildTerminalOutputBegin();
}

std::string ChildTerminalTerminalModes() {
  const ChildTerminalRecord& terminal = ChildTerminalState();
  std::string modes;
  if (terminal.vt == nullptr) {
    return modes;
  }
  switch (terminal.mouse) {
    case VTERM_PROP_MOUSE_CLICK:
      modes += "\x1B[?1000h\x1B[?1006h";
      break;
    case VTERM_PROP_MOUSE_DRAG:
      modes += "\x1B[?1002h\x1B[?1006h";
      break;
    case VTERM_PROP_MOUSE_MOVE:
      modes += "\x1B[?1003h\x1B[?1006h";
      break;
    default:
      break;
  }
  if (terminal.bracketedPaste) {
    modes += "\x1B[?2004h";
  }
  if (terminal.keypadApplication) {
    modes += "\x1B=";
  }
  return modes;
}

void ChildTerminalEnd() {
  ChildTerminalRecord& terminal = ChildTerminalState();
  if (terminal.vt == nullptr) {
    return;
  }
  ChildTerminalOutputEnd();
  vterm_free(terminal.vt);
  terminal.vt = nullptr;
  terminal.state = nullptr;
  terminal.sink = nullptr;
}
