// The title screens in a headless console: the graphic title's geometry in
// the frame buffer, the text title's cells, the choice between them and what
// is left behind.
#include "title/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/console/video_memory.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/rom_font.h"
#include "title/graphic_title.h"
#include "title/text_title.h"

namespace {

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double centre() const { return (left + right) / 2.0; }
};

Ink inkIn(int x1, int y1, int x2, int y2) {
  Ink b;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (GraphGetPixel(x, y) != 0) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

uint8_t charAt(int x, int y) {
  return VideoMemory()[((y - 1) * 80 + x - 1) * 2];
}
uint8_t attrAt(int x, int y) {
  return VideoMemory()[((y - 1) * 80 + x - 1) * 2 + 1];
}
std::string rowText(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) {
    s += static_cast<char>(charAt(x, y));
  }
  return s;
}

const std::vector<std::string> kArguments = {"1.0", "1988"};

class Title : public ::testing::Test {
 protected:
  void SetUp() override { startConsole(ConsoleMode::kColour); }
  void TearDown() override {
    GraphStop();
    GraphSetAdapter(GraphAdapter::kAuto);
    ConsoleStop();
  }
  static void startConsole(ConsoleMode mode) {
    ConsoleStart({.mode = mode, .headless = true});
    InitVideo();
    HeadlessSetKeysExhaustedHandler(&whileWaiting);
  }
  // The adapter as detection finds it, then the title's own steps.
  static void prepare(GraphAdapter adapter) {
    GraphSetAdapter(adapter);
    ASSERT_TRUE(prepareTitle(kArguments));
  }
  // Runs when the title waits for its key: looks, then presses one.
  static inline std::function<void()> look;
  static void whileWaiting() {
    if (look) {
      look();
    }
    look = nullptr;
    HeadlessPushKeys({{' ', 0x39}});
  }
};

// Every quantity of the layout follows from the frame size; these are the
// figures for the two adapters, as the frame buffer shows them.
TEST_F(Title, GraphicTitleGeometry) {
  struct Case {
    GraphAdapter adapter;
    int width, height;
    int logoTop, logoWidth, logoHeight;
    int headX, bodyX, bodyRadius, bodyDrop;
    int textX, nameTop;
    // The bottoms and tops that follow from each text's size on the adapter.
    int nameBottom, addressBottom;
    int productBottom, productTop;
    int versionLeft, versionTop, versionBottom;
  } cases[] = {
      {GraphAdapter::kCga, 320, 200, 13, 70, 92, 19, 32, 26, 64, 195, 0, 46, 105, 180, 138, 1, 189,
       198},
      {GraphAdapter::kHercules, 720, 348, 29, 158, 160, 43, 72, 58, 111, 439, 0, 85, 184, 313, 229,
       2, 333, 346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    prepare(c.adapter);
    GraphStart(title.driver, title.mode, "");
    drawGraphicTitle("1.0", "1988");
    ASSERT_EQ(GraphMaxX() + 1, c.width);
    ASSERT_EQ(GraphMaxY() + 1, c.height);

    const int bottom = c.logoTop + c.logoHeight;
    for (auto [x, y] :
         {std::pair{0, c.logoTop}, {c.logoWidth, c.logoTop}, {0, bottom}, {c.logoWidth, bottom}}) {
      EXPECT_NE(GraphGetPixel(x, y), 0) << "logo corner " << x << "," << y;
    }
    for (auto [x, y] :
         {std::pair{c.logoWidth + 1, c.logoTop}, {0, bottom + 1}, {c.logoWidth + 1, bottom}}) {
      EXPECT_EQ(GraphGetPixel(x, y), 0) << "outside the logo " << x << "," << y;
    }
    // The fills: the head, and the logo around the body's ring, which stays dark.
    EXPECT_NE(GraphGetPixel(c.headX, c.logoTop), 0);
    EXPECT_NE(GraphGetPixel(2, bottom - 2), 0);
    EXPECT_EQ(GraphGetPixel(c.bodyX - c.bodyRadius + 2, c.logoTop + c.bodyDrop), 0);
    // The black stripe cuts the logo from top to bottom.
    const int stripe = c.width * 17 / 100 + 1;
    EXPECT_EQ(inkIn(stripe, c.logoTop, stripe + 1, bottom).right, -1);

    const int right = c.width - 1;
    Ink name = inkIn(c.logoWidth + 2, 0, right, c.logoHeight / 3 - 1);
    EXPECT_EQ(name.top, c.nameTop);
    EXPECT_NEAR(name.centre(), c.textX, 3);
    EXPECT_EQ(inkIn(c.logoWidth + 2, 0, right, 6 * c.height / 17 - 1).bottom, c.nameBottom);
    Ink address = inkIn(c.logoWidth + 2, 6 * c.height / 17, right, 9 * c.height / 17);
    EXPECT_NEAR(address.centre(), c.textX, 3);
    EXPECT_EQ(address.top, 6 * c.height / 17);
    EXPECT_EQ(address.bottom, c.addressBottom);
    Ink product = inkIn(0, bottom + 2, right, c.productBottom + 1);
    EXPECT_EQ(product.bottom, c.productBottom);
    EXPECT_EQ(product.top, c.productTop);
    EXPECT_NEAR(product.centre(), c.width / 2, 3);
    Ink version = inkIn(0, c.productBottom + 2, right, c.height - 1);
    EXPECT_EQ(version.left, c.versionLeft);
    EXPECT_EQ(version.top, c.versionTop);
    EXPECT_EQ(version.bottom, c.versionBottom);
    GraphStop();
  }
}

// The title drawn is exactly the one it has always been, pixel for pixel,
// and so are the text cells made from it: any change to the drawing
// library's shapes, fills, strokes or cells shows here.
TEST_F(Title, GraphicTitleIsDrawnPixelForPixel) {
  struct Case {
    GraphAdapter adapter;
    uint64_t pixels, cells;  // FNV-1a of the frame's colour values and of video memory
  } cases[] = {
      {GraphAdapter::kCga, 0xf449ab778a948d3bull, 0x6ec82e32d53a0f8dull},
      {GraphAdapter::kHercules, 0x2f97571f78a39169ull, 0x46d50528d3deb93aull},
  };
  auto fnv = [](uint64_t hash, uint8_t byte) { return (hash ^ byte) * 0x100000001b3ull; };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    prepare(c.adapter);
    GraphStart(title.driver, title.mode, "");
    drawGraphicTitle("1.0", "1988");
    uint64_t pixels = 0xcbf29ce484222325ull;
    for (int y = 0; y <= GraphMaxY(); ++y) {
      for (int x = 0; x <= GraphMaxX(); ++x) {
        pixels = fnv(pixels, static_cast<uint8_t>(GraphGetPixel(x, y)));
      }
    }
    uint64_t cells = 0xcbf29ce484222325ull;
    for (int i = 0; i < kVideoBytes; ++i) {
      cells = fnv(cells, VideoMemory()[i]);
    }
    EXPECT_EQ(pixels, c.pixels) << std::hex << pixels;
    EXPECT_EQ(cells, c.cells) << std::hex << cells;
    GraphStop();
  }
}

// Detection's best mode gives way to the 320 x 200 mode on every CGA-class
// adapter and to 720 x 348 on Hercules; other adapters stay as detected.
TEST_F(Title, DriverAndModeAfterDetection) {
  struct Case {
    GraphAdapter adapter;
    int driver, mode;
  } cases[] = {
      {GraphAdapter::kCga, kGraphCga, 2},     {GraphAdapter::kMcga, kGraphCga, 2},
      {GraphAdapter::kEga, kGraphCga, 2},     {GraphAdapter::kEga64, kGraphCga, 2},
      {GraphAdapter::kEgaMono, kGraphCga, 2}, {GraphAdapter::kHercules, kGraphHercules, 0},
      {GraphAdapter::kVga, kGraphVga, 2},     {GraphAdapter::kMono, kGraphNotDetected, 0},
  };
  for (const Case& c : cases) {
    prepare(c.adapter);
    EXPECT_EQ(title.driver, c.driver) << static_cast<int>(c.adapter);
    EXPECT_EQ(title.mode, c.mode) << static_cast<int>(c.adapter);
  }
}

TEST_F(Title, WrongArgumentCountsLeaveTheScreenAlone) {
  uint8_t* memory = VideoMemory();
  for (int i = 0; i < kVideoBytes; ++i) {
    memory[i] = static_cast<uint8_t>(i * 7);
  }
  std::vector<uint8_t> before(memory, memory + kVideoBytes);
  BiosSetCursorShape(0x0102);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"1.0"}, {"1.0", "1988", "x"}}) {
    EXPECT_FALSE(prepareTitle(arguments)) << arguments.size();
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), memory));
  EXPECT_EQ(BiosGetVideoMode(), 3);
  EXPECT_EQ(BiosGetCursorShape(), 0x0102);
  EXPECT_EQ(GraphMaxX(), -1) << "graphics started";
}

// Which title the video mode and the adapter give, and what is left after
// the key: text mode as it was, blank.
TEST_F(Title, TheTitleFitsTheAdapter) {
  struct Case {
    ConsoleMode console;
    GraphAdapter adapter;
    bool graphic;
    int width;
  } cases[] = {
      {ConsoleMode::kColour, GraphAdapter::kCga, true, 320},
      {ConsoleMode::kColour, GraphAdapter::kHercules, true, 720},
      {ConsoleMode::kMonochrome, GraphAdapter::kHercules, true, 720},
      {ConsoleMode::kMonochrome, GraphAdapter::kEgaMono, false, 0},
      {ConsoleMode::kMonochrome, GraphAdapter::kMono, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.adapter) << " mode "
                                    << (c.console == ConsoleMode::kColour ? 3 : 7));
    startConsole(c.console);
    prepare(c.adapter);
    const uint8_t textMode = BiosGetVideoMode();
    bool sawGraphics = false;
    int width = 0;
    uint16_t cursor = 0;
    look = [&] {
      sawGraphics = GraphMaxX() >= 0;
      width = GraphMaxX() + 1;
      cursor = BiosGetCursorShape();
    };
    showTitle("1.0", "1988");
    EXPECT_EQ(sawGraphics, c.graphic);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(cursor, 0x2000) << "cursor shown on the title";
    EXPECT_EQ(BiosGetVideoMode(), textMode);
    EXPECT_EQ(GraphMaxX(), -1);
    EXPECT_EQ(rowText(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(rowText(25, 1, 80), std::string(80, ' '));
    // The graphic title ends in the text mode's normal cursor; the text
    // title leaves it hidden.
    EXPECT_EQ(BiosGetCursorShape(), c.graphic ? (textMode == 7 ? 0x0B0C : 0x0607) : 0x2000);
  }
}

TEST_F(Title, TextTitle) {
  startConsole(ConsoleMode::kMonochrome);
  drawTextTitle("1.0", "1988");
  EXPECT_EQ(BiosGetCursorShape(), 0x2000);
  for (int y = 1; y <= 9; ++y) {
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(attrAt(x, y), 0x0A) << x << "," << y;
    }
  }
  std::string emblem;
  for (int y = 1; y <= 9; ++y) {
    emblem += rowText(y, 1, 80);
  }
  EXPECT_NE(emblem.find('\xDE'), std::string::npos);

  // " Z A R N  " at column 1: the letters are characters 2, 4, 6 and 8.
  const uint8_t* font = BiosRomFont8x8();
  const std::pair<char, int> letters[] = {{'Z', 10}, {'A', 26}, {'R', 42}, {'N', 58}};
  for (auto [letter, first] : letters) {
    for (int r = 0; r < 8; ++r) {
      for (int i = 0; i < 8; ++i) {
        bool dot = font[letter * 8 + r] & (0x80 >> i);
        ASSERT_EQ(charAt(first + i, 14 + r), dot ? 219 : ' ') << letter << " row " << r;
        ASSERT_EQ(attrAt(first + i, 14 + r), 0x07);
      }
    }
  }
  for (int y = 14; y <= 21; ++y) {
    EXPECT_EQ(rowText(y, 1, 9), std::string(9, ' ')) << "before Z, row " << y;
    EXPECT_EQ(rowText(y, 66, 80), std::string(15, ' ')) << "after N, row " << y;
  }
  EXPECT_EQ(rowText(22, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rowText(25, 1, 17), "Version 1.0  1988");
  EXPECT_EQ(attrAt(1, 25), 0x0A);
}

// A block that reaches past column 80 continues on the next row.
TEST_F(Title, BigTextPastTheRightEdgeWraps) {
  drawBigText(73, 1, '#', '.', "\xDB");   // code 219 lies past the ROM table
  drawBigText(73, 10, '#', '.', "\x08");  // the inverse bullet: every row ends in a dot
  EXPECT_EQ(rowText(1, 74, 80), std::string(7, '.'));
  EXPECT_EQ(charAt(1, 2), '.');
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(charAt(1, 11 + r), '#') << r;
    EXPECT_EQ(charAt(80, 10 + r), (BiosRomFont8x8()[8 * 8 + r] & 2) ? '#' : '.') << r;
  }
}

}  // namespace
