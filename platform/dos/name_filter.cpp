#include "platform/dos/name_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "platform/text/ascii.h"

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

uint64_t FoldedHash(std::string_view name) {
  uint64_t h = 14695981039346656037u;  // FNV-1a
  for (char c : name) {
    char folded = AsciiLower(c);
    h = (h ^ static_cast<uint8_t>(folded)) * 1099511628211u;
  }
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
