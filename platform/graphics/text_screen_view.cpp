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

// The pixels `left` to `left + width - 1` of row y, two bits each from the
// low end of the word: read as the bytes that hold them (a block of the
// linked modes is at most 9 pixels wide, well inside a word).
uint64_t BlockRow(int y, int left, int width) {
  const uint64_t inBlock = (uint64_t{1} << (kBitsPerPixel * width)) - 1;
  return (GraphLoadWord(GraphPixelByte(left, y)) >> GraphPixelShift(left)) & inBlock;
}

// The bits set in a word that has them only at even places (the low bits of
// its pixels), without a popcount instruction, which the target may lack.
int CountLowBits(uint64_t bits) {
  bits = (bits & 0x3333333333333333ull) + (bits >> 2 & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

// Adds the pixels of each value 1-3 among the packed pixels in `bits` to
// `count`: value 3 has both bits set, 1 only the low one, 2 only the high.
void CountValues(uint64_t bits, int (&count)[kMostColours]) {
  const uint64_t low = bits & kLowPixelBits;
  const uint64_t high = bits >> 1 & kLowPixelBits;
  const int both = CountLowBits(low & high);
  count[1] += CountLowBits(low) - both;
  count[2] += CountLowBits(high) - both;
  count[3] += both;
}

// The PC colour of one grid pixel.
uint8_t GridColour(int column, int row) {
  const int top = graph.gridRowTop[row], bottom = graph.gridRowTop[row + 1];
  const int left = graph.columnLeft[column], right = graph.columnLeft[column + 1];
  if (top >= bottom || left >= right) {
    return static_cast<uint8_t>(graph.background);
  }
  // The block's rows side by side in as few words as they fit, each word
  // counted at once (a CGA block's 4 x 4 pixels fill half of one).
  const int width = right - left;
  const int rowBits = kBitsPerPixel * width;
  int count[kMostColours] = {};
  uint64_t rows = 0;
  int used = 0;
  for (int y = top; y < bottom; ++y) {
    if (used + rowBits > 64) {
      CountValues(rows, count);
      rows = 0;
      used = 0;
    }
    rows |= BlockRow(y, left, width) << used;
    used += rowBits;
  }
  CountValues(rows, count);
  int best = 1;
  for (int v = 2; v < graph.mode->colours; ++v) {
    best = count[v] > count[best] ? v : best;
  }
  const int most = count[best];
  bool lit = most > 0 && most >= std::min(bottom - top, right - left);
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

// Where the terminal can do better than cells, the frame goes over them.
void ShowPicture() {
  if (graph.takesPictures) {
    ConsoleEnablePixelPictures();
    ConsoleShowPicture(GraphPictureFrame);
  }
}

}  // namespace

void GraphLayOutCells() {
  const int w = graph.mode->width;
  const int h = graph.mode->height;
  for (int row = 0; row <= kGridRows; ++row) {
    graph.gridRowTop[row] = row * h / kGridRows;
  }
  for (int column = 0; column <= kScreenColumns; ++column) {
    graph.columnLeft[column] = column * w / kScreenColumns;
  }
  graph.cellRowOfY.resize(h);
  for (int row = 0; row < kGridRows; ++row) {
    std::fill(graph.cellRowOfY.begin() + graph.gridRowTop[row],
              graph.cellRowOfY.begin() + graph.gridRowTop[row + 1], static_cast<uint8_t>(row / 2));
  }
  graph.cellColumnOfX.resize(w);
  for (int column = 0; column < kScreenColumns; ++column) {
    std::fill(graph.cellColumnOfX.begin() + graph.columnLeft[column],
              graph.cellColumnOfX.begin() + graph.columnLeft[column + 1],
              static_cast<uint8_t>(column));
  }
  for (auto& row : graph.dirty) {
    row.fill(0);
  }
  graph.dirtyTop = kScreenRows;
  graph.dirtyBottom = -1;
}

void GraphMarkChanged(int left, int top, int right, int bottom) {
  const int firstRow = graph.cellRowOfY[top], lastRow = graph.cellRowOfY[bottom];
  const int firstColumn = graph.cellColumnOfX[left], lastColumn = graph.cellColumnOfX[right];
  for (int row = firstRow; row <= lastRow; ++row) {
    std::fill(graph.dirty[row].begin() + firstColumn, graph.dirty[row].begin() + lastColumn + 1,
              uint8_t{1});
  }
  graph.dirtyTop = std::min(graph.dirtyTop, firstRow);
  graph.dirtyBottom = std::max(graph.dirtyBottom, lastRow);
}

void GraphHoldTextScreen() {
  GraphRequireRunning();
  graph.textScreenHeld = true;
}

void GraphReleaseTextScreen() {
  GraphRequireRunning();
  graph.textScreenHeld = false;
  GraphShowOnTextScreen();
}

void GraphShowOnTextScreen() {
  if (graph.textScreenHeld) {
    return;
  }
  // Drawing calls come by the dozen and most change a small part of the
  // frame: only the cells over the pixels they wrote are worked out again,
  // all of them after a new mode or background.
  const bool whole = graph.shownBackground != graph.background;
  graph.shownBackground = graph.background;
  const int firstRow = whole ? 0 : graph.dirtyTop;
  const int lastRow = whole ? kScreenRows - 1 : graph.dirtyBottom;
  uint8_t* memory = VideoMemory();
  for (int row = firstRow; row <= lastRow; ++row) {
    std::array<uint8_t, kScreenColumns>& changed = graph.dirty[row];
    for (int column = 0; column < kScreenColumns; ++column) {
      if (whole || changed[column] != 0) {
        PutCell(memory + (row * kScreenColumns + column) * 2, GridColour(column, 2 * row),
                GridColour(column, 2 * row + 1));
      }
    }
    changed.fill(0);
  }
  graph.dirtyTop = kScreenRows;
  graph.dirtyBottom = -1;
  ShowPicture();
}

void GraphShowClearedFrame() {
  // Every block is of colour value 0 alone, which shows the background.
  const auto background = static_cast<uint8_t>(graph.background);
  uint8_t blank[2];
  PutCell(blank, background, background);
  uint8_t* memory = VideoMemory();
  for (int cell = 0; cell < kScreenRows * kScreenColumns; ++cell) {
    memory[2 * cell] = blank[0];
    memory[2 * cell + 1] = blank[1];
  }
  for (int row = std::max(graph.dirtyTop, 0); row <= graph.dirtyBottom; ++row) {
    graph.dirty[row].fill(0);
  }
  graph.dirtyTop = kScreenRows;
  graph.dirtyBottom = -1;
  graph.shownBackground = graph.background;
  ShowPicture();
}
