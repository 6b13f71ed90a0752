// Saved rectangles and the word copies between video memory and a buffer.
#include <cstdint>
#include <functional>

#include "library/screen/video.h"
#include "platform/console/video.h"

namespace {

constexpr int kRowBytes = kScreenColumns * 2;

// Words are copied one at a time in the direction that keeps an overlapping
// copy intact. With SnowCheck a CGA would wait for the retrace around every
// word; there is no display status port on the host, so the same word copy
// serves both cases and no wait is made.
void CopyWords(const uint8_t* source, uint8_t* destination, uint16_t bytes) {
  int words = bytes / 2;
  if (words == 0)
    return;
  if (std::greater<const uint8_t*>()(source, destination)) {
    for (int i = 0; i < words * 2; i += 2) {
      destination[i] = source[i];
      destination[i + 1] = source[i + 1];
    }
  } else {
    for (int i = words * 2 - 2; i >= 0; i -= 2) {
      destination[i] = source[i];
      destination[i + 1] = source[i + 1];
    }
  }
}

uint8_t* ScreenRow(uint8_t x1, int row) {
  return VideoSegmentAddress(VideoBase.segment) + VideoBase.offset + (row - 1) * kRowBytes +
         (x1 - 1) * 2;
}

}  // namespace

void CopyToScreen(const uint8_t* source, uint8_t* destination, uint16_t bytes) {
  CopyWords(source, destination, bytes);
}

void CopyFromScreen(const uint8_t* source, uint8_t* destination, uint16_t bytes) {
  CopyWords(source, destination, bytes);
}

void SaveRect(uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  uint16_t width = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  for (int r = y1; r <= y2; ++r)
    CopyFromScreen(ScreenRow(x1, r), buffer + (r - y1) * width, width);
}

void RestoreRect(const uint8_t* buffer, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  uint16_t width = static_cast<uint16_t>((x2 - x1 + 1) * 2);
  for (int r = y1; r <= y2; ++r)
    CopyToScreen(buffer + (r - y1) * width, ScreenRow(x1, r), width);
}
