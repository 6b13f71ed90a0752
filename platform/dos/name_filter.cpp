#include "platform/dos/name_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// About 16 bits a name with three probes: one name in some hundreds that is
// absent is held all the same, and costs the directory's reading.
constexpr size_t kBitsPerName = 16;
constexpr int kProbes = 3;
constexpr size_t kSmallestBits = 1u << 12;

struct FilterHead {
  DirectoryStamp stamp;
  uint64_t written = 0;    // 0: empty; else the order in which its pool's slots were written
  uint64_t bitMask = 0;    // the bit count less one, a power of two less one
  uint64_t twinCount = 0;  // past the slot's twins: too many to keep
};

struct LargeSlot {
  FilterHead head;
  uint64_t twins[kNameFilterTwins];  // the folded hashes of names with a twin
  uint8_t bits[kNameFilterBytes];
};

struct SmallBody {
  uint64_t twins[kSmallFilterTwins];
  uint8_t bits[kSmallFilterBytes];
};

}  // namespace

// The counts of writes and the small pool's heads lie together at the start,
// so a lookup in a directory that has no filter reads a page or two, and one
// that has one reads a body more.
struct NameFilters {
  uint64_t writes = 0;
  uint64_t smallWrites = 0;
  FilterHead smallHeads[kSmallFilterSlots];
  SmallBody small[kSmallFilterSlots];
  LargeSlot slots[kNameFilterSlots];
};

size_t NameFiltersBytes() {
  return sizeof(NameFilters);
}

namespace {

// One pool of slots seen alike: the large one or the small one.
template <typename Filters>
struct Pool {
  Filters* filters;
  bool small;
  size_t slots() const { return small ? kSmallFilterSlots : kNameFilterSlots; }
  size_t bytes() const { return small ? kSmallFilterBytes : kNameFilterBytes; }
  size_t twinCapacity() const { return small ? kSmallFilterTwins : kNameFilterTwins; }
  auto& writes() const { return small ? filters->smallWrites : filters->writes; }
  auto& head(size_t i) const { return small ? filters->smallHeads[i] : filters->slots[i].head; }
  auto* bits(size_t i) const { return small ? filters->small[i].bits : filters->slots[i].bits; }
  auto* twins(size_t i) const { return small ? filters->small[i].twins : filters->slots[i].twins; }
};

// Slots are taken from the first on, at most one a write (a slot emptied is
// the next one taken): those past the count of writes are empty, and their
// pages stay untouched (a fresh session would have to give each of them
// memory).
template <typename Filters>
size_t Used(const Pool<Filters>& pool) {
  return static_cast<size_t>(std::min<uint64_t>(pool.writes(), pool.slots()));
}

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

NameFilterSlot NameFilterBegin(NameFilters* filters, const DirectoryStamp& stamp, size_t count) {
  Pool<NameFilters> pool{filters, count < kFilteredNames};
  // Past the slots written so far the first one is free, and the pages of
  // the rest stay untouched.
  size_t open = std::min<size_t>(Used(pool) + 1, pool.slots());
  size_t at = 0;
  for (size_t i = 1; i < open; ++i)
    if (pool.head(i).written < pool.head(at).written)
      at = i;
  for (size_t i = 0; i < Used(pool); ++i) {
    const FilterHead& h = pool.head(i);
    if (h.written != 0 && h.stamp.device == stamp.device && h.stamp.inode == stamp.inode)
      at = i;  // a directory has one filter, the latest
  }
  // A directory that moved to the other pool leaves nothing behind there.
  Pool<NameFilters> other{filters, !pool.small};
  for (size_t i = 0; i < Used(other); ++i) {
    FilterHead& h = other.head(i);
    if (h.written != 0 && h.stamp.device == stamp.device && h.stamp.inode == stamp.inode)
      h.written = 0;
  }
  size_t wanted = std::max(kSmallestBits, std::bit_ceil(std::max<size_t>(count, 1) * kBitsPerName));
  size_t bits = std::min(wanted, pool.bytes() * 8);
  FilterHead& head = pool.head(at);
  head.stamp = stamp;
  head.written = ++pool.writes();
  head.bitMask = bits - 1;
  head.twinCount = 0;
  memset(pool.bits(at), 0, bits / 8);
  return {head.bitMask, pool.bits(at), &head.twinCount, pool.twins(at), pool.twinCapacity()};
}

void NameFilterAdd(const NameFilterSlot& slot, std::string_view name, bool hasTwin) {
  uint64_t hash = FoldedHash(name);
  for (int i = 0; i < kProbes; ++i) {
    uint64_t bit = Probe(hash, i, slot.bitMask);
    slot.bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  if (hasTwin && (*slot.twinCount)++ < slot.twinCapacity)
    slot.twins[*slot.twinCount - 1] = hash;
}

namespace {

// The answer of the pool's filter of the directory of that stamp; false
// when the pool has none.
bool LookUp(const Pool<const NameFilters>& pool, const DirectoryStamp& stamp, std::string_view name,
            FilterAnswer* answer) {
  for (size_t i = 0; i < Used(pool); ++i) {
    const FilterHead& head = pool.head(i);
    if (head.written == 0 || !SameStamp(head.stamp, stamp))
      continue;
    uint64_t hash = FoldedHash(name);
    const uint8_t* bits = pool.bits(i);
    for (int k = 0; k < kProbes; ++k) {
      uint64_t bit = Probe(hash, k, head.bitMask);
      if ((bits[bit / 8] & (1u << (bit % 8))) == 0) {
        *answer = FilterAnswer::kAbsent;
        return true;
      }
    }
    const uint64_t* twins = pool.twins(i);
    bool twin = head.twinCount > pool.twinCapacity() ||
                std::find(twins, twins + head.twinCount, hash) != twins + head.twinCount;
    *answer = twin ? FilterAnswer::kUnknown : FilterAnswer::kAtMostOne;
    return true;
  }
  return false;
}

}  // namespace

FilterAnswer NameFilterLookup(const NameFilters* filters, const DirectoryStamp& stamp,
                              std::string_view name) {
  FilterAnswer answer = FilterAnswer::kUnknown;
  if (!LookUp({filters, true}, stamp, name, &answer))
    LookUp({filters, false}, stamp, name, &answer);
  return answer;
}

bool NameFilterExcludes(const NameFilters* filters, const DirectoryStamp& stamp,
                        std::string_view name) {
  return NameFilterLookup(filters, stamp, name) == FilterAnswer::kAbsent;
}
