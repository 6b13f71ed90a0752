// KEYS: a diagnostic that shows the key pair (character code, scan code) of
// every key pressed, so a user can check what their terminal delivers. Each
// key adds a line "key XX YY" inside the frame; the list scrolls when full.
// Esc twice in a row ends it.
#include <cstdio>

#include "library/screen/text_windows.h"
#include "library/support/text.h"
#include "platform/console/console.h"
#include "platform/console/pc_key_codes.h"

namespace {

constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kListLeft = 2;
constexpr uint8_t kListRight = 79;
constexpr uint8_t kListTop = 2;
constexpr uint8_t kListBottom = 24;

struct KeysState {
  int linesShown = 0;
  bool lastWasEsc = false;
};

KeysState keys;

Text<9> keyLine(KeyPair key) {
  char line[16];
  std::snprintf(line, sizeof line, "key %02X %02X", key.code, key.scan);
  return Text<9>(line);
}

void showKey(KeyPair key) {
  uint8_t row;
  if (keys.linesShown < kListBottom - kListTop + 1) {
    row = static_cast<uint8_t>(kListTop + keys.linesShown++);
  } else {
    ScrollBox(kListLeft, kListTop, kListRight, kListBottom, 1, kTextAttr);
    row = kListBottom;
  }
  WriteAt(kListLeft + 1, row, kTextAttr, keyLine(key).view());
}

}  // namespace

int main() {
  ConsoleStart(ConsoleOptions{});
  InitVideo();
  HideCursor();
  ClearBox(1, 1, 80, 25);
  DrawFrame(1, 1, 80, 25, "\xDA", kFrameAttr, "Keys");
  for (;;) {
    KeyPair key = ReadKeyPair();
    showKey(key);
    bool esc = key.code == kCharEsc;
    if (esc && keys.lastWasEsc)
      break;
    keys.lastWasEsc = esc;
  }
  ConsoleStop();
  return 0;
}
