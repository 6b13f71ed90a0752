// Drivers, detection, start and stop, styles and the frame buffer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/console/console.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"
#include "platform/graphics/graphics_state.h"

// Holds the drawing library's one shared state object and the calls that start, stop and configure
// it. GraphStart takes a driver registered beforehand, sizes a frame of two-bit pixels for the
// chosen mode, resets the styles and shows the empty frame; GraphStop undoes this and puts the
// earlier video mode back. The style setters only store values for later drawing calls. A refused
// argument leaves the old settings alone and puts a code in graph.result, which GraphResult hands
// out once and clears.
GraphState graph;

namespace {

// Aspect ratios follow from showing the whole frame on a 4:3 screen.
constexpr GraphMode kCgaModes[] = {
    {320, 200, 4, 5, 6, 4, {0, 2, 4, 6}},    {320, 200, 4, 5, 6, 4, {0, 3, 5, 7}},
    {320, 200, 4, 5, 6, 4, {0, 11, 13, 15}}, {320, 200, 4, 5, 6, 4, {0, 10, 12, 14}},
    {640, 200, 2, 5, 12, 6, {0, 15}},
};
// Pixel shape: (4 / 720) / (3 / 348) = 1392 / 2160 = 29 / 45. The BIOS mode 0 makes GraphStart
// leave the video mode as it is.
constexpr GraphMode kHerculesModes[] = {
    {720, 348, 2, 29, 45, 0, {0, 15}},
};

// The frame keeps a pixel in two bits.
constexpr bool FitsTwoBits(const auto& modes) {
  return std::all_of(std::begin(modes), std::end(modes),
                     [](const GraphMode& m) { return m.colours <= kMostColours; });
}
// A larger colour value would spill into the neighbouring pixel's bits, so a mode with more
// colours must not compile.
static_assert(FitsTwoBits(kCgaModes) && FitsTwoBits(kHerculesModes));

struct DetectedAdapter {
  const char* setting;
  GraphAdapter adapter;
  int driver;
  int mode;  // the adapter's best mode
};

// The mono row carries a negative driver number, which GraphStart turns into kGraphNotDetected. A
// row may also name a driver nobody registered; detection still reports it, and the start then
// fails with kGraphDriverNotFound.
constexpr DetectedAdapter kAdapters[] = {
    {"cga", GraphAdapter::kCga, kGraphCga, 4},
    {"mcga", GraphAdapter::kMcga, kGraphMcga, 5},
    {"ega", GraphAdapter::kEga, kGraphEga, 1},
    {"ega64", GraphAdapter::kEga64, kGraphEga64, 1},
    {"egamono", GraphAdapter::kEgaMono, kGraphEgaMono, 3},
    {"hercules", GraphAdapter::kHercules, kGraphHercules, 0},
    {"vga", GraphAdapter::kVga, kGraphVga, 2},
    {"mono", GraphAdapter::kMono, kGraphNotDetected, 0},
};

// An adapter set by GraphSetAdapter wins over the environment. The setting must match exactly, in
// lower case: "VGA" falls through to CGA. The result is never kAuto.
GraphAdapter AdapterInUse() {
  if (graph.adapter != GraphAdapter::kAuto) {
    return graph.adapter;
  }
  if (const char* setting = std::getenv("ZARN_ADAPTER")) {
    for (const DetectedAdapter& a : kAdapters) {
      if (std::strcmp(a.setting, setting) == 0) {
        return a.adapter;
      }
    }
  }
  return GraphAdapter::kCga;
}

// Reads graph.mode, so the mode must be chosen first.
void ResetStyles() {
  int highest = graph.mode->colours - 1;
  graph.colour = highest;
  graph.background = 0;
  graph.fillPattern = kFillSolid;
  graph.fillColour = highest;
  graph.linePattern = 0xFFFF;
  graph.lineThickness = 1;
  graph.font = kFontDefault;
  graph.textDirection = kTextHorizontal;
  graph.textSize = 1;
  graph.justifyHorizontal = kJustifyLeft;
  graph.justifyVertical = kJustifyTop;
}

}  // namespace

const GraphDriver kCgaDriver{kGraphCga, kCgaModes, std::size(kCgaModes)};
const GraphDriver kHerculesDriver{kGraphHercules, kHerculesModes, std::size(kHerculesModes)};

void GraphRequireRunning() {
  if (graph.running) {
    return;
  }
  ConsoleStop();
  std::fputs("Graphics error: graphics not initialised\n", stderr);
  std::exit(1);
}

uint8_t GraphColourValue(int colour) {
  // The mask works because colour counts are powers of two: with four colours 15 becomes 3 and 6
  // becomes 2.
  return static_cast<uint8_t>(static_cast<unsigned>(colour) & (graph.mode->colours - 1));
}

void GraphSetAdapter(GraphAdapter adapter) {
  graph.adapter = adapter;
}

int GraphRegisterDriver(const GraphDriver& driver) {
  // Slot 0 stays empty because 0 asks for detection.
  if (driver.number < 1 || driver.number >= static_cast<int>(graph.drivers.size())) {
    return graph.result = kGraphError;
  }
  // Only the address is kept, so the driver must outlive its use; registering the same number
  // again replaces it.
  graph.drivers[driver.number] = &driver;
  return driver.number;
}

int GraphRegisterFont(const GraphFont& font) {
  // Number 0 is the built-in bitmap font and cannot be replaced.
  if (font.number < 1 || font.number >= static_cast<int>(graph.fonts.size())) {
    return graph.result = kGraphFontNotFound;
  }
  graph.fonts[font.number] = &font;
  return font.number;
}

void GraphDetect(int* driver, int* mode) {
  GraphAdapter adapter = AdapterInUse();
  for (const DetectedAdapter& a : kAdapters) {
    if (a.adapter == adapter) {
      *driver = a.driver;
      *mode = a.mode;
      return;
    }
  }
}

void GraphStart(int driver, int mode, std::string_view /*driverDirectory*/) {
  if (driver == kGraphDetect) {
    // Detection overwrites the caller's mode too.
    GraphDetect(&driver, &mode);
  }
  if (driver < 0) {
    graph.result = kGraphNotDetected;
    return;
  }
  const GraphDriver* found =
      driver < static_cast<int>(graph.drivers.size()) ? graph.drivers[driver] : nullptr;
  if (found == nullptr) {
    graph.result = kGraphDriverNotFound;
    return;
  }
  if (mode < 0 || mode >= found->modeCount) {
    graph.result = kGraphInvalidMode;
    return;
  }
  // A second start without a stop must keep the mode saved first, or GraphStop would restore a
  // graphics mode.
  if (!graph.running) {
    graph.savedBiosMode = BiosGetVideoMode();
  }
  graph.mode = &found->modes[mode];
  graph.rowBytes = (graph.mode->width + kPixelsPerByte - 1) / kPixelsPerByte;
  // Zeroes the old contents as well. The 8 spare bytes let GraphLoadWord read from the last
  // pixel's byte: 320 x 200 takes 80 * 200 + 8 = 16008 bytes.
  graph.pixels.assign(static_cast<size_t>(graph.rowBytes) * graph.mode->height + 8, 0);
  GraphLayOutCells();
  graph.textScreenHeld = false;
  graph.running = true;
  if (graph.mode->biosMode != 0) {
    BiosSetVideoMode(graph.mode->biosMode);
  }
  // Must follow the mode switch, which brings back the normal cursor shape.
  BiosSetCursorShape(kCursorHidden);  // graphics modes show no cursor
  ResetStyles();
  graph.takesPictures = ConsoleTakesPictures();
  GraphShowClearedFrame();
}

void GraphStop() {
  if (!graph.running) {
    return;
  }
  // The image is written while the frame still exists and graphics count as running, since
  // GraphWritePng refuses otherwise.
  if (const char* path = std::getenv("ZARN_GRAPHICS_PNG"); path != nullptr && *path != '\0') {
    GraphWritePng(path);
  }
  graph.running = false;
  graph.pixels.clear();
  ConsoleRemovePicture();
  BiosSetVideoMode(graph.savedBiosMode);
}

int GraphResult() {
  int result = graph.result;
  graph.result = kGraphOk;
  return result;
}

int GraphMaxX() {
  return graph.running ? graph.mode->width - 1 : -1;
}

int GraphMaxY() {
  return graph.running ? graph.mode->height - 1 : -1;
}

int GraphMaxColour() {
  return graph.running ? graph.mode->colours - 1 : -1;
}

int GraphGetPixel(int x, int y) {
  if (!graph.running || x < 0 || y < 0 || x >= graph.mode->width || y >= graph.mode->height) {
    return 0;
  }
  return GraphPixelAt(x, y);
}

// For pixels 2 to 13, 2 and 3 are put singly, bytes 1 and 2 are set whole (pixels 4 to 11), then
// 12 and 13 singly. Nothing is written when left exceeds right. The run is not clipped, and value
// must be 0 to 3.
void GraphFillRun(uint8_t* row, int left, int right, uint8_t value) {
  // Whole bytes at once between the partial bytes at either end.
  auto put = [row, value](int x) {
    uint8_t& byte = row[x / kPixelsPerByte];
    const unsigned shift = GraphPixelShift(x);
    byte = static_cast<uint8_t>((byte & ~((kMostColours - 1) << shift)) | value << shift);
  };
  int x = left;
  for (; x <= right && x % kPixelsPerByte != 0; ++x) {
    put(x);
  }
  const int wholeBytes = (right + 1 - x) / kPixelsPerByte;
  if (wholeBytes > 0) {
    // Multiplying by 0x55 repeats the two bits in all four pixels: 2 gives 0xAA, 3 gives 0xFF.
    std::memset(row + x / kPixelsPerByte, value * 0x55, static_cast<size_t>(wholeBytes));
    x += wholeBytes * kPixelsPerByte;
  }
  for (; x <= right; ++x) {
    put(x);
  }
}

void GraphSetColour(int colour) {
  // Kept as given; GraphColourValue does the reduction to the mode's range.
  graph.colour = colour;
}

void GraphSetBackground(int colour) {
  // A PC colour, not a colour value, so it keeps four bits whatever the mode: 17 becomes 1.
  graph.background = colour & 15;
}

void GraphSetFillStyle(int pattern, int colour) {
  if (pattern != kFillEmpty && pattern != kFillSolid) {
    graph.result = kGraphError;
    return;
  }
  graph.fillPattern = pattern;
  graph.fillColour = colour;
}

void GraphSetLineStyle(int style, uint16_t pattern, int thickness) {
  constexpr uint16_t kPatterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
  if (style < kLineSolid || style > kLineUser || (thickness != 1 && thickness != 3)) {
    graph.result = kGraphError;
    return;
  }
  // The table has no entry for kLineUser, the one style that uses the caller's pattern.
  graph.linePattern = style == kLineUser ? pattern : kPatterns[style];
  graph.lineThickness = thickness;
}

void GraphSetTextJustify(int horizontal, int vertical) {
  if (horizontal < kJustifyLeft || horizontal > kJustifyRight || vertical < kJustifyBottom ||
      vertical > kJustifyTop) {
    graph.result = kGraphError;
    return;
  }
  graph.justifyHorizontal = horizontal;
  graph.justifyVertical = vertical;
}

void GraphClear() {
  GraphRequireRunning();
  // Overwrites in place, so the frame keeps its size and spare bytes.
  std::fill(graph.pixels.begin(), graph.pixels.end(), 0);
  GraphShowClearedFrame();
}
