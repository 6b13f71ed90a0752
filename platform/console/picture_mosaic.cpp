// A frame as a mosaic of block elements. Each cell is seen as 8 x 8 samples
// of the frame; every symbol covers a set of them, and the symbol drawn is
// the one whose two colours (the mean of the samples it covers and of the
// rest) stand closest to the samples. The frame's pixels are palette
// indices, so a cell's samples are kept as one set per colour and a
// symbol's colours follow from how many of each it covers.
#include "platform/console/picture_mosaic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/console/cp437.h"

namespace {

constexpr int kSamples = 8;  // a cell's samples across and down

// Samples of rows `top` to `bottom` and columns `left` to `right`.
constexpr uint64_t Area(int top, int bottom, int left, int right) {
  uint64_t mask = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      mask |= uint64_t{1} << (y * kSamples + x);
    }
  }
  return mask;
}

constexpr uint64_t kUpperLeft = Area(0, 3, 0, 3);
constexpr uint64_t kUpperRight = Area(0, 3, 4, 7);
constexpr uint64_t kLowerLeft = Area(4, 7, 0, 3);
constexpr uint64_t kLowerRight = Area(4, 7, 4, 7);

struct Symbol {
  char32_t glyph;
  uint64_t covers;  // the samples drawn in the foreground
};

// The blank first: a cell of one colour is its background.
constexpr Symbol kSymbols[] = {
    {U' ', 0},
    {U'\u2580', Area(0, 3, 0, 7)},
    {U'\u2581', Area(7, 7, 0, 7)},
    {U'\u2582', Area(6, 7, 0, 7)},
    {U'\u2583', Area(5, 7, 0, 7)},
    {U'\u2584', Area(4, 7, 0, 7)},
    {U'\u2585', Area(3, 7, 0, 7)},
    {U'\u2586', Area(2, 7, 0, 7)},
    {U'\u2587', Area(1, 7, 0, 7)},
    {U'\u2589', Area(0, 7, 0, 6)},
    {U'\u258A', Area(0, 7, 0, 5)},
    {U'\u258B', Area(0, 7, 0, 4)},
    {U'\u258C', Area(0, 7, 0, 3)},
    {U'\u258D', Area(0, 7, 0, 2)},
    {U'\u258E', Area(0, 7, 0, 1)},
    {U'\u258F', Area(0, 7, 0, 0)},
    {U'\u2590', Area(0, 7, 4, 7)},
    {U'\u2594', Area(0, 0, 0, 7)},
    {U'\u2595', Area(0, 7, 7, 7)},
    {U'\u2596', kLowerLeft},
    {U'\u2597', kLowerRight},
    {U'\u2598', kUpperLeft},
    {U'\u2599', kUpperLeft | kLowerLeft | kLowerRight},
    {U'\u259A', kUpperLeft | kLowerRight},
    {U'\u259B', kUpperLeft | kUpperRight | kLowerLeft},
    {U'\u259C', kUpperLeft | kUpperRight | kLowerRight},
    {U'\u259D', kUpperRight},
    {U'\u259E', kUpperRight | kLowerLeft},
    {U'\u259F', kUpperRight | kLowerLeft | kLowerRight},
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The colour levels of the 6 x 6 x 6 cube of the 256 indexed colours
// (16-231); 232-255 are greys from 8 to 238 in steps of 10. The first 16
// are the terminal's own choice, so they are never used.
constexpr int kCubeLevels[] = {0, 95, 135, 175, 215, 255};

int NearestLevel(double v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) {
      best = i;
    }
  }
  return best;
}

double Distance(const Rgb& a, double r, double g, double b) {
  return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

int IndexedColour(const Rgb& c) {
  int r = NearestLevel(c.r), g = NearestLevel(c.g), b = NearestLevel(c.b);
  int cube = 16 + 36 * r + 6 * g + b;
  double cubeDistance = Distance(c, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  double mean = (c.r + c.g + c.b) / 3;
  int step = std::clamp(static_cast<int>((mean - 8 + 5) / 10), 0, 23);
  double grey = 8 + 10 * step;
  return Distance(c, grey, grey, grey) < cubeDistance ? 232 + step : cube;
}

// A cell's samples: the set of samples of each colour present.
struct CellSamples {
  std::array<uint8_t, kSamples * kSamples> indices{};
  std::array<uint64_t, 64> of{};  // by palette index
  uint64_t present = 0;           // palette indices that occur
};

CellSamples Sample(const PictureFrame& frame, int row, int column) {
  CellSamples cell;
  const int x0 = column * frame.width / frame.columns;
  const int x1 = std::max((column + 1) * frame.width / frame.columns, x0 + 1);
  const int y0 = row * frame.height / frame.rows;
  const int y1 = std::max((row + 1) * frame.height / frame.rows, y0 + 1);
  for (int sy = 0; sy < kSamples; ++sy) {
    int y = std::min(y0 + (2 * sy + 1) * (y1 - y0) / (2 * kSamples), frame.height - 1);
    for (int sx = 0; sx < kSamples; ++sx) {
      int x = std::min(x0 + (2 * sx + 1) * (x1 - x0) / (2 * kSamples), frame.width - 1);
      uint8_t index = frame.pixels[static_cast<size_t>(y) * frame.width + x] & 63;
      cell.of[index] |= uint64_t{1} << (sy * kSamples + sx);
      cell.present |= uint64_t{1} << index;
    }
  }
  return cell;
}

Rgb PaletteColour(const PictureFrame& frame, int index) {
  size_t at = static_cast<size_t>(index) * 3;
  if (at + 2 >= frame.palette.size()) {
    return {};
  }
  return {static_cast<double>(frame.palette[at]), static_cast<double>(frame.palette[at + 1]),
          static_cast<double>(frame.palette[at + 2])};
}

struct Choice {
  char32_t glyph = U' ';
  Rgb foreground;
  Rgb background;
};

// The mean of the samples in `mask` and how far they stand from it.
double Side(const PictureFrame& frame, const CellSamples& cell, uint64_t mask, Rgb* mean) {
  double n = 0, squares = 0;
  Rgb sum;
  for (uint64_t left = cell.present; left != 0; left &= left - 1) {
    int index = std::countr_zero(left);
    int count = std::popcount(cell.of[index] & mask);
    if (count == 0) {
      continue;
    }
    Rgb c = PaletteColour(frame, index);
    n += count;
    sum.r += count * c.r;
    sum.g += count * c.g;
    sum.b += count * c.b;
    squares += count * (c.r * c.r + c.g * c.g + c.b * c.b);
  }
  if (n == 0) {
    return 0;
  }
  *mean = {sum.r / n, sum.g / n, sum.b / n};
  return squares - n * (mean->r * mean->r + mean->g * mean->g + mean->b * mean->b);
}

Choice Choose(const PictureFrame& frame, const CellSamples& cell) {
  Choice best;
  double least = -1;
  for (const Symbol& s : kSymbols) {
    Choice c{s.glyph, {}, {}};
    double error =
        Side(frame, cell, s.covers, &c.foreground) + Side(frame, cell, ~s.covers, &c.background);
    // A hair's breadth counts as a tie: the earlier, simpler symbol stays.
    if (least < 0 || error < least - 1e-6) {
      least = error;
      best = c;
    }
  }
  return best;
}

}  // namespace

std::string RenderMosaic(const PictureFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || frame.rows <= 0 || frame.columns <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
    return "";
  }
  std::string out;
  const std::string column = std::to_string(frame.left + 1);
  for (int row = 0; row < frame.rows; ++row) {
    out += "\x1b[" + std::to_string(frame.top + row + 1) + ";" + column + "H";
    int shownForeground = -1, shownBackground = -1;
    for (int c = 0; c < frame.columns; ++c) {
      Choice choice = Choose(frame, Sample(frame, row, c));
      int background = IndexedColour(choice.background);
      if (background != shownBackground) {
        out += "\x1b[48;5;" + std::to_string(background) + "m";
        shownBackground = background;
      }
      // A blank shows its background alone.
      if (choice.glyph != U' ') {
        int foreground = IndexedColour(choice.foreground);
        if (foreground != shownForeground) {
          out += "\x1b[38;5;" + std::to_string(foreground) + "m";
          shownForeground = foreground;
        }
      }
      AppendUtf8(out, choice.glyph);
    }
  }
  return out;
}
