// The session's filters of directories' names (internal to platform/dos).
//
// Reading a directory of a million names to learn that a command is not
// among them costs the better part of a second, and every COMMAND.COM of a
// session would pay it again; even a directory of a dozen names costs a
// program more to read than to ask of a filter. So a program that has read a
// directory leaves a filter of its names in the session object: a bit array
// over the names folded to ASCII lower case. A name the filter does not hold is surely
// not in the directory (no host name equals it regardless of ASCII case, and
// so no DOS name of a kept 8.3 name does); a name it holds may be, and the
// directory is read as before.
//
// The filter also keeps which names share their folding with another name
// (README beside Readme): for every other name it holds, at most one host
// name equals it regardless of case, so a lookup may try its likely
// spellings instead of reading the directory (name_probe.h).
//
// A filter is kept under the directory's identity and times (device, inode,
// size, links, modification time) and serves only while they are unchanged;
// it is written only from names read while that time was old enough to
// trust (DosTableTrusted). Bounded: kNameFilterSlots filters of large
// directories, each at most kNameFilterBytes, and apart from them
// kSmallFilterSlots of directories of fewer than kFilteredNames names, each
// at most kSmallFilterBytes (so the many small directories a session passes
// never push out the filter of a large one); in each pool the oldest written
// is replaced first. The filters live on zero pages of their own after the
// alias table, changed and read under the session's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr size_t kNameFilterSlots = 16;
constexpr size_t kNameFilterBytes = 2u << 20;
// Directories of fewer names have their filters in the small pool.
constexpr size_t kFilteredNames = 2048;
constexpr size_t kSmallFilterSlots = 64;
constexpr size_t kSmallFilterBytes = 4096;
// Names sharing their folding that a filter keeps; past them it knows none.
constexpr size_t kNameFilterTwins = 4096;
constexpr size_t kSmallFilterTwins = 32;

struct NameFilters;
// The bytes the filters take in the session object.
size_t NameFiltersBytes();

struct DirectoryStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  uint64_t links = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// What the filter of the directory of that stamp says of a name, compared
// regardless of ASCII case.
enum class FilterAnswer {
  kUnknown,    // no filter of the directory as it is now, or the name has a twin
  kAbsent,     // no host name equals it
  kAtMostOne,  // at most one host name equals it
};
FilterAnswer NameFilterLookup(const NameFilters* filters, const DirectoryStamp& stamp,
                              std::string_view name);
// True when the directory of that stamp has a filter and it does not hold
// the name (compared regardless of ASCII case).
bool NameFilterExcludes(const NameFilters* filters, const DirectoryStamp& stamp,
                        std::string_view name);

// Starts the filter of a directory of `count` names, in its pool's slot of
// the directory's last filter or else the one written longest ago; the caller
// adds every name, saying of each whether another name of the directory may
// equal it regardless of case. The slot is the writer's for as long as it
// holds the session's lock.
struct NameFilterSlot {
  uint64_t bitMask = 0;  // the bit count less one, a power of two less one
  uint8_t* bits = nullptr;
  uint64_t* twinCount = nullptr;  // past twinCapacity: too many to keep
  uint64_t* twins = nullptr;
  size_t twinCapacity = 0;
};
NameFilterSlot NameFilterBegin(NameFilters* filters, const DirectoryStamp& stamp, size_t count);
void NameFilterAdd(const NameFilterSlot& slot, std::string_view name, bool hasTwin = false);
