// The frame buffer on the text screen: each cell shows two "pixels" of an
// 80 x 50 grid, the upper one in the half-block character's foreground. A
// grid pixel stands for a block of frame pixels and takes the colour that
// covers most of it, lit colours counting three times, so that lines one
// pixel thin still show.
#include <array>

#include "platform/console/video.h"
#include "platform/graphics/graphics_state.h"

namespace {

constexpr int kGridRows = kScreenRows * 2;
constexpr uint8_t kUpperHalf = 0xDF;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kBlankAttribute = 0x07;

// The PC colour of one grid pixel.
uint8_t GridColour(int column, int row) {
  const int w = graph.mode->width;
  const int h = graph.mode->height;
  std::array<int, 16> weight{};
  for (int y = row * h / kGridRows; y < (row + 1) * h / kGridRows; ++y) {
    for (int x = column * w / kScreenColumns; x < (column + 1) * w / kScreenColumns; ++x) {
      uint8_t v = graph.pixels[static_cast<size_t>(y) * w + x];
      weight[v] += v == 0 ? 1 : 3;
    }
  }
  int best = 0;
  for (int v = 1; v < graph.mode->colours; ++v) {
    best = weight[v] >= weight[best] && weight[v] > 0 ? v : best;
  }
  return best == 0 ? static_cast<uint8_t>(graph.background) : graph.mode->palette[best];
}

// A cell's background colour can only be 0-7 (bit 7 is blink), so a bright
// colour goes in the foreground of whichever half-block shows it.
void PutCell(uint8_t* cell, uint8_t top, uint8_t bottom) {
  if (top == bottom) {
    cell[0] = top == 0 ? ' ' : kFullBlock;
    cell[1] = top == 0 ? kBlankAttribute : top;
  } else if (bottom < 8) {
    cell[0] = kUpperHalf;
    cell[1] = static_cast<uint8_t>(bottom << 4 | top);
  } else if (top < 8) {
    cell[0] = kLowerHalf;
    cell[1] = static_cast<uint8_t>(top << 4 | bottom);
  } else {
    cell[0] = kUpperHalf;
    cell[1] = static_cast<uint8_t>((bottom & 7) << 4 | top);
  }
}

}  // namespace

void GraphShowOnTextScreen() {
  uint8_t* memory = VideoMemory();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      PutCell(memory + (row * kScreenColumns + column) * 2, GridColour(column, 2 * row),
              GridColour(column, 2 * row + 1));
    }
  }
}
