// Video mode, cursor shape, scrolling, direct text output and key reading over
// the console's BIOS services and video memory.
#include "library/screen/text_windows.h"

#include "platform/console/keyboard.h"
#include "platform/console/video_memory.h"

FarPointer VideoBase{kColourSegment, 0};
uint16_t CursorHidden = 0x2000;
uint16_t CursorNormal = 0x0607;
bool SnowCheck = false;

uint8_t* VideoSegmentAddress(uint16_t /*segment*/) {
  return VideoMemory();
}

void InitVideo() {
  bool mono = BiosGetVideoMode() == kMonochromeMode;
  CursorHidden = 0x2000;
  CursorNormal = mono ? 0x0B0C : 0x0607;
  VideoBase = FarPointer{mono ? kMonoSegment : kColourSegment, 0};
}

uint8_t GetVideoMode() {
  return BiosGetVideoMode();
}

void SetCursorShape(uint16_t shape) {
  BiosSetCursorShape(shape);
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
  // The mode is read afresh each time, so a program that switched modes after
  // start-up still writes where the adapter shows it. On a colour adapter the
  // PC waits for a horizontal retrace before each cell to avoid snow; the
  // host display has no retrace to wait for, so both modes store at once.
  uint16_t segment = BiosDataVideoMode() == kMonochromeMode ? kMonoSegment : kColourSegment;
  uint8_t* screen = VideoSegmentAddress(segment);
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
