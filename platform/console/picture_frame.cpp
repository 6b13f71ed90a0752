// The control string that carries a picture from a program to the child
// terminal it runs in: "ESC _ zarn-picture;" then the covered cells (top,
// left, rows, columns), the frame's width and height, the palette in hex
// (six digits a colour) and one character a pixel, its index as a digit of
// the 64 below, where "*n." after a pixel repeats it n times more (a title is
// mostly runs of its background, and every byte travels through the child's
// tty and its terminal's parser); "ESC _ zarn-picture ESC \" alone takes
// the picture back. Nothing in it is a control character, so no terminal in
// between acts on it.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console/picture.h"
#include "platform/console/video_memory.h"

namespace {

constexpr std::string_view kTag = "zarn-picture";
constexpr std::string_view kDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLargestSide = 4096;
constexpr char kHex[] = "0123456789abcdef";
constexpr char kRepeat = '*';
constexpr char kRepeatEnd = '.';
// Shorter runs are cheaper spelt out.
constexpr size_t kShortestRepeat = 4;

// The next ';'-separated field of `rest`.
std::string_view Field(std::string_view& rest) {
  size_t end = rest.find(';');
  std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

bool Number(std::string_view field, int low, int high, int* value) {
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *value);
  return error == std::errc() && end == field.data() + field.size() && *value >= low &&
         *value <= high;
}

// Each byte's index among kDigits, or -1.
constexpr std::array<int8_t, 256> kDigitIndex = [] {
  std::array<int8_t, 256> index{};
  index.fill(-1);
  for (size_t i = 0; i < kDigits.size(); ++i) {
    index[static_cast<uint8_t>(kDigits[i])] = static_cast<int8_t>(i);
  }
  return index;
}();

int HexDigit(char c) {
  size_t at = std::string_view(kHex).find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Where the run of `pixels[from]` ends: eight pixels at a time, the first
// that differs found by its byte in the word.
size_t RunEnd(const uint8_t* pixels, size_t from, size_t count) {
  const uint8_t value = pixels[from];
  const uint64_t repeated = value * 0x0101010101010101ull;
  size_t at = from + 1;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    std::memcpy(&word, pixels + at, 8);
    if (uint64_t differs = word ^ repeated) {
      int bits = std::endian::native == std::endian::little ? std::countr_zero(differs)
                                                            : std::countl_zero(differs);
      return at + static_cast<size_t>(bits / 8);
    }
  }
  while (at < count && pixels[at] == value) {
    ++at;
  }
  return at;
}

// The pixels' digits, with their runs as repeats, written straight into
// `out`, which starts at a quarter of the pixels (a title is mostly runs)
// and doubles when a run's characters would not fit.
void AppendPixels(const std::vector<uint8_t>& pixels, std::string& out) {
  constexpr size_t kLongestRepeat = 3 + 20;  // digit, '*', the count, '.'
  size_t used = out.size();
  out.resize(used + pixels.size() / 4 + kLongestRepeat);
  for (size_t i = 0; i < pixels.size();) {
    const size_t end = RunEnd(pixels.data(), i, pixels.size());
    const size_t run = end - i;
    const size_t most = run < kShortestRepeat ? run : kLongestRepeat;
    if (used + most > out.size()) {
      out.resize(std::max(2 * out.size(), used + most));
    }
    char* write = out.data() + used;
    const char digit = kDigits[pixels[i] % kDigits.size()];
    if (run < kShortestRepeat) {
      std::memset(write, digit, run);
      write += run;
    } else {
      *write++ = digit;
      *write++ = kRepeat;
      write = std::to_chars(write, out.data() + out.size(), run - 1).ptr;
      *write++ = kRepeatEnd;
    }
    used = static_cast<size_t>(write - out.data());
    i = end;
  }
  out.resize(used);
}

}  // namespace

std::string EncodePictureFrame(const std::optional<PictureFrame>& frame) {
  std::string out = "\x1b_";
  out += kTag;
  if (frame) {
    for (int n :
         {frame->top, frame->left, frame->rows, frame->columns, frame->width, frame->height}) {
      out += ';' + std::to_string(n);
    }
    out += ';';
    for (uint8_t v : frame->palette) {
      out += kHex[v >> 4];
      out += kHex[v & 0x0F];
    }
    out += ';';
    AppendPixels(frame->pixels, out);
  }
  out += "\x1b\\";
  return out;
}

std::optional<PictureFrame> DecodePictureFrame(std::string_view payload) {
  std::string_view rest = payload;
  if (Field(rest) != kTag) {
    return std::nullopt;
  }
  PictureFrame frame;
  if (payload.size() == kTag.size()) {
    return frame;
  }
  if (!Number(Field(rest), 0, kScreenRows - 1, &frame.top) ||
      !Number(Field(rest), 0, kScreenColumns - 1, &frame.left) ||
      !Number(Field(rest), 1, kScreenRows - frame.top, &frame.rows) ||
      !Number(Field(rest), 1, kScreenColumns - frame.left, &frame.columns) ||
      !Number(Field(rest), 1, kLargestSide, &frame.width) ||
      !Number(Field(rest), 1, kLargestSide, &frame.height)) {
    return std::nullopt;
  }
  std::string_view palette = Field(rest);
  size_t colours = palette.size() / 6;
  if (palette.size() % 6 != 0 || colours == 0 || colours > kDigits.size()) {
    return std::nullopt;
  }
  for (size_t i = 0; i < palette.size(); i += 2) {
    int high = HexDigit(palette[i]);
    int low = HexDigit(palette[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    frame.palette.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  std::string_view pixels = Field(rest);
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  if (!rest.empty()) {
    return std::nullopt;
  }
  frame.pixels.reserve(count);
  for (size_t at = 0; at < pixels.size(); ++at) {
    if (pixels[at] == kRepeat) {
      size_t end = pixels.find(kRepeatEnd, at + 1);
      int more = 0;
      if (frame.pixels.empty() || end == std::string_view::npos ||
          !Number(pixels.substr(at + 1, end - at - 1), 1,
                  static_cast<int>(count - frame.pixels.size()), &more)) {
        return std::nullopt;
      }
      frame.pixels.insert(frame.pixels.end(), static_cast<size_t>(more), frame.pixels.back());
      at = end;
      continue;
    }
    int index = kDigitIndex[static_cast<uint8_t>(pixels[at])];
    if (index < 0 || static_cast<size_t>(index) >= colours || frame.pixels.size() == count) {
      return std::nullopt;
    }
    frame.pixels.push_back(static_cast<uint8_t>(index));
  }
  if (frame.pixels.size() != count) {
    return std::nullopt;
  }
  return frame;
}
