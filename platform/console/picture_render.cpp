// A picture's frame as sixels or a kitty image: its pixels scaled to those
// of the cells it covers, then encoded for the terminal's protocol.
#include <algorithm>
#include <vector>

#include "platform/console/console_host.h"
#include "platform/console/picture.h"
#include "platform/console/picture_pixels.h"

namespace {

constexpr int kSixelBand = 6;

// Each pixel of the `width` x `height` result is the frame's pixel under
// its top-left corner: a title is pixel art, whose edges stay sharp.
PictureFrame Scaled(const PictureFrame& frame, int width, int height) {
  PictureFrame scaled = frame;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<size_t>(width) * height);
  std::vector<int> from(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    from[x] = static_cast<int>(static_cast<long>(x) * frame.width / width);
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row =
        &frame.pixels[static_cast<size_t>(y) * frame.height / height * frame.width];
    uint8_t* out = &scaled.pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      out[x] = row[from[x]];
    }
  }
  return scaled;
}

std::string EncodePixels(const PictureTerminal& terminal, const PictureFrame& frame) {
  int width = frame.columns * terminal.cellWidth;
  int height = frame.rows * terminal.cellHeight;
  if (width <= 0 || height <= 0) {
    return "";
  }
  PictureFrame scaled = Scaled(frame, width, height);
  if (terminal.protocol == PictureProtocol::kKitty) {
    return EncodeKitty(scaled);
  }
  if (frame.top + frame.rows >= terminal.rows) {
    // xterm leaves out the last band (six pixel rows) of sixels that reach
    // the bottom row: the picture stops a band short, its cells show there.
    scaled.height = std::max(0, height - kSixelBand);
    scaled.pixels.resize(static_cast<size_t>(scaled.height) * width);
  }
  return scaled.height > 0 ? EncodeSixels(scaled) : "";
}

}  // namespace

void ConsoleEnablePixelPictures() {
  consolePixelEncoder = EncodePixels;
}
