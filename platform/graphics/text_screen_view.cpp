// The frame buffer on the text screen, and as a picture over it where the
// terminal can show one. On the text screen each cell shows two "pixels" of
// an 80 x 50 grid, the upper one in the half-block character's foreground. A
// grid pixel stands for a block of frame pixels and shows its most frequent
// lit colour once that covers as many pixels as a line one pixel thin across
// the block would, so that thin strokes still show.
#include <algorithm>
#include <array>

#include "platform/console/picture.h"
#include "platform/console/video_memory.h"
#include "platform/graphics/graph_picture.h"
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
  const int top = row * h / kGridRows, bottom = (row + 1) * h / kGridRows;
  const int left = column * w / kScreenColumns, right = (column + 1) * w / kScreenColumns;
  // Most blocks are of one colour, background or fill: quickly seen, where
  // counting meets each pixel's colour one after another.
  const uint8_t first = graph.pixels[static_cast<size_t>(top) * w + left];
  bool uniform = top < bottom && left < right;
  for (int y = top; y < bottom && uniform; ++y) {
    const uint8_t* line = graph.pixels.data() + static_cast<size_t>(y) * w;
    uniform = std::all_of(line + left, line + right, [first](uint8_t v) { return v == first; });
  }
  if (uniform) {
    return first == 0 ? static_cast<uint8_t>(graph.background) : graph.mode->palette[first];
  }
  std::array<int, 16> count{};
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      ++count[graph.pixels[static_cast<size_t>(y) * w + x]];
    }
  }
  int best = 1;
  for (int v = 2; v < graph.mode->colours; ++v) {
    best = count[v] > count[best] ? v : best;
  }
  bool lit = count[best] > 0 && count[best] >= std::min(bottom - top, right - left);
  return lit ? graph.mode->palette[best] : static_cast<uint8_t>(graph.background);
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
  const int w = graph.mode->width;
  const int h = graph.mode->height;
  // Drawing calls come by the dozen and most change a small part of the
  // frame: only the cells over it are worked out again.
  int firstRow = 0, lastRow = kScreenRows - 1, firstColumn = 0, lastColumn = kScreenColumns - 1;
  if (graph.shownBackground == graph.background) {
    if (graph.changedLeft > graph.changedRight) {
      firstRow = 1;
      lastRow = 0;
    } else {
      // A cell either side as well: where a block of pixels ends is rounded.
      firstRow = std::max(graph.changedTop * kScreenRows / h - 1, 0);
      lastRow = std::min(graph.changedBottom * kScreenRows / h + 1, kScreenRows - 1);
      firstColumn = std::max(graph.changedLeft * kScreenColumns / w - 1, 0);
      lastColumn = std::min(graph.changedRight * kScreenColumns / w + 1, kScreenColumns - 1);
    }
  }
  graph.shownBackground = graph.background;
  graph.changedLeft = 0;
  graph.changedRight = -1;
  uint8_t* memory = VideoMemory();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      PutCell(memory + (row * kScreenColumns + column) * 2, GridColour(column, 2 * row),
              GridColour(column, 2 * row + 1));
    }
  }
  if (ConsoleTakesPictures()) {
    ConsoleEnablePixelPictures();
    ConsoleShowPicture(GraphPictureFrame);
  }
}
