#include "platform/dos/name_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace {

// About 16 bits a name with three probes: one name in some hundreds that is
// absent is held all the same, and costs the directory's reading.
constexpr size_t kBitsPerName = 16;
constexpr int kProbes = 3;
constexpr size_t kSmallestBits = 1u << 12;

}  // namespace

struct NameFilterSlot {
  DirectoryStamp stamp;
  uint64_t written = 0;              // 0: empty; else the order in which slots were written
  uint64_t bitMask = 0;              // the bit count less one, a power of two less one
  uint64_t twinCount = 0;            // past kNameFilterTwins: too many to keep
  uint64_t twins[kNameFilterTwins];  // the folded hashes of names with a twin
  uint8_t bits[kNameFilterBytes];
};

struct NameFilters {
  uint64_t writes = 0;
  NameFilterSlot slots[kNameFilterSlots];
};

size_t NameFiltersBytes() {
  return sizeof(NameFilters);
}

namespace {

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.links == b.links &&
         a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// The word with its ASCII capitals in lower case, every byte at once.
uint64_t FoldedWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = kOnes * 0x80;
  uint64_t low = word & kOnes * 0x7F;
  uint64_t fromA = low + kOnes * (0x80 - 'A');      // high bit: 'A' or above
  uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);  // high bit: above 'Z'
  uint64_t capitals = fromA & ~pastZ & ~word & kHigh;
  return word | capitals >> 2;
}

// A word at a time: the filter of a directory of a million names hashes
// every one of them.
uint64_t FoldedHash(std::string_view name) {
  constexpr uint64_t kOdd = 0x9E3779B97F4A7C15u;
  uint64_t h = kOdd;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= name.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    memcpy(&word, name.data() + i, sizeof word);
    h = std::rotl((h ^ FoldedWord(word)) * kOdd, 29);
  }
  uint64_t tail = 0;  // at most 7 bytes, the length above them
  if (i < name.size())
    memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ FoldedWord(tail) ^ uint64_t{name.size() & 0xFF} << 56) * kOdd;
  h = (h ^ h >> 32) * kOdd;
  return h ^ h >> 29;
}

// The probes of one hash: two halves combined, as double hashing does.
uint64_t Probe(uint64_t hash, int i, uint64_t mask) {
  uint64_t a = hash & 0xFFFFFFFF;
  uint64_t b = (hash >> 32) | 1;
  return (a + static_cast<uint64_t>(i) * b) & mask;
}

}  // namespace

NameFilterSlot* NameFilterBegin(NameFilters* filters, const DirectoryStamp& stamp, size_t count) {
  NameFilterSlot* slot = std::min_element(
      std::begin(filters->slots), std::end(filters->slots),
      [](const NameFilterSlot& a, const NameFilterSlot& b) { return a.written < b.written; });
  for (NameFilterSlot& s : filters->slots)
    if (s.written != 0 && s.stamp.device == stamp.device && s.stamp.inode == stamp.inode)
      slot = &s;  // a directory has one filter, the latest
  size_t wanted = std::max(kSmallestBits, std::bit_ceil(std::max<size_t>(count, 1) * kBitsPerName));
  size_t bits = std::min(wanted, kNameFilterBytes * 8);
  slot->stamp = stamp;
  slot->written = ++filters->writes;
  slot->bitMask = bits - 1;
  slot->twinCount = 0;
  memset(slot->bits, 0, bits / 8);
  return slot;
}

void NameFilterAdd(NameFilterSlot* slot, std::string_view name, bool hasTwin) {
  uint64_t hash = FoldedHash(name);
  for (int i = 0; i < kProbes; ++i) {
    uint64_t bit = Probe(hash, i, slot->bitMask);
    slot->bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  if (hasTwin && slot->twinCount++ < kNameFilterTwins)
    slot->twins[slot->twinCount - 1] = hash;
}

FilterAnswer NameFilterLookup(const NameFilters* filters, const DirectoryStamp& stamp,
                              std::string_view name) {
  // Slots are taken from the first on, at most one a write: those past the
  // count of writes are empty, and their pages stay untouched (a fresh
  // session would have to give each of them memory).
  size_t used = static_cast<size_t>(std::min<uint64_t>(filters->writes, kNameFilterSlots));
  for (const NameFilterSlot& slot : std::span(filters->slots, used)) {
    if (slot.written == 0 || !SameStamp(slot.stamp, stamp))
      continue;
    uint64_t hash = FoldedHash(name);
    for (int i = 0; i < kProbes; ++i) {
      uint64_t bit = Probe(hash, i, slot.bitMask);
      if ((slot.bits[bit / 8] & (1u << (bit % 8))) == 0)
        return FilterAnswer::kAbsent;
    }
    if (slot.twinCount > kNameFilterTwins ||
        std::find(slot.twins, slot.twins + slot.twinCount, hash) != slot.twins + slot.twinCount)
      return FilterAnswer::kUnknown;
    return FilterAnswer::kAtMostOne;
  }
  return FilterAnswer::kUnknown;
}

bool NameFilterExcludes(const NameFilters* filters, const DirectoryStamp& stamp,
                        std::string_view name) {
  return NameFilterLookup(filters, stamp, name) == FilterAnswer::kAbsent;
}
