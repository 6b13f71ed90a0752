// The PNG container: signature, then IHDR, PLTE, IDAT and IEND chunks, each
// with its CRC-32.
#include "platform/console/png_encoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/console/deflate.h"

namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr uint8_t kPaletteColour = 3;
constexpr uint8_t kUnfiltered = 0;
constexpr size_t kLargestPalette = 256;

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}();

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

// A chunk: its length, type and data, and the CRC-32 of type and data.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  size_t from = out.size();
  out += type;
  out += data;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < out.size(); ++i) {
    crc = kCrcTable[(crc ^ static_cast<uint8_t>(out[i])) & 0xFF] ^ (crc >> 8);
  }
  PutBigEndian(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<uint8_t>& palette) {
  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header += {8, static_cast<char>(kPaletteColour), 0, 0, 0};  // depth, type, methods, no interlace

  // PLTE must name every index the image uses.
  size_t colours =
      indices.empty() ? 1 : size_t{*std::max_element(indices.begin(), indices.end())} + 1;
  colours = std::max(colours, std::min(palette.size() / 3, kLargestPalette));
  std::string plte(colours * 3, '\0');
  std::copy_n(palette.begin(), std::min(plte.size(), palette.size()), plte.begin());

  // Each row after its filter byte.
  const size_t stride = static_cast<size_t>(width) + 1;
  std::vector<uint8_t> rows;
  rows.reserve(stride * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows.push_back(kUnfiltered);
    auto row = indices.begin() + static_cast<ptrdiff_t>(y) * width;
    rows.insert(rows.end(), row, row + width);
  }

  std::string png(kSignature);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", plte);
  PutChunk(png, "IDAT", ZlibCompress(rows, stride));
  PutChunk(png, "IEND", "");
  return png;
}
