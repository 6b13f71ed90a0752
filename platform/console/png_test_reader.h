// For tests: a PNG file's bytes read back by libpng, as red, green and blue.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

inline DecodedPng ReadPngBytes(const std::string& bytes) {
  DecodedPng decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0) {
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
  }
  png_image_free(&image);
  return decoded;
}
