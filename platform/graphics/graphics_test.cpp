// The drawing library in a headless console.
#include "platform/graphics/graphics.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/video_memory.h"
#include "platform/graphics/graphics_state.h"
#include "platform/graphics/rom_font.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};

// The lit pixels (any colour but 0) of a region.
Box Ink(int x1 = 0, int y1 = 0, int x2 = 1 << 20, int y2 = 1 << 20) {
  Box b;
  for (int y = y1; y <= std::min(y2, GraphMaxY()); ++y) {
    for (int x = x1; x <= std::min(x2, GraphMaxX()); ++x) {
      if (GraphGetPixel(x, y) != 0) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
    }
  }
  return b;
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleStart({.mode = ConsoleMode::kColour, .headless = true});
    GraphRegisterDriver(kCgaDriver);
    GraphRegisterDriver(kHerculesDriver);
    GraphRegisterFont(kTriplexFont);
    GraphRegisterFont(kSmallFont);
    Start(kGraphCga, 2);
  }
  void TearDown() override {
    GraphStop();
    GraphSetAdapter(GraphAdapter::kAuto);
    ConsoleStop();
  }
  static void Start(int driver, int mode) {
    GraphStop();
    GraphStart(driver, mode, "");
    ASSERT_EQ(GraphResult(), kGraphOk);
  }
};

TEST_F(Graphics, LinesJoinTheirEndsWithOnePixelPerStep) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {10, 20, 60, 20}, {30, 5, 30, 90}, {0, 0, 99, 99}, {70, 10, 40, 90}, {200, 150, 10, 140},
  };
  for (const Case& c : cases) {
    GraphClear();
    GraphLine(c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    EXPECT_NE(GraphGetPixel(c.x1, c.y1), 0);
    EXPECT_NE(GraphGetPixel(c.x2, c.y2), 0);
    Box b = Ink();
    EXPECT_EQ(b.count, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
    EXPECT_EQ(b.left, std::min(c.x1, c.x2));
    EXPECT_EQ(b.right, std::max(c.x1, c.x2));
    EXPECT_EQ(b.top, std::min(c.y1, c.y2));
    EXPECT_EQ(b.bottom, std::max(c.y1, c.y2));
  }
}

TEST_F(Graphics, DrawingIsClippedToTheFrame) {
  GraphLine(-50, 10, 400, 10);
  GraphBar(300, 190, 900, 900);
  GraphCircle(0, 0, 500);
  Box line = Ink(0, 10, 319, 10);
  EXPECT_EQ(line.count, 320);
  EXPECT_EQ(Ink(300, 190, 319, 199).count, 20 * 10);
}

TEST_F(Graphics, LineStylesFollowTheirPatternAndThickness) {
  GraphSetLineStyle(kLineUser, 0xF0F0, 1);
  GraphLine(0, 50, 31, 50);
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(GraphGetPixel(x, 50) != 0, (x / 4) % 2 == 0) << x;
  }
  GraphSetLineStyle(kLineSolid, 0, 3);
  GraphLine(100, 100, 140, 100);
  GraphLine(200, 20, 200, 60);
  EXPECT_NE(GraphGetPixel(120, 99), 0);
  EXPECT_NE(GraphGetPixel(120, 101), 0);
  EXPECT_NE(GraphGetPixel(199, 40), 0);
  EXPECT_NE(GraphGetPixel(201, 40), 0);
  EXPECT_EQ(GraphGetPixel(120, 102), 0);
}

TEST_F(Graphics, ColoursAreTheModesColourValues) {
  struct Case {
    int driver, mode, colour, value;
  } cases[] = {
      {kGraphCga, 2, 15, 3},
      {kGraphCga, 2, 1, 1},
      {kGraphCga, 4, 15, 1},
      {kGraphHercules, 0, 15, 1},
  };
  for (const Case& c : cases) {
    Start(c.driver, c.mode);
    GraphSetColour(c.colour);
    GraphLine(5, 5, 5, 5);
    EXPECT_EQ(GraphGetPixel(5, 5), c.value) << c.driver << "/" << c.mode << " colour " << c.colour;
  }
}

// Radius 30 in x pixels; the vertical radius follows the mode's pixel shape.
TEST_F(Graphics, CirclesAreCorrectedForTheAspectRatio) {
  struct Case {
    int driver, mode, verticalRadius;
  } cases[] = {
      {kGraphCga, 2, 25},       // 5 / 6
      {kGraphCga, 4, 13},       // 5 / 12
      {kGraphHercules, 0, 19},  // 29 / 45
  };
  for (const Case& c : cases) {
    Start(c.driver, c.mode);
    GraphCircle(100, 100, 30);
    Box b = Ink();
    SCOPED_TRACE(testing::Message() << "driver " << c.driver << " mode " << c.mode);
    EXPECT_EQ(b.left, 70);
    EXPECT_EQ(b.right, 130);
    EXPECT_EQ(b.top, 100 - c.verticalRadius);
    EXPECT_EQ(b.bottom, 100 + c.verticalRadius);
    EXPECT_NE(GraphGetPixel(70, 100), 0);
    EXPECT_NE(GraphGetPixel(100, 100 + c.verticalRadius), 0);
    // Closed: a fill from the centre stays inside.
    GraphFloodFill(100, 100, 15);
    EXPECT_EQ(Ink(70, 100, 130, 100).count, 61);
    Box filled = Ink();
    EXPECT_EQ(filled.left, 70);
    EXPECT_EQ(filled.top, 100 - c.verticalRadius);
  }
}

TEST_F(Graphics, ArcsRunCounterClockwiseBetweenTheirAngles) {
  struct Case {
    int start, end;
    bool right, top, left, bottom;  // the points at 0, 90, 180 and 270 degrees
  } cases[] = {
      {180, 360, true, false, true, true},
      {0, 90, true, true, false, false},
      {270, 90, true, true, false, true},
      {0, 360, true, true, true, true},
  };
  for (const Case& c : cases) {
    GraphClear();
    GraphArc(100, 100, c.start, c.end, 30);
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    EXPECT_EQ(GraphGetPixel(130, 100) != 0, c.right);
    EXPECT_EQ(GraphGetPixel(100, 75) != 0, c.top);
    EXPECT_EQ(GraphGetPixel(70, 100) != 0, c.left);
    EXPECT_EQ(GraphGetPixel(100, 125) != 0, c.bottom);
  }
}

TEST_F(Graphics, FloodFillStopsAtTheBorderColourOnly) {
  GraphSetColour(1);
  GraphRectangle(10, 10, 60, 40);
  GraphSetColour(2);
  GraphLine(20, 15, 50, 35);  // not the border colour: filled over
  // A diamond of diagonal lines: its outline touches only at corners.
  GraphSetColour(1);
  GraphLine(100, 50, 130, 80);
  GraphLine(130, 80, 100, 110);
  GraphLine(100, 110, 70, 80);
  GraphLine(70, 80, 100, 50);
  GraphSetFillStyle(kFillSolid, 3);

  GraphFloodFill(30, 30, 1);
  for (int y = 11; y <= 39; ++y) {
    for (int x = 11; x <= 59; ++x) {
      ASSERT_EQ(GraphGetPixel(x, y), 3) << x << "," << y;
    }
  }
  EXPECT_EQ(GraphGetPixel(10, 10), 1);
  EXPECT_EQ(GraphGetPixel(9, 30), 0);
  EXPECT_EQ(GraphGetPixel(61, 30), 0);

  GraphFloodFill(100, 80, 1);
  EXPECT_EQ(GraphGetPixel(100, 80), 3);
  EXPECT_EQ(GraphGetPixel(100, 51), 3);
  EXPECT_EQ(GraphGetPixel(101, 50), 0) << "leaked through a corner";
  EXPECT_EQ(Ink(0, 41, 319, 199).count, Ink(70, 50, 130, 110).count);

  Box before = Ink();
  GraphFloodFill(10, 20, 1);  // on the border: nothing to fill
  EXPECT_EQ(Ink().count, before.count);
}

// The fill reaches what a walk from pixel to pixel across edges reaches, and
// nothing else, in every frame width (runs that cross the frame's words and
// meet its edges), filled in the border's colour or in another.
TEST_F(Graphics, FloodFillReachesWhatAWalkAcrossEdgesReaches) {
  struct Case {
    int driver, mode, fill;
  } cases[] = {{kGraphCga, 2, 3}, {kGraphCga, 2, 1}, {kGraphCga, 4, 1}, {kGraphHercules, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "driver " << c.driver << " mode " << c.mode);
    Start(c.driver, c.mode);
    const int w = GraphMaxX() + 1, h = GraphMaxY() + 1;
    // Walls of colour 1 at odd steps, some touching the frame's edges, and
    // strokes of another colour that the fill runs over.
    for (int i = 0; i < 40; ++i) {
      GraphSetColour(i % 3 == 0 && GraphMaxColour() > 1 ? 2 : 1);
      GraphLine((i * 53) % w, (i * 29) % h, (i * 97 + 31) % w, (i * 61 + 7) % h);
    }
    GraphSetColour(1);
    GraphRectangle(w / 4, h / 4, w - 1, h - 1);
    std::vector<uint8_t> reached(static_cast<size_t>(w) * h);
    std::vector<std::pair<int, int>> walk = {{0, 0}};
    std::vector<int> before;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        before.push_back(GraphGetPixel(x, y));
      }
    }
    while (!walk.empty()) {
      auto [x, y] = walk.back();
      walk.pop_back();
      if (x < 0 || y < 0 || x >= w || y >= h || reached[y * w + x] || before[y * w + x] == 1) {
        continue;
      }
      reached[y * w + x] = 1;
      walk.insert(walk.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
    }
    GraphSetFillStyle(kFillSolid, c.fill);
    GraphFloodFill(0, 0, 1);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(GraphGetPixel(x, y), reached[y * w + x] ? c.fill : before[y * w + x])
            << x << "," << y;
      }
    }
  }
}

TEST_F(Graphics, BarsFillTheirCornersInTheFillStyle) {
  GraphSetFillStyle(kFillSolid, 2);
  GraphBar(50, 40, 20, 10);
  Box b = Ink();
  EXPECT_EQ(b.left, 20);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 50);
  EXPECT_EQ(b.bottom, 40);
  EXPECT_EQ(b.count, 31 * 31);
  EXPECT_EQ(GraphGetPixel(20, 10), 2);
  GraphSetFillStyle(kFillEmpty, 2);
  GraphBar(30, 20, 40, 30);
  EXPECT_EQ(Ink().count, 31 * 31 - 11 * 11);
}

// The small font's "I" is one stroke from the capitals' top (y -12) to the
// baseline (y 9), 4 units right of the glyph's left edge, 8 units wide; size
// 10 draws one unit per pixel.
TEST_F(Graphics, TextIsJustifiedOnItsPoint) {
  struct Case {
    int horizontal, vertical;
    int x, top;
  } cases[] = {
      {kJustifyLeft, kJustifyTop, 104, 50},
      {kJustifyCentre, kJustifyTop, 100, 50},
      {kJustifyRight, kJustifyTop, 96, 50},
      {kJustifyLeft, kJustifyBottom, 104, 29},
  };
  GraphSetTextStyle(kFontSmall, kTextHorizontal, 10);
  EXPECT_EQ(GraphTextWidth("I"), 8);
  EXPECT_EQ(GraphTextHeight("I"), 21);
  for (const Case& c : cases) {
    GraphClear();
    GraphSetTextJustify(c.horizontal, c.vertical);
    GraphTextAt(100, 50, "I");
    Box b = Ink();
    SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical);
    EXPECT_EQ(b.left, c.x);
    EXPECT_EQ(b.right, c.x);
    EXPECT_EQ(b.top, c.top);
    EXPECT_EQ(b.bottom, c.top + 21);
  }
}

TEST_F(Graphics, TextSizeScalesTheStrokesAndTheWidth) {
  GraphSetTextJustify(kJustifyCentre, kJustifyBottom);
  GraphSetTextStyle(kFontTriplex, kTextHorizontal, 8);
  GraphTextAt(160, 180, "Z A R N");
  Box b = Ink();
  EXPECT_EQ(b.bottom, 180);
  EXPECT_EQ(b.top, 180 - 42);
  EXPECT_NEAR((b.left + b.right) / 2.0, 160, 1.0);
  EXPECT_EQ(GraphTextWidth("Z A R N"), 268);  // 134 design units at 2 pixels each
  GraphSetTextStyle(kFontTriplex, kTextHorizontal, 16);
  EXPECT_EQ(GraphTextWidth("Z A R N"), 536);
}

TEST_F(Graphics, VerticalTextRunsUpwards) {
  GraphSetTextStyle(kFontSmall, kTextVertical, 10);
  GraphSetTextJustify(kJustifyLeft, kJustifyBottom);
  GraphTextAt(100, 100, "I");
  Box b = Ink();
  EXPECT_EQ(b.top, 96);
  EXPECT_EQ(b.bottom, 96);
  EXPECT_EQ(b.left, 79);
  EXPECT_EQ(b.right, 100);
}

// A font's records are read wherever their pairs stand: on the record's
// own line, or run on across line ends (CR LF too); the line's rest after
// them is no part of the next record.
TEST_F(Graphics, StrokeRecordsRunOnAcrossLineEnds) {
  // Space; '!', a stroke, the pen lifted and a dot; '"', two strokes.
  const std::string oneLine = "  699  1JZ\n  714  9MWRFRT RRYQZR[SZRY\n  717  6JZNFNM RVFVM\n";
  const std::string runOn =
      "  699  1JZ trailing\r\n  714  9MW\r\nRF\nRT\n R\nRY\nQZ\nR[\nSZ\nRY rest\r\n"
      "  717  6JZNFNM R\nVFVM\n";
  auto drawn = [](const std::string& strokes) {
    const GraphFont font{kFontSmall, reinterpret_cast<const unsigned char*>(strokes.data()),
                         strokes.size(), 1};
    GraphRegisterFont(font);
    GraphClear();
    GraphSetTextStyle(kFontSmall, kTextHorizontal, 3);
    GraphTextAt(50, 100, " !\"");
    std::vector<int> pixels;
    for (int y = 0; y <= GraphMaxY(); ++y) {
      for (int x = 0; x <= GraphMaxX(); ++x) {
        pixels.push_back(GraphGetPixel(x, y));
      }
    }
    return std::pair(GraphTextWidth(" !\""), pixels);
  };
  const auto [width, pixels] = drawn(oneLine);
  EXPECT_EQ(width, 3 * (16 + 10 + 16));
  EXPECT_GT(Ink().count, 3 * (14 + 7 + 7)) << "the strokes and the dot";
  EXPECT_EQ(drawn(runOn), std::pair(width, pixels));
  GraphRegisterFont(kSmallFont);
}

TEST_F(Graphics, TheBitmapFontDrawsTheRomShapes) {
  GraphSetTextStyle(kFontDefault, kTextHorizontal, 2);
  GraphTextAt(10, 20, "A");
  const uint8_t* shape = BiosRomFont8x8() + 'A' * 8;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool dot = shape[y / 2] & (0x80 >> (x / 2));
      ASSERT_EQ(GraphGetPixel(10 + x, 20 + y) != 0, dot) << x << "," << y;
    }
  }
}

TEST_F(Graphics, UnknownFontsAndStylesAreRefused) {
  GraphSetTextStyle(7, kTextHorizontal, 1);
  EXPECT_EQ(GraphResult(), kGraphFontNotFound);
  GraphSetFillStyle(5, 1);
  EXPECT_EQ(GraphResult(), kGraphError);
  EXPECT_EQ(GraphResult(), kGraphOk);
}

TEST_F(Graphics, StartSwitchesTheVideoModeAndStopRestoresIt) {
  GraphStop();
  EXPECT_EQ(BiosGetVideoMode(), 3);
  EXPECT_EQ(GraphMaxX(), -1);
  struct Case {
    int driver, mode, maxX, maxY, biosMode;
  } cases[] = {
      {kGraphCga, 2, 319, 199, 4},
      {kGraphCga, 4, 639, 199, 6},
      {kGraphHercules, 0, 719, 347, 3},
  };
  for (const Case& c : cases) {
    GraphStart(c.driver, c.mode, "");
    EXPECT_EQ(GraphMaxX(), c.maxX);
    EXPECT_EQ(GraphMaxY(), c.maxY);
    EXPECT_EQ(BiosGetVideoMode(), c.biosMode);
    EXPECT_EQ(BiosGetCursorShape(), 0x2000);
    GraphStop();
    EXPECT_EQ(BiosGetVideoMode(), 3);
    EXPECT_EQ(BiosGetCursorShape(), 0x0607);
  }
}

TEST_F(Graphics, StartFailsWithoutALinkedDriverOrMode) {
  GraphStop();
  struct Case {
    int driver, mode, result;
  } cases[] = {
      {kGraphVga, 2, kGraphDriverNotFound},
      {kGraphNotDetected, 0, kGraphNotDetected},
      {kGraphCga, 5, kGraphInvalidMode},
  };
  for (const Case& c : cases) {
    GraphStart(c.driver, c.mode, "");
    EXPECT_EQ(GraphResult(), c.result) << c.driver;
    EXPECT_EQ(GraphMaxX(), -1);
    EXPECT_EQ(BiosGetVideoMode(), 3);
  }
}

TEST_F(Graphics, DrawingWithoutGraphicsEndsTheProgram) {
  GraphStop();
  EXPECT_EXIT(GraphClear(), testing::ExitedWithCode(1), "graphics not initialised");
}

TEST_F(Graphics, DetectionReportsTheAdapterSetting) {
  struct Case {
    GraphAdapter adapter;
    const char* setting;
    int driver, mode;
  } cases[] = {
      {GraphAdapter::kCga, "cga", kGraphCga, 4},
      {GraphAdapter::kMcga, "mcga", kGraphMcga, 5},
      {GraphAdapter::kEga, "ega", kGraphEga, 1},
      {GraphAdapter::kEgaMono, "egamono", kGraphEgaMono, 3},
      {GraphAdapter::kHercules, "hercules", kGraphHercules, 0},
      {GraphAdapter::kVga, "vga", kGraphVga, 2},
      {GraphAdapter::kMono, "mono", kGraphNotDetected, 0},
  };
  for (const Case& c : cases) {
    int driver = 99, mode = 99;
    GraphSetAdapter(c.adapter);
    GraphDetect(&driver, &mode);
    EXPECT_EQ(driver, c.driver) << c.setting;
    EXPECT_EQ(mode, c.mode) << c.setting;
    GraphSetAdapter(GraphAdapter::kAuto);
    setenv("ZARN_ADAPTER", c.setting, 1);
    driver = mode = 99;
    GraphDetect(&driver, &mode);
    EXPECT_EQ(driver, c.driver) << c.setting;
  }
  for (const char* setting : {"", "vga2"}) {
    setenv("ZARN_ADAPTER", setting, 1);
    int driver = 99, mode = 99;
    GraphDetect(&driver, &mode);
    EXPECT_EQ(driver, kGraphCga) << "a terminal counts as a CGA-class adapter: " << setting;
  }
  unsetenv("ZARN_ADAPTER");
  int driver = 99, mode = 99;
  GraphDetect(&driver, &mode);
  EXPECT_EQ(driver, kGraphCga) << "a terminal counts as a CGA-class adapter";
}

TEST_F(Graphics, TheFrameShowsOnTheTextScreenInHalfBlocks) {
  auto cell = [](int column, int row) {
    const uint8_t* c = VideoMemory() + (row * 80 + column) * 2;
    return std::pair<int, int>{c[0], c[1]};
  };
  // CGA 320 x 200: a cell is 4 pixels wide and 8 high, two grid pixels of 4 x 4.
  GraphBar(0, 0, 3, 7);              // cell (0, 0) lit
  GraphBar(4, 0, 7, 3);              // cell (1, 0) upper half
  GraphBar(8, 4, 11, 7);             // cell (2, 0) lower half
  GraphLine(12, 0, 12, 7);           // cell (3, 0): a one-pixel line still shows
  GraphSetFillStyle(kFillSolid, 1);  // light cyan in mode 2
  GraphBar(16, 4, 19, 7);            // cell (4, 0): white above, light cyan below
  GraphSetFillStyle(kFillSolid, 15);
  GraphBar(16, 0, 19, 3);
  EXPECT_EQ(cell(0, 0), std::pair(0xDB, 0x0F));
  EXPECT_EQ(cell(1, 0), std::pair(0xDF, 0x0F));
  EXPECT_EQ(cell(2, 0), std::pair(0xDC, 0x0F));
  EXPECT_EQ(cell(3, 0), std::pair(0xDB, 0x0F));
  EXPECT_EQ(cell(4, 0), std::pair(0xDF, 0x3F));
  EXPECT_EQ(cell(5, 0), std::pair(0x20, 0x07));
}

// Each drawing call works out again only the cells over what it changed; the
// screen after many small calls is the one worked out whole, also where the
// blocks of pixels behind a cell do not divide evenly (Hercules 720 x 348).
TEST_F(Graphics, SmallDrawingsLeaveTheTextScreenAsAWholeRedrawWould) {
  // A new background redraws every cell, and so does going back to it.
  auto redrawnWhole = [] {
    GraphSetBackground(1);
    GraphLine(-5, -5, -5, -5);
    GraphSetBackground(0);
    GraphLine(-5, -5, -5, -5);
    return std::vector<uint8_t>(VideoMemory(), VideoMemory() + kVideoBytes);
  };
  auto shown = [] { return std::vector<uint8_t>(VideoMemory(), VideoMemory() + kVideoBytes); };
  for (auto [driver, mode] : {std::pair(kGraphCga, 2), std::pair(kGraphHercules, 0)}) {
    SCOPED_TRACE(driver);
    Start(driver, mode);
    const int w = GraphMaxX() + 1, h = GraphMaxY() + 1;
    GraphSetColour(15);
    // A stroke on every row, long enough to light a grid pixel, at a column
    // after another: each edge between cells is crossed.
    for (int y = 0; y < h; ++y) {
      int x = (y * 37) % (w - 20);
      GraphLine(x, y, x + 20, y);
    }
    std::vector<uint8_t> drawn = shown();
    EXPECT_EQ(drawn, redrawnWhole()) << "strokes";
    GraphCircle(w / 2, h / 2, 9);
    GraphSetFillStyle(kFillSolid, 1);
    GraphFloodFill(w - 1, 0, 15);  // all around the strokes
    GraphSetFillStyle(kFillEmpty, 0);
    GraphBar(w / 2 - 3, h / 2 - 2, w / 2 + 3, h / 2 + 2);
    drawn = shown();
    EXPECT_EQ(drawn, redrawnWhole()) << "fills";
  }
}

// A held text screen keeps its cells through the calls, and its release
// shows what the same calls would have shown one after another, a new
// background included; GraphStart ends a hold.
TEST_F(Graphics, AHeldTextScreenShowsOnItsReleaseWhatTheCallsWould) {
  auto shown = [] { return std::vector<uint8_t>(VideoMemory(), VideoMemory() + kVideoBytes); };
  auto draw = [] {
    GraphSetFillStyle(kFillSolid, 2);
    GraphBar(30, 20, 90, 60);
    GraphSetColour(3);
    GraphCircle(60, 40, 25);  // over the bar: its cells are changed twice
    GraphFloodFill(60, 40, 3);
    GraphSetBackground(1);
    GraphSetColour(1);
    GraphSetTextStyle(kFontTriplex, kTextHorizontal, 4);
    GraphTextAt(40, 150, "Zarn");
  };
  for (auto [driver, mode] : {std::pair(kGraphCga, 2), std::pair(kGraphHercules, 0)}) {
    SCOPED_TRACE(driver);
    Start(driver, mode);
    draw();
    const std::vector<uint8_t> oneByOne = shown();

    Start(driver, mode);
    const std::vector<uint8_t> blank = shown();
    GraphHoldTextScreen();
    draw();
    EXPECT_EQ(shown(), blank);
    GraphReleaseTextScreen();
    EXPECT_EQ(shown(), oneByOne);

    GraphHoldTextScreen();
    Start(driver, mode);
    GraphLine(0, 0, 40, 0);
    EXPECT_NE(shown(), blank);
  }
}

// The cells follow their rule from the pixels alone, in every geometry of
// block (4 x 4, 8 x 4, 9 x 6 or 7 pixels): a block of one colour shows it;
// any other shows its most frequent lit colour (the lowest value on a tie)
// once that covers as many pixels as the block's shorter side, else the
// background; two grid pixels make a cell in half blocks.
TEST_F(Graphics, TheCellsFollowFromThePixelsByTheirRule) {
  struct Case {
    int driver, mode;
    std::vector<uint8_t> palette;  // the PC colour of each colour value
  } cases[] = {
      {kGraphCga, 2, {0, 11, 13, 15}},
      {kGraphCga, 4, {0, 15}},
      {kGraphHercules, 0, {0, 15}},
  };
  constexpr int kBackground = 1;
  auto gridColour = [](const Case& c, int column, int row) {
    const int w = GraphMaxX() + 1, h = GraphMaxY() + 1;
    const int top = row * h / 50, bottom = (row + 1) * h / 50;
    const int left = column * w / 80, right = (column + 1) * w / 80;
    std::vector<int> count(c.palette.size());
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        ++count[GraphGetPixel(x, y)];
      }
    }
    if (count[0] == (bottom - top) * (right - left)) {
      return kBackground;
    }
    size_t best = 1;
    for (size_t v = 2; v < count.size(); ++v) {
      best = count[v] > count[best] ? v : best;
    }
    return count[best] >= std::min(bottom - top, right - left) ? c.palette[best] : kBackground;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driver << "/" << c.mode);
    Start(c.driver, c.mode);
    const int w = GraphMaxX() + 1, h = GraphMaxY() + 1;
    GraphSetBackground(kBackground);
    // Strokes of every colour at odd steps, so blocks are split every way;
    // a bar and a fill give blocks of one colour other than 0.
    for (int i = 0; i < 60; ++i) {
      GraphSetColour(1 + i % GraphMaxColour());
      GraphLine((i * 53) % w, (i * 29) % h, (i * 97 + 31) % w, (i * 61 + 7) % h);
    }
    GraphSetFillStyle(kFillSolid, GraphMaxColour());
    GraphBar(w / 3, h / 3, w / 3 + 41, h / 3 + 23);
    GraphSetColour(1);
    GraphCircle(w / 2, h / 2, 25);
    GraphFloodFill(w / 2, h / 2, 1);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        SCOPED_TRACE(testing::Message() << "cell " << column << "," << row);
        const int upper = gridColour(c, column, 2 * row);
        const int lower = gridColour(c, column, 2 * row + 1);
        const uint8_t* cell = VideoMemory() + (row * 80 + column) * 2;
        if (upper == lower) {
          EXPECT_EQ(cell[0], upper == 0 ? ' ' : 0xDB);
          EXPECT_EQ(cell[1], upper == 0 ? 0x07 : upper);
        } else if (lower < 8 || upper < 8) {
          EXPECT_EQ(cell[0], lower < 8 ? 0xDF : 0xDC);
          EXPECT_EQ(cell[1], lower < 8 ? (lower << 4 | upper) : (upper << 4 | lower));
        } else {
          EXPECT_EQ(cell[0], 0xDF);
          EXPECT_EQ(cell[1], (lower & 7) << 4 | upper);
        }
      }
    }
  }
}

// Reads a PNG back through libpng's simplified interface.
std::vector<uint8_t> ReadPng(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  png_image_free(&image);
  return rgb;
}

TEST_F(Graphics, StopWritesThePngWhenAskedFor) {
  std::filesystem::path dir = MakeScratchDirectory("graphics");
  std::string path = (dir / "frame.png").string();
  setenv("ZARN_GRAPHICS_PNG", path.c_str(), 1);
  GraphBar(0, 0, 9, 9);
  GraphSetColour(2);
  GraphLine(319, 199, 319, 199);
  GraphStop();
  unsetenv("ZARN_GRAPHICS_PNG");
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadPng(path, &w, &h);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgb[(y * 320 + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(pixel(9, 9), 0xFFFFFF);
  EXPECT_EQ(pixel(10, 9), 0x000000);
  EXPECT_EQ(pixel(319, 199), 0xFF55FF);  // light magenta
}

}  // namespace
