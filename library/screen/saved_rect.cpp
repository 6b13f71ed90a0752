// Saved rectangles and the word copies between video memory and a buffer.
#include <cstdint>
#include <cstring>

#include "library/screen/text_windows.h"
#include "platform/console/video_memory.h"

namespace {

constexpr int kRowBytes = kScreenColumns * 2;

uint8_t* ScreenRow(uint8_t x1, int row) {
  return VideoMemory() + (row - 1) * kRowBytes + (x1 - 1) * 2;
}

}  // namespace

// The host has no display status port to wait on, so the copy is made at
// once; memmove leaves overlapping areas as the word-by-word copy would.
void CopyScreenWords(const uint8_t* source, uint8_t* destination, uint16_t bytes) {
  std::memmove(destination, source, bytes / 2 * 2);
}

void SaveRect(uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  uint16_t width = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  for (int r = y1; r <= y2; ++r)
    CopyScreenWords(ScreenRow(x1, r), buffer + (r - y1) * width, width);
}

void RestoreRect(const uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  uint16_t width = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  for (int r = y1; r <= y2; ++r)
    CopyScreenWords(buffer + (r - y1) * width, ScreenRow(x1, r), width);
}
