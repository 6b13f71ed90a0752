// CharSet: a set of the 256 eight-bit codes, for classes of characters and of
// scan codes. Built from single codes and inclusive ranges.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

struct CharRange {
  uint8_t first;
  uint8_t last;
  constexpr CharRange(uint8_t c) : first(c), last(c) {}
  constexpr CharRange(uint8_t a, uint8_t b) : first(a), last(b) {}
};

class CharSet {
 public:
  CharSet() = default;
  CharSet(std::initializer_list<CharRange> ranges) {
    for (CharRange r : ranges)
      addRange(r.first, r.last);
  }
  bool contains(uint8_t c) const { return bits_.test(c); }
  bool contains(char c) const { return bits_.test(static_cast<uint8_t>(c)); }
  void add(uint8_t c) { bits_.set(c); }
  void addRange(uint8_t first, uint8_t last) {
    for (int c = first; c <= last; ++c)
      bits_.set(c);
  }
  bool empty() const { return bits_.none(); }

 private:
  std::bitset<256> bits_;
};
