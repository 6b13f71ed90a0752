#include "platform/dos/code_page.h"
#include "platform/text/ascii.h"

#include <array>
#include <unordered_map>

namespace {

// Lower-case letter, upper-case letter: the pairs the code page holds.
constexpr std::array<std::array<uint8_t, 2>, 8> kCasePairs = {{
    {0x87, 0x80},  // c cedilla
    {0x81, 0x9A},  // u diaeresis
    {0x82, 0x90},  // e acute
    {0x84, 0x8E},  // a diaeresis
    {0x86, 0x8F},  // a ring
    {0x91, 0x92},  // ae
    {0x94, 0x99},  // o diaeresis
    {0xA4, 0xA5},  // n tilde
}};

// Names are cased a character at a time, often: one look-up each way.
struct CaseTables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
};
constexpr CaseTables kCaseTables = [] {
  CaseTables t;
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = AsciiUpper(static_cast<uint8_t>(c));
    t.lower[c] = AsciiLower(static_cast<uint8_t>(c));
  }
  for (const auto& pair : kCasePairs) {
    t.upper[pair[0]] = pair[1];
    t.lower[pair[1]] = pair[0];
  }
  return t;
}();

const std::unordered_map<char32_t, uint8_t>& UnicodeToCp437() {
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    for (int c = 0x80; c <= 0xFF; ++c)
      t.emplace(Cp437ToUnicode(static_cast<uint8_t>(c)), static_cast<uint8_t>(c));
    return t;
  }();
  return table;
}

// Decodes the multi-byte UTF-8 sequence at s[*i], advancing *i; false for a
// malformed or overlong one (then *i moves past one byte).
bool DecodeUtf8(std::string_view s, size_t* i, char32_t* out) {
  auto lead = static_cast<uint8_t>(s[*i]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || *i + extra >= s.size()) {
    ++*i;
    return false;
  }
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<uint8_t>(s[*i + k]);
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return false;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return false;
  }
  *i += 1 + extra;
  *out = c;
  return true;
}

}  // namespace

std::string Cp437FromUtf8(std::string_view utf8, bool* exact) {
  std::string out;
  out.reserve(utf8.size());
  *exact = true;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t c = 0;
    auto found = UnicodeToCp437().end();
    if (DecodeUtf8(utf8, &i, &c))
      found = UnicodeToCp437().find(c);
    if (found == UnicodeToCp437().end()) {
      out.push_back('_');
      *exact = false;
    } else {
      out.push_back(static_cast<char>(found->second));
    }
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    AppendUtf8(out, b < 0x80 ? char32_t{b} : Cp437ToUnicode(b));
  }
  return out;
}

uint8_t Cp437Upper(uint8_t c) {
  return kCaseTables.upper[c];
}

uint8_t Cp437Lower(uint8_t c) {
  return kCaseTables.lower[c];
}
