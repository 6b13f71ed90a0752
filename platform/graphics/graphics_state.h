// The drawing library's own state, shared by its sources (not by its users):
// driver and mode tables, registrations, the frame buffer and the styles.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/console/video_memory.h"
#include "platform/graphics/graphics.h"

struct GraphMode {
  int width;
  int height;
  int colours;  // a power of two
  // Vertical radius = radius * aspectNumerator / aspectDenominator: the
  // width of a pixel over its height on a 4:3 display.
  int aspectNumerator;
  int aspectDenominator;
  uint8_t biosMode;  // 0: the adapter's graphics are not set through the BIOS
  // PC colour (0-15) shown for each colour value; value 0 shows the background.
  std::array<uint8_t, 16> palette;
};

struct GraphDriver {
  int number;
  const GraphMode* modes;
  int modeCount;
};

struct GraphFont {
  int number;
  const unsigned char* strokes;  // the font's Hershey text (.jhf), one glyph per line
  size_t strokeBytes;
  int sizeForOnePixelPerUnit;  // size s draws s / this pixels per design unit
};

struct GraphState {
  std::array<const GraphDriver*, 10> drivers{};
  std::array<const GraphFont*, 3> fonts{};
  GraphAdapter adapter = GraphAdapter::kAuto;
  int result = kGraphOk;

  bool running = false;
  const GraphMode* mode = nullptr;
  uint8_t savedBiosMode = 3;
  // Colour values four to a byte, two bits each (no linked mode has more
  // than four colours), each row from a byte of its own: pixel x of a row at
  // bits 2 (x % 4) of its byte x / 4. A frame of one byte a pixel would take
  // four times the pages, and each is a fault when first written. The 8
  // bytes past the last row let any pixel's byte be read as a 64-bit word.
  std::vector<uint8_t> pixels;
  int rowBytes = 0;
  // The text cell whose block of pixels holds each pixel row and column
  // (GraphLayOutCells), and the first pixel row of each of the 50 grid rows
  // and the first pixel column of each cell column, each with one past the last.
  std::vector<uint8_t> cellRowOfY;
  std::vector<uint8_t> cellColumnOfX;
  std::array<int, kScreenRows * 2 + 1> gridRowTop{};
  std::array<int, kScreenColumns + 1> columnLeft{};
  // The cells over pixels changed since the text screen last showed the
  // frame, within the rows dirtyTop to dirtyBottom (top > bottom: none), and
  // the background it showed them on.
  std::array<std::array<uint8_t, kScreenColumns>, kScreenRows> dirty{};
  int dirtyTop = kScreenRows;
  int dirtyBottom = -1;
  int shownBackground = -1;
  bool textScreenHeld = false;  // GraphHoldTextScreen
  // Whether the frame also goes over the cells as a picture: asked once a
  // start, as neither the terminal nor the settings change while it runs.
  bool takesPictures = false;

  int colour = 0;
  int background = 0;
  int fillPattern = kFillSolid;
  int fillColour = 0;
  uint16_t linePattern = 0xFFFF;
  int lineThickness = 1;
  int font = kFontDefault;
  int textDirection = kTextHorizontal;
  int textSize = 1;
  int justifyHorizontal = kJustifyLeft;
  int justifyVertical = kJustifyTop;
};

extern GraphState graph;

// Ends the program when graphics are not running.
void GraphRequireRunning();
// Colour number to the mode's colour value.
uint8_t GraphColourValue(int colour);
// Notes that the pixels from `left` to `right` of rows `top` to `bottom` were
// written (inside the frame), for GraphShowOnTextScreen.
void GraphMarkChanged(int left, int top, int right, int bottom);

constexpr int kPixelsPerByte = 4;
constexpr int kBitsPerPixel = 2;
constexpr int kMostColours = 1 << kBitsPerPixel;

// The byte that holds pixel (x, y) of the frame, and where in it the pixel
// sits; (x, y) inside the frame.
inline uint8_t* GraphPixelByte(int x, int y) {
  return graph.pixels.data() + static_cast<size_t>(y) * graph.rowBytes +
         static_cast<unsigned>(x) / kPixelsPerByte;
}
inline unsigned GraphPixelShift(int x) {
  return kBitsPerPixel * (static_cast<unsigned>(x) % kPixelsPerByte);
}
// The colour value of pixel (x, y) inside the frame.
inline uint8_t GraphPixelAt(int x, int y) {
  return (*GraphPixelByte(x, y) >> GraphPixelShift(x)) & (kMostColours - 1);
}
// Sets pixel (x, y) inside the frame to a colour value, without marking it
// changed.
inline void GraphPutPixel(int x, int y, uint8_t value) {
  uint8_t* byte = GraphPixelByte(x, y);
  const unsigned shift = GraphPixelShift(x);
  *byte = static_cast<uint8_t>((*byte & ~((kMostColours - 1) << shift)) | value << shift);
}
// Sets pixels `left` to `right` of the packed row at `row` (the frame's, or
// one laid out like it) to a value, without marking them changed.
void GraphFillRun(uint8_t* row, int left, int right, uint8_t value);
// The low bit of every pixel's two in a 64-bit word.
constexpr uint64_t kLowPixelBits = 0x5555555555555555ull;
// The 32 pixels whose bytes start at `bytes`, the first in the low bits (the
// frame's 8 bytes past its end make this safe anywhere in it).
inline uint64_t GraphLoadWord(const uint8_t* bytes) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, 8);
  } else {
    for (int i = 0; i < 8; ++i) {
      word |= uint64_t{bytes[i]} << (8 * i);
    }
  }
  return word;
}

// Sets one pixel to a colour value, clipped to the frame. Inline: shapes and
// strokes plot pixel after pixel.
inline void GraphPlot(int x, int y, uint8_t value) {
  if (x < 0 || y < 0 || x >= graph.mode->width || y >= graph.mode->height) {
    return;
  }
  GraphPutPixel(x, y, value);
  const int row = graph.cellRowOfY[y];
  graph.dirty[row][graph.cellColumnOfX[x]] = 1;
  graph.dirtyTop = row < graph.dirtyTop ? row : graph.dirtyTop;
  graph.dirtyBottom = row > graph.dirtyBottom ? row : graph.dirtyBottom;
}
// Works out which text cell shows each pixel, for the mode just started;
// no cell counts as changed.
void GraphLayOutCells();
// Shows the frame buffer in text video memory: the cells over changed pixels,
// or all of them after a new mode or background; nothing while the text
// screen is held.
void GraphShowOnTextScreen();
// The same for a frame whose every pixel holds colour value 0 (just started
// or cleared): all cells show the background, with nothing to count.
void GraphShowClearedFrame();
// Draws with the current colour, solid and one pixel thick.
void GraphPlainLine(int x1, int y1, int x2, int y2);
