#include "platform/dos/code_page.h"
#include "platform/text/ascii.h"

#include <array>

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
    // A sequence that is no character gives up its first byte only, so
    // the rest of the name is read afresh.
    Utf8Decoded d = DecodeUtf8(utf8.substr(i));
    bool complete = d.status == Utf8Status::kComplete;
    int code = complete ? Cp437UpperFromUnicode(d.character) : -1;
    i += complete ? d.length : 1;
    if (code < 0) {
      out.push_back('_');
      *exact = false;
    } else {
      out.push_back(static_cast<char>(code));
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
