// ASCII letter case, for the words the system compares without regard to
// case: drive letters, command and variable names, extensions, key letters.
// Only 'a'-'z' and 'A'-'Z' change; every other byte stays as it is, code page
// 437's accented letters included (DOS names fold those with Cp437Upper).
//
// Header only and free of any other unit, so the platform, the shared units
// and the programs all take it from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
constexpr uint8_t AsciiUpper(uint8_t c) {
  return static_cast<uint8_t>(AsciiUpper(static_cast<char>(c)));
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr uint8_t AsciiLower(uint8_t c) {
  return static_cast<uint8_t>(AsciiLower(static_cast<char>(c)));
}

inline std::string AsciiUpperText(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    c = AsciiUpper(c);
  return r;
}

constexpr bool IsAsciiText(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

constexpr bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
      return false;
  return true;
}
