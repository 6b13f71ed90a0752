// The host terminal.
#include "platform/console/console_host.h"

bool HostTerminalAvailable() {
  return false;
}
uint8_t HostOpen(ConsoleMode mode) {
  return mode == ConsoleMode::kMonochrome ? 7 : 3;
}
void HostClose() {}
void HostPresent() {}
void HostRingBell() {}
bool HostReadBytes(std::string&, int) {
  return false;
}
void HostSetExtendedKeys(bool) {}
const char* HostKeyCapability(const char*) {
  return nullptr;
}
