// Sixels: each character after '?' holds six pixels of one column, lowest
// bit on top, in the colour register last selected.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/picture_pixels.h"

namespace {

constexpr int kBand = 6;
constexpr char kEmptySixel = '?';
// A run this long is cheaper as "!n" and the sixel.
constexpr int kShortestRepeat = 4;

int Percent(uint8_t value) {
  return (value * 100 + 127) / 255;
}

uint8_t PaletteValue(const PictureFrame& frame, uint8_t index, int component) {
  size_t at = static_cast<size_t>(index) * 3 + component;
  return at < frame.palette.size() ? frame.palette[at] : 0;
}

void PutRun(std::string& out, char sixel, int run) {
  if (run >= kShortestRepeat) {
    out += '!' + std::to_string(run) + sixel;
  } else {
    out.append(static_cast<size_t>(run), sixel);
  }
}

// One register's sixels across a band, the empty ones at its end left out.
void PutColourRow(std::string& out, const std::vector<char>& sixels) {
  size_t end = sixels.size();
  while (end > 0 && sixels[end - 1] == kEmptySixel) {
    --end;
  }
  for (size_t x = 0; x < end;) {
    size_t run = 1;
    while (x + run < end && sixels[x + run] == sixels[x]) {
      ++run;
    }
    PutRun(out, sixels[x], static_cast<int>(run));
    x += run;
  }
}

}  // namespace

std::string EncodeSixels(const PictureFrame& frame) {
  const int width = frame.width;
  const int height = frame.height;
  std::vector<int> registers(256, -1);
  int used = 0;
  for (uint8_t index : frame.pixels) {
    registers[index] = 0;
  }
  // P2 = 1: a pixel no sixel sets keeps what the terminal showed there.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int index = 0; index < 256; ++index) {
    if (registers[index] < 0) {
      continue;
    }
    registers[index] = used++;
    out += '#' + std::to_string(registers[index]) + ";2";
    for (int component = 0; component < 3; ++component) {
      out += ';' +
             std::to_string(Percent(PaletteValue(frame, static_cast<uint8_t>(index), component)));
    }
  }
  std::vector<char> sixels(static_cast<size_t>(width));
  std::vector<bool> inBand(256);
  for (int top = 0; top < height; top += kBand) {
    const int bottom = std::min(top + kBand, height);
    std::fill(inBand.begin(), inBand.end(), false);
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < width; ++x) {
        inBand[frame.pixels[static_cast<size_t>(y) * width + x]] = true;
      }
    }
    if (top > 0) {
      out += '-';
    }
    bool first = true;
    for (int index = 0; index < 256; ++index) {
      if (!inBand[index]) {
        continue;
      }
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int y = top; y < bottom; ++y) {
          if (frame.pixels[static_cast<size_t>(y) * width + x] == index) {
            bits |= 1 << (y - top);
          }
        }
        sixels[x] = static_cast<char>(kEmptySixel + bits);
      }
      out += first ? "" : "$";
      first = false;
      out += '#' + std::to_string(registers[index]);
      PutColourRow(out, sixels);
    }
  }
  out += "\x1b\\";
  return out;
}
