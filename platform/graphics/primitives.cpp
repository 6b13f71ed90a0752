// Lines, rectangles, circles, arcs, flood fill and filled bars.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/graphics/graphics_state.h"
#include "platform/graphics/plane_math.h"

namespace {

// Bresenham; the pattern's bits (bit 15 first) say which pixels are set.
// Thickness 3 adds the neighbours across the line's main direction.
void PatternLine(int x1, int y1, int x2, int y2, uint8_t value, uint16_t pattern, int thickness) {
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  bool alongX = dx >= -dy;
  int err = dx + dy;
  for (int bit = 0;; ++bit) {
    if (pattern & (0x8000 >> (bit & 15))) {
      GraphPlot(x1, y1, value);
      if (thickness == 3) {
        GraphPlot(x1 + !alongX, y1 + alongX, value);
        GraphPlot(x1 - !alongX, y1 - alongX, value);
      }
    }
    if (x1 == x2 && y1 == y2) {
      return;
    }
    // Selected, not branched on: which way a step goes follows the slope
    // in no pattern a predictor learns within one stroke.
    const int e2 = 2 * err;
    const bool stepX = e2 >= dy;
    const bool stepY = e2 <= dx;
    err += (stepX ? dy : 0) + (stepY ? dx : 0);
    x1 += stepX ? sx : 0;
    y1 += stepY ? sy : 0;
  }
}

void StyledLine(int x1, int y1, int x2, int y2) {
  PatternLine(x1, y1, x2, y2, GraphColourValue(graph.colour), graph.linePattern,
              graph.lineThickness);
}

int VerticalRadius(int radius) {
  return static_cast<int>(RoundToNearest(static_cast<double>(radius) * graph.mode->aspectNumerator /
                                         graph.mode->aspectDenominator));
}

// Calls point(dx, dy) for every pixel of the outline of the ellipse with radii
// rx and ry around the origin (midpoint algorithm: an unbroken outline whose
// neighbouring pixels touch at least at a corner).
template <typename Point>
void EllipseOutline(int rx, int ry, Point point) {
  auto four = [&](int x, int y) {
    point(x, y);
    point(-x, y);
    point(x, -y);
    point(-x, -y);
  };
  if (rx == 0 || ry == 0) {
    for (int x = 0; x <= rx; ++x) {
      four(x, 0);
    }
    for (int y = 0; y <= ry; ++y) {
      four(0, y);
    }
    return;
  }
  double rx2 = static_cast<double>(rx) * rx;
  double ry2 = static_cast<double>(ry) * ry;
  int x = 0;
  int y = ry;
  double px = 0;
  double py = 2 * rx2 * y;
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  while (px < py) {
    four(x, y);
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      --y;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
  }
  p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y >= 0) {
    four(x, y);
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += rx2 - py;
    } else {
      ++x;
      px += 2 * ry2;
      p += rx2 - py + px;
    }
  }
}

// The angle of an outline point as the parameter of the ellipse, in degrees
// 0..360, so that the ends of an arc lie at (x + r cos a, y - ry sin a).
double OutlineAngle(int dx, int dy, int rx, int ry) {
  double a = ArcTangent2(-static_cast<double>(dy) / std::max(ry, 1),
                         static_cast<double>(dx) / std::max(rx, 1)) *
             180.0 / M_PI;
  return a < 0 ? a + 360.0 : a;
}

// A flood fill's walls: pixels of the border's colour and, when the fill
// colour is another, the pixels filled so far (`done`, laid out as the frame,
// value 1 where filled). Found a word of 32 pixels at a time.
struct FillArea {
  uint8_t wall;
  std::vector<uint8_t> done;
};

constexpr int kPixelsPerWord = 32;

// The low bits of pixels 0 to n - 1 of a word (none for n <= 0).
uint64_t PixelsBelow(int n) {
  if (n <= 0) {
    return 0;
  }
  return n >= kPixelsPerWord ? kLowPixelBits
                             : kLowPixelBits & ((uint64_t{1} << (kBitsPerPixel * n)) - 1);
}

// The low bit of each pixel of row y from x0 (a multiple of 32) on that the
// fill may not enter: a wall, or past the row's end.
uint64_t Closed(const FillArea& area, int y, int x0) {
  const int inRow = graph.mode->width - x0;
  if (inRow <= 0) {
    return kLowPixelBits;
  }
  const size_t at = static_cast<size_t>(y) * graph.rowBytes + x0 / kPixelsPerByte;
  const uint64_t other = GraphLoadWord(graph.pixels.data() + at) ^ kLowPixelBits * area.wall;
  uint64_t closed = ~(other | other >> 1) & kLowPixelBits;
  if (!area.done.empty()) {
    closed |= GraphLoadWord(area.done.data() + at) & kLowPixelBits;
  }
  return closed | (kLowPixelBits & ~PixelsBelow(inRow));
}

// The first open pixel of the run of row y that holds open pixel x.
int RunLeft(const FillArea& area, int y, int x) {
  int x0 = x & ~(kPixelsPerWord - 1);
  uint64_t closed = Closed(area, y, x0) & PixelsBelow(x - x0);
  while (closed == 0) {
    if (x0 == 0) {
      return 0;
    }
    x0 -= kPixelsPerWord;
    closed = Closed(area, y, x0);
  }
  return x0 + (63 - std::countl_zero(closed)) / kBitsPerPixel + 1;
}

// The last open pixel of that run.
int RunRight(const FillArea& area, int y, int x) {
  int x0 = x & ~(kPixelsPerWord - 1);
  uint64_t closed = Closed(area, y, x0) & ~PixelsBelow(x - x0 + 1);
  while (closed == 0) {
    x0 += kPixelsPerWord;
    closed = Closed(area, y, x0);
  }
  return x0 + std::countr_zero(closed) / kBitsPerPixel - 1;
}

// A seed at the first pixel of each open run of row y within left..right.
void SeedRuns(const FillArea& area, int y, int left, int right,
              std::vector<std::pair<int, int>>& seeds) {
  uint64_t openBefore = 0;  // the pixel before the word, as the low bit
  for (int x0 = left & ~(kPixelsPerWord - 1); x0 <= right; x0 += kPixelsPerWord) {
    const uint64_t inRange = PixelsBelow(right - x0 + 1) & ~PixelsBelow(left - x0);
    const uint64_t open = ~Closed(area, y, x0) & inRange;
    uint64_t starts = open & ~(open << kBitsPerPixel | openBefore);
    openBefore = open >> (64 - kBitsPerPixel);
    for (; starts != 0; starts &= starts - 1) {
      seeds.emplace_back(x0 + std::countr_zero(starts) / kBitsPerPixel, y);
    }
  }
}

}  // namespace

void GraphPlainLine(int x1, int y1, int x2, int y2) {
  PatternLine(x1, y1, x2, y2, GraphColourValue(graph.colour), 0xFFFF, 1);
}

void GraphLine(int x1, int y1, int x2, int y2) {
  GraphRequireRunning();
  StyledLine(x1, y1, x2, y2);
  GraphShowOnTextScreen();
}

void GraphRectangle(int x1, int y1, int x2, int y2) {
  GraphRequireRunning();
  StyledLine(x1, y1, x2, y1);
  StyledLine(x2, y1, x2, y2);
  StyledLine(x2, y2, x1, y2);
  StyledLine(x1, y2, x1, y1);
  GraphShowOnTextScreen();
}

void GraphCircle(int x, int y, int radius) {
  GraphRequireRunning();
  uint8_t value = GraphColourValue(graph.colour);
  EllipseOutline(radius, VerticalRadius(radius),
                 [&](int dx, int dy) { GraphPlot(x + dx, y + dy, value); });
  GraphShowOnTextScreen();
}

void GraphArc(int x, int y, int startAngle, int endAngle, int radius) {
  GraphRequireRunning();
  uint8_t value = GraphColourValue(graph.colour);
  int ry = VerticalRadius(radius);
  // Whole degrees: the remainders are exact.
  int startDegrees = startAngle % 360;
  startDegrees += startDegrees < 0 ? 360 : 0;
  int sweepDegrees = (endAngle - startAngle) % 360;
  sweepDegrees += sweepDegrees < 0 ? 360 : 0;
  double start = startDegrees;
  double sweep = sweepDegrees;
  if (sweep == 0 && endAngle != startAngle) {
    sweep = 360.0;  // a whole turn
  }
  EllipseOutline(radius, ry, [&](int dx, int dy) {
    // From 0 to 720, where taking 360 away is exact.
    double from = OutlineAngle(dx, dy, radius, ry) - start + 360.0;
    from -= from >= 360.0 ? 360.0 : 0.0;
    if (from <= sweep + 1e-9 || sweep >= 360.0) {
      GraphPlot(x + dx, y + dy, value);
    }
  });
  GraphShowOnTextScreen();
}

void GraphFloodFill(int x, int y, int border) {
  GraphRequireRunning();
  const int w = graph.mode->width;
  const int h = graph.mode->height;
  FillArea area{GraphColourValue(border), {}};
  const uint8_t fill = graph.fillPattern == kFillEmpty ? 0 : GraphColourValue(graph.fillColour);
  // Filled in the border's colour (the usual case), a pixel once filled is
  // a wall itself; only another fill colour needs to remember what is done.
  if (fill != area.wall) {
    area.done.assign(graph.pixels.size(), 0);
  }
  std::vector<std::pair<int, int>> seeds;
  if (x >= 0 && y >= 0 && x < w && y < h) {
    seeds.emplace_back(x, y);
  }
  // One run of a row at a time; the rows above and below get a seed for each
  // open run they have under it.
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    const int wordStart = sx & ~(kPixelsPerWord - 1);
    if (Closed(area, sy, wordStart) >> (kBitsPerPixel * (sx - wordStart)) & 1) {
      continue;
    }
    const int left = RunLeft(area, sy, sx);
    const int right = RunRight(area, sy, sx);
    GraphFillRun(GraphPixelByte(0, sy), left, right, fill);
    if (!area.done.empty()) {
      GraphFillRun(area.done.data() + static_cast<size_t>(sy) * graph.rowBytes, left, right, 1);
    }
    GraphMarkChanged(left, sy, right, sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny >= 0 && ny < h) {
        SeedRuns(area, ny, left, right, seeds);
      }
    }
  }
  GraphShowOnTextScreen();
}

void GraphBar(int x1, int y1, int x2, int y2) {
  GraphRequireRunning();
  const uint8_t fill = graph.fillPattern == kFillEmpty ? 0 : GraphColourValue(graph.fillColour);
  const int w = graph.mode->width;
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), graph.mode->height - 1);
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), w - 1);
  if (top <= bottom && left <= right) {
    for (int y = top; y <= bottom; ++y) {
      GraphFillRun(GraphPixelByte(0, y), left, right, fill);
    }
    GraphMarkChanged(left, top, right, bottom);
  }
  GraphShowOnTextScreen();
}
