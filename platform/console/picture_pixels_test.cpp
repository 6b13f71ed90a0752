// Pictures in a terminal's pixels: the sixels and kitty images decoded back
// to the pixels they draw.
#include "platform/console/picture_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/png_test_reader.h"

namespace {

using Colour = std::array<int, 3>;

const std::vector<uint8_t> kPalette = {0x00, 0x00, 0x00, 0xAA, 0x00, 0x00, 0x55, 0xFF,
                                       0x55, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xAA};

Colour PaletteColour(uint8_t index) {
  if (index * 3u + 2 >= kPalette.size()) {
    return {0, 0, 0};
  }
  return {kPalette[index * 3u], kPalette[index * 3u + 1], kPalette[index * 3u + 2]};
}

Colour Percent(Colour rgb) {
  return {(rgb[0] * 100 + 127) / 255, (rgb[1] * 100 + 127) / 255, (rgb[2] * 100 + 127) / 255};
}

PictureFrame Frame(int width, int height, std::vector<uint8_t> pixels, int columns = 1,
                   int rows = 1) {
  PictureFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels = std::move(pixels);
  frame.palette = kPalette;
  frame.columns = columns;
  frame.rows = rows;
  return frame;
}

PictureFrame Noise(int width, int height, int colours, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (uint8_t& p : pixels) {
    p = static_cast<uint8_t>(random() % colours);
  }
  return Frame(width, height, pixels);
}

// What a sixel image draws: its raster size, its registers' colours (in
// percent) and the register of each pixel it sets (-1 for none).
struct Sixels {
  std::string error;
  int width = 0;
  int height = 0;
  std::map<int, Colour> registers;
  std::vector<int> pixels;
  int repeats = 0;
};

int Number(std::string_view body, size_t& at) {
  int n = 0;
  while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) {
    n = n * 10 + (body[at++] - '0');
  }
  return n;
}

Sixels DecodeSixels(std::string_view bytes) {
  Sixels s;
  constexpr std::string_view kStart = "\x1bP0;1;0q";
  if (bytes.substr(0, kStart.size()) != kStart || bytes.size() < kStart.size() + 2 ||
      bytes.substr(bytes.size() - 2) != "\x1b\\") {
    s.error = "not a sixel string keeping unset pixels";
    return s;
  }
  std::string_view body = bytes.substr(kStart.size(), bytes.size() - kStart.size() - 2);
  int x = 0;
  int top = 0;
  int selected = -1;
  for (size_t at = 0; at < body.size() && s.error.empty();) {
    char c = body[at++];
    int count = 1;
    if (c == '"') {
      int values[4] = {};
      for (int i = 0; i < 4; ++i) {
        if (i > 0 && body[at++] != ';') {
          s.error = "raster attributes";
        }
        values[i] = Number(body, at);
      }
      s.width = values[2];
      s.height = values[3];
      s.pixels.assign(static_cast<size_t>(s.width) * s.height, -1);
      continue;
    }
    if (c == '#') {
      selected = Number(body, at);
      if (at < body.size() && body[at] == ';') {
        int values[4] = {};
        for (int& v : values) {
          ++at;
          v = Number(body, at);
        }
        if (values[0] != 2) {
          s.error = "a register not in RGB";
        }
        s.registers[selected] = {values[1], values[2], values[3]};
      }
      continue;
    }
    if (c == '$') {
      x = 0;
      continue;
    }
    if (c == '-') {
      x = 0;
      top += 6;
      continue;
    }
    if (c == '!') {
      count = Number(body, at);
      c = body[at++];
      ++s.repeats;
    }
    if (c < '?' || c > '~' || selected < 0 || !s.registers.count(selected)) {
      s.error = std::string("unexpected '") + c + "'";
      break;
    }
    for (int i = 0; i < count; ++i, ++x) {
      for (int bit = 0; bit < 6; ++bit) {
        if (((c - '?') >> bit & 1) == 0) {
          continue;
        }
        if (x >= s.width || top + bit >= s.height) {
          s.error = "a sixel outside the raster";
          break;
        }
        s.pixels[static_cast<size_t>(top + bit) * s.width + x] = selected;
      }
    }
  }
  return s;
}

// Every pixel of `frame` drawn by a register of its colour.
void ExpectSixelsDraw(const PictureFrame& frame, const Sixels& s, const char* name) {
  ASSERT_EQ(s.error, "") << name;
  ASSERT_EQ(s.width, frame.width) << name;
  ASSERT_EQ(s.height, frame.height) << name;
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    ASSERT_GE(s.pixels[i], 0) << name << ": pixel " << i << " not drawn";
    ASSERT_EQ(s.registers.at(s.pixels[i]), Percent(PaletteColour(frame.pixels[i])))
        << name << ": pixel " << i;
  }
}

TEST(PicturePixelsTest, SixelsDrawEachPixelInItsColour) {
  struct Case {
    const char* name;
    PictureFrame frame;
    size_t registers;  // numbered from 0
    bool repeated;     // runs sent as repeats
  } cases[] = {
      {"one band of one colour", Frame(40, 6, std::vector<uint8_t>(240, 2)), 1, true},
      {"a last band of one row", Noise(9, 13, 5, 1), 5, false},
      {"colours the palette does not start with", Frame(3, 2, {4, 3, 4, 4, 3, 3}), 2, false},
      {"an index past the palette is black", Frame(2, 1, {7, 0}), 2, false},
      {"wide runs across many bands", Frame(300, 30, std::vector<uint8_t>(9000, 1)), 1, true},
  };
  for (const Case& c : cases) {
    std::string bytes = EncodeSixels(c.frame);
    Sixels s = DecodeSixels(bytes);
    ExpectSixelsDraw(c.frame, s, c.name);
    EXPECT_EQ(s.registers.size(), c.registers) << c.name;
    EXPECT_LT(s.registers.rbegin()->first, static_cast<int>(c.registers)) << c.name;
    if (c.repeated) {
      EXPECT_GT(s.repeats, 0) << c.name;
      EXPECT_LT(bytes.size(), c.frame.pixels.size() / 4) << c.name;
    }
  }
}

// A kitty image: each command's keys and payload.
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<KittyCommand> SplitKitty(std::string_view bytes) {
  std::vector<KittyCommand> commands;
  while (!bytes.empty()) {
    size_t end = bytes.find("\x1b\\");
    if (bytes.substr(0, 3) != "\x1b_G" || end == std::string_view::npos) {
      ADD_FAILURE() << "not a kitty command: " << bytes.substr(0, 20);
      break;
    }
    std::string_view command = bytes.substr(3, end - 3);
    bytes.remove_prefix(end + 2);
    KittyCommand parsed;
    size_t semicolon = command.find(';');
    std::string_view keys = command.substr(0, semicolon);
    parsed.payload = std::string(command.substr(semicolon + 1));
    while (!keys.empty()) {
      std::string_view pair = keys.substr(0, keys.find(','));
      keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
      size_t equals = pair.find('=');
      parsed.keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    }
    commands.push_back(parsed);
  }
  return commands;
}

std::string FromBase64(std::string_view text) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') {
      break;
    }
    bits = bits << 6 | static_cast<uint32_t>(kDigits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

TEST(PicturePixelsTest, KittyImagesAreAPngInChunksOfBase64) {
  struct Case {
    const char* name;
    PictureFrame frame;
    bool severalChunks;
  } cases[] = {
      {"small", Frame(2, 2, {0, 1, 2, 3}, 3, 2), false},
      {"noise, many chunks", Noise(160, 100, 5, 2), true},
  };
  for (const Case& c : cases) {
    std::vector<KittyCommand> commands = SplitKitty(EncodeKitty(c.frame));
    ASSERT_FALSE(commands.empty()) << c.name;
    EXPECT_EQ(commands.size() > 1, c.severalChunks) << c.name;
    const auto& first = commands.front().keys;
    EXPECT_EQ(first.at("a"), "T") << c.name;
    EXPECT_EQ(first.at("f"), "100") << c.name;
    EXPECT_EQ(first.at("c"), std::to_string(c.frame.columns)) << c.name;
    EXPECT_EQ(first.at("r"), std::to_string(c.frame.rows)) << c.name;
    std::string base64;
    for (size_t i = 0; i < commands.size(); ++i) {
      const KittyCommand& command = commands[i];
      EXPECT_EQ(command.keys.at("q"), "2") << c.name << " chunk " << i;
      EXPECT_EQ(command.keys.at("m"), i + 1 < commands.size() ? "1" : "0") << c.name;
      EXPECT_LE(command.payload.size(), 4096u) << c.name;
      if (i > 0) {
        EXPECT_EQ(command.keys.size(), 2u) << c.name << ": keys past the first chunk";
      }
      base64 += command.payload;
    }
    DecodedPng png = ReadPngBytes(FromBase64(base64));
    ASSERT_TRUE(png.ok) << c.name;
    ASSERT_EQ(png.width, c.frame.width) << c.name;
    ASSERT_EQ(png.height, c.frame.height) << c.name;
    for (size_t i = 0; i < c.frame.pixels.size(); ++i) {
      Colour colour = {png.rgb[i * 3], png.rgb[i * 3 + 1], png.rgb[i * 3 + 2]};
      ASSERT_EQ(colour, PaletteColour(c.frame.pixels[i])) << c.name << ": pixel " << i;
    }
  }
}

// RenderPicture scales a frame to its cells' pixels, each pixel becoming a
// block of the same colour; sixels that reach the terminal's last row stop
// a band short of it.
TEST(PicturePixelsTest, FramesAreScaledToTheirCellsPixelByPixel) {
  ConsoleEnablePixelPictures();
  // Two by two pixels over two cells of one row: red, green / white, blue.
  PictureFrame frame = Frame(2, 2, {1, 2, 3, 4}, 2, 1);
  struct Case {
    const char* name;
    PictureProtocol protocol;
    int top;
    int width;
    int height;
    int upperRows;  // pixel rows in the frame's upper colours
  } cases[] = {
      {"sixels", PictureProtocol::kSixels, 3, 16, 16, 8},
      {"sixels on the last row", PictureProtocol::kSixels, 24, 16, 10, 8},
      {"kitty on the last row", PictureProtocol::kKitty, 24, 16, 16, 8},
  };
  for (const Case& c : cases) {
    PictureTerminal terminal{c.protocol, 8, 16, 25};
    frame.top = c.top;
    std::string bytes = RenderPicture(terminal, frame);
    std::vector<uint8_t> drawn;  // palette index of each pixel, or 255
    int width = 0;
    int height = 0;
    if (c.protocol == PictureProtocol::kSixels) {
      Sixels s = DecodeSixels(bytes);
      ASSERT_EQ(s.error, "") << c.name;
      width = s.width;
      height = s.height;
      for (int r : s.pixels) {
        drawn.push_back(255);
        for (uint8_t index = 0; index < 5; ++index) {
          if (r >= 0 && s.registers[r] == Percent(PaletteColour(index))) {
            drawn.back() = index;
          }
        }
      }
    } else {
      std::string base64;
      for (const KittyCommand& command : SplitKitty(bytes)) {
        base64 += command.payload;
      }
      DecodedPng png = ReadPngBytes(FromBase64(base64));
      width = png.width;
      height = png.height;
      for (size_t i = 0; i + 2 < png.rgb.size(); i += 3) {
        drawn.push_back(255);
        for (uint8_t index = 0; index < 5; ++index) {
          if (Colour{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]} == PaletteColour(index)) {
            drawn.back() = index;
          }
        }
      }
    }
    ASSERT_EQ(width, c.width) << c.name;
    ASSERT_EQ(height, c.height) << c.name;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t expected = frame.pixels[(y < c.upperRows ? 0 : 2) + (x < width / 2 ? 0 : 1)];
        ASSERT_EQ(drawn[y * width + x], expected) << c.name << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
