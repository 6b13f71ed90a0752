// The frame buffer as a PNG image, in the colours the text screen shows.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console/png_encoder.h"
#include "platform/console/video_memory.h"
#include "platform/graphics/graph_picture.h"
#include "platform/graphics/graphics_state.h"

namespace {

// The sixteen PC colours as red, green, blue.
constexpr uint8_t kRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Value 0 takes the current background instead of a palette entry. The result may exceed 15, so
// the caller masks it.
uint8_t ShownColour(uint8_t value) {
  return value == 0 ? static_cast<uint8_t>(graph.background) : graph.mode->palette[value];
}

}  // namespace

// While graphics are not running the frame comes back as constructed, and graph.mode is not
// touched.
PictureFrame GraphPictureFrame() {
  PictureFrame frame;
  if (!graph.running) {
    return frame;
  }
  frame.width = graph.mode->width;
  frame.height = graph.mode->height;
  frame.rows = kScreenRows;
  frame.columns = kScreenColumns;
  for (const uint8_t* rgb : kRgb) {
    frame.palette.insert(frame.palette.end(), rgb, rgb + 3);
  }
  uint8_t shown[kMostColours];
  for (int v = 0; v < kMostColours; ++v) {
    // The mask keeps each pixel a valid index into the sixteen palette entries.
    shown[v] = ShownColour(static_cast<uint8_t>(v)) & 0x0F;
  }
  // The four pixels of each possible byte of the frame, shown: a row is
  // unpacked a byte at a time.
  uint8_t unpacked[256][kPixelsPerByte];
  for (int byte = 0; byte < 256; ++byte) {
    for (int i = 0; i < kPixelsPerByte; ++i) {
      // The lowest bits hold the leftmost pixel: byte 0xE4 unpacks to values 0, 1, 2, 3.
      unpacked[byte][i] = shown[(byte >> (kBitsPerPixel * i)) & (kMostColours - 1)];
    }
  }
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  uint8_t* out = frame.pixels.data();
  const int wholeBytes = frame.width / kPixelsPerByte;
  for (int y = 0; y < frame.height; ++y) {
    // The address is fetched afresh for each row, so nothing here relies on rows being adjacent in
    // memory.
    const uint8_t* row = GraphPixelByte(0, y);
    for (int i = 0; i < wholeBytes; ++i, out += kPixelsPerByte) {
      std::memcpy(out, unpacked[row[i]], kPixelsPerByte);
    }
    // A width that is no multiple of four leaves pixels over: width 10 gives two whole bytes, then
    // pixels 8 and 9.
    for (int x = wholeBytes * kPixelsPerByte; x < frame.width; ++x) {
      *out++ = shown[GraphPixelAt(x, y)];
    }
  }
  return frame;
}

bool GraphWritePng(std::string_view path) {
  if (!graph.running) {
    return false;
  }
  PictureFrame frame = GraphPictureFrame();
  std::string png = EncodePng(frame.width, frame.height, frame.pixels, frame.palette);
  // fopen needs a terminating null, which a string_view does not promise.
  std::string file(path);
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // fclose comes first so the file is closed even after a short write; it also flushes buffered
  // bytes, so its failure counts too.
  return std::fclose(out) == 0 && written;
}
