// Video mode, cursor shape, scrolling, direct text output and key reading over
// the console's BIOS services and video memory.
#include "library/screen/text_windows.h"

#include "platform/console/keyboard.h"
#include "platform/console/video_memory.h"

namespace {

struct VideoState {
  uint16_t normalCursor = 0x0607;
};
VideoState video;

}  // namespace

void InitVideo() {
  video.normalCursor = BiosGetVideoMode() == kMonochromeMode ? 0x0B0C : 0x0607;
}

uint8_t GetVideoMode() {
  return BiosGetVideoMode();
}

void ShowCursor() {
  BiosSetCursorShape(video.normalCursor);
}

void HideCursor() {
  BiosSetCursorShape(kCursorHidden);
}

void ScrollBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, int16_t lines, uint8_t attr) {
  // Rows come in at the bottom when scrolling up; a count of 0 (down) blanks.
  if (lines > 0) {
    BiosScrollUp(static_cast<uint8_t>(lines), attr, y1 - 1, x1 - 1, y2 - 1, x2 - 1);
  } else {
    BiosScrollDown(static_cast<uint8_t>(-lines), attr, y1 - 1, x1 - 1, y2 - 1, x2 - 1);
  }
}

void ClearBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  ScrollBox(x1, y1, x2, y2, 0, 0x07);
}

void WriteAt(uint8_t x, uint8_t y, uint8_t attr, std::string_view text) {
  if (text.empty())
    return;
  // Both adapters' memory is the console's one screen, and the host display
  // has no retrace to wait for, so every cell is stored at once.
  uint8_t* screen = VideoMemory();
  int offset = ((y - 1) * kScreenColumns + (x - 1)) * 2;
  for (char c : text) {
    if (offset >= 0 && offset < kVideoBytes) {
      screen[offset] = static_cast<uint8_t>(c);
      screen[offset + 1] = attr;
    }
    offset += 2;
  }
}

KeyPair ReadKeyPair() {
  BiosKey key = BiosReadKey();
  return KeyPair{key.code, key.scan};
}
