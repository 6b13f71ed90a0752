// Lines, rectangles, circles, arcs, flood fill and filled bars.
#include <algorithm>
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
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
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
  const uint8_t wall = GraphColourValue(border);
  const uint8_t fill = graph.fillPattern == kFillEmpty ? 0 : GraphColourValue(graph.fillColour);
  // Filled in the border's colour (the usual case), a pixel once filled is
  // a wall itself; only another fill colour needs to remember what is done.
  const bool fillIsWall = fill == wall;
  std::vector<bool> done(fillIsWall ? 0 : static_cast<size_t>(w) * h);
  auto open = [&](int px, int py) {
    return GraphPixelAt(px, py) != wall && (fillIsWall || !done[static_cast<size_t>(py) * w + px]);
  };
  std::vector<std::pair<int, int>> seeds;
  if (x >= 0 && y >= 0 && x < w && y < h) {
    seeds.emplace_back(x, y);
  }
  // One run of a row at a time; the rows above and below get a seed for each
  // open run they have under it.
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) {
      continue;
    }
    int left = sx;
    while (left > 0 && open(left - 1, sy)) {
      --left;
    }
    int right = sx;
    while (right + 1 < w && open(right + 1, sy)) {
      ++right;
    }
    GraphFillRow(sy, left, right, fill);
    if (!fillIsWall) {
      const size_t row = static_cast<size_t>(sy) * w;
      std::fill(done.begin() + static_cast<ptrdiff_t>(row + left),
                done.begin() + static_cast<ptrdiff_t>(row + right + 1), true);
    }
    GraphMarkChanged(left, sy, right, sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) {
        continue;
      }
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        bool o = open(i, ny);
        if (o && !inRun) {
          seeds.emplace_back(i, ny);
        }
        inRun = o;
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
      GraphFillRow(y, left, right, fill);
    }
    GraphMarkChanged(left, top, right, bottom);
  }
  GraphShowOnTextScreen();
}
