// Deflate's fixed Huffman block, with the matches a picture offers.
#include "platform/console/deflate.h"

#include <array>

namespace {

// Packs bytes into a single final deflate block inside a zlib wrapper. ZlibCompress walks the data
// greedily: at each position it tries two distances through MatchLength, then emits a literal or a
// match. PutSymbol and PutMatch turn these into bits, which collect in one BitWriter. The bits
// must be flushed before the Adler-32 checksum of the uncompressed data is appended.
constexpr size_t kShortestMatch = 3;
constexpr size_t kLongestMatch = 258;
constexpr size_t kFarthestMatch = 32768;
constexpr uint32_t kAdlerModulus = 65521;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct BitWriter {
  std::string bytes;
  uint32_t pending = 0;
  int count = 0;

  // Values go in from their lowest bit, as deflate packs them.
  void put(uint32_t value, int bits) {
    // At most 7 bits wait here between calls and at most 13 are added, so 32 bits suffice. The
    // value must have no bits set above its width, or they would corrupt what follows.
    pending |= value << count;
    count += bits;
    while (count >= 8) {
      bytes += static_cast<char>(pending & 0xFF);
      pending >>= 8;
      count -= 8;
    }
  }
  // Huffman codes go in from their highest bit.
  void putCode(uint32_t code, int bits) {
    uint32_t reversed = 0;
    for (int i = 0; i < bits; ++i) {
      reversed |= ((code >> i) & 1) << (bits - 1 - i);
    }
    put(reversed, bits);
  }
  void flush() {
    if (count > 0) {
      bytes += static_cast<char>(pending & 0xFF);
    }
    pending = 0;
    count = 0;
  }
};

// A literal/length symbol in the fixed code.
void PutSymbol(BitWriter& out, int symbol) {
  if (symbol < 144) {
    out.putCode(0x30 + symbol, 8);
  } else if (symbol < 256) {
    out.putCode(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    out.putCode(symbol - 256, 7);
  } else {
    out.putCode(0xC0 + symbol - 280, 8);
  }
}

template <size_t N>
size_t CodeFor(const std::array<uint16_t, N>& base, size_t value) {
  // Searching down from the end picks the largest base not above the value. Length 258 thus gets
  // its own last code instead of 227 plus 31. The value must be at least base[0], or the index
  // would run below zero.
  size_t code = N - 1;
  while (base[code] > value) {
    --code;
  }
  return code;
}

void PutMatch(BitWriter& out, size_t length, size_t distance) {
  size_t code = CodeFor(kLengthBase, length);
  // Length 20 falls under base 19 at index 12, giving symbol 269 and the remainder 1 in 2 extra
  // bits.
  PutSymbol(out, static_cast<int>(257 + code));
  out.put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
  code = CodeFor(kDistanceBase, distance);
  out.putCode(static_cast<uint32_t>(code), 5);
  out.put(static_cast<uint32_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
}

size_t MatchLength(const std::vector<uint8_t>& data, size_t at, size_t distance) {
  // A distance beyond the current position would read before the data; rejecting 0 is what lets a
  // period of 0 switch off the row matches.
  if (distance == 0 || distance > at || distance > kFarthestMatch) {
    return 0;
  }
  size_t length = 0;
  // The match may overlap its own source: ten equal bytes become one literal and a match of length
  // 9 at distance 1.
  while (length < kLongestMatch && at + length < data.size() &&
         data[at + length] == data[at + length - distance]) {
    ++length;
  }
  return length;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : data) {
    // Reducing at every step keeps both sums below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return b << 16 | a;
}

}  // namespace

std::string ZlibCompress(const std::vector<uint8_t>& data, size_t period) {
  BitWriter out;
  out.bytes = "\x78\x01";  // deflate, 32 KB window, no dictionary
  out.put(1, 1);           // the last block
  out.put(1, 2);           // of fixed codes
  for (size_t at = 0; at < data.size();) {
    size_t distance = 1;
    size_t length = MatchLength(data, at, 1);
    // On a tie distance 1 stays, as it needs no extra distance bits.
    if (size_t above = MatchLength(data, at, period); above > length) {
      distance = period;
      length = above;
    }
    if (length < kShortestMatch) {
      PutSymbol(out, data[at]);
      ++at;
      continue;
    }
    PutMatch(out, length, distance);
    at += length;
  }
  // The end-of-block symbol is written even when the data is empty.
  PutSymbol(out, 256);
  out.flush();
  uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) {
    // The checksum goes out highest byte first, unlike the bit packing above.
    out.bytes += static_cast<char>((adler >> shift) & 0xFF);
  }
  return out.bytes;
}
