// The drawing library's own state, shared by its sources (not by its users):
// driver and mode tables, registrations, the frame buffer and the styles.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
  std::vector<uint8_t> pixels;  // colour values, row after row
  // The pixels changed since the text screen last showed the frame
  // (left > right: none), and the background it showed them on.
  int changedLeft = 0;
  int changedTop = 0;
  int changedRight = -1;
  int changedBottom = -1;
  int shownBackground = -1;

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
// Sets one pixel to a colour value, clipped to the frame.
void GraphPlot(int x, int y, uint8_t value);
// Notes that the pixels from `left` to `right` of rows `top` to `bottom` were
// written (inside the frame), for GraphShowOnTextScreen.
void GraphMarkChanged(int left, int top, int right, int bottom);
// Shows the frame buffer in text video memory: the cells over changed pixels,
// or all of them after a new mode or background.
void GraphShowOnTextScreen();
// Draws with the current colour, solid and one pixel thick.
void GraphPlainLine(int x1, int y1, int x2, int y2);
