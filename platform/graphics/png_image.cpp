// The frame buffer as a PNG image, in the colours the text screen shows.
#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The image library is loaded only when a frame is written (a test's or a
// screenshot's request): every start of the title would pay for it otherwise.
#define ZARN_PNG_TEXT(x) #x
#define ZARN_PNG_NUMBER(x) ZARN_PNG_TEXT(x)
constexpr const char* kPngLibrary =
    "libpng" ZARN_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." ZARN_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);

struct PngCalls {
  decltype(&png_image_write_to_file) writeToFile = nullptr;
  decltype(&png_image_free) free = nullptr;
};

PngCalls LoadPng() {
  PngCalls calls;
  void* library = dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return calls;
  }
  calls.writeToFile =
      reinterpret_cast<decltype(calls.writeToFile)>(dlsym(library, "png_image_write_to_file"));
  calls.free = reinterpret_cast<decltype(calls.free)>(dlsym(library, "png_image_free"));
  return calls;
}

uint8_t ShownColour(uint8_t value) {
  return value == 0 ? static_cast<uint8_t>(graph.background) : graph.mode->palette[value];
}

}  // namespace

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
  uint8_t shown[16];
  for (int v = 0; v < 16; ++v) {
    shown[v] = ShownColour(static_cast<uint8_t>(v)) & 0x0F;
  }
  frame.pixels.resize(graph.pixels.size());
  std::transform(graph.pixels.begin(), graph.pixels.end(), frame.pixels.begin(),
                 [&shown](uint8_t v) { return shown[v & 0x0F]; });
  return frame;
}

bool GraphWritePng(std::string_view path) {
  static const PngCalls png = LoadPng();
  if (!graph.running || png.writeToFile == nullptr || png.free == nullptr) {
    return false;
  }
  std::vector<uint8_t> rgb;
  rgb.reserve(graph.pixels.size() * 3);
  for (uint8_t v : graph.pixels) {
    const uint8_t* colour = kRgb[ShownColour(v) & 0x0F];
    rgb.insert(rgb.end(), colour, colour + 3);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(graph.mode->width);
  image.height = static_cast<png_uint_32>(graph.mode->height);
  image.format = PNG_FORMAT_RGB;
  std::string file(path);
  bool written = png.writeToFile(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png.free(&image);
  return written;
}
