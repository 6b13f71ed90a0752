#include "platform/dos/alias_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A page of the session object costs memory and a fault the first time it is
// touched, and a large directory entered for the first time writes all its
// records at once: so a record is kept small, a directory's identity is
// stored once, and the records a directory gets on its first reading are
// written in DOS order as one run, found by DOS name by binary search rather
// than through an index.
//
// Open-addressing indexes over the records by host name, by DOS name (the
// records outside the runs) and over the directories, each at most half full
// so every probe ends. A slot holds a record's (or directory's) number plus
// one (0 is free) in its low bits and a fragment of its hash in the others,
// so a probe seldom visits a record that is not the one sought. The indexes
// use only their first 2^bits slots, doubled (and rebuilt from the records)
// as the records grow, so that slots spread over the whole room do not touch
// every page of it for the first large directory; slots past those in use
// have never been written and need no clearing. They start at a page each: a
// boot remembers the few aliases on its PATH, each of which would otherwise
// fault in a page of its own in every index.
constexpr uint32_t kSlots = 2 * kAliasRecords;
static_assert((kSlots & (kSlots - 1)) == 0);
constexpr uint32_t kFirstBits = 10;
constexpr uint32_t kNumberBits = 21;
static_assert(kAliasRecords < (1u << kNumberBits));
constexpr uint32_t kNumberMask = (1u << kNumberBits) - 1;

struct AliasRecord {
  uint32_t hostOffset;
  uint32_t directory : 24;  // its number in AliasTable::directory
  uint32_t hostLength : 8;
  char dos[kDosNameBytes];
};

// A directory is recorded with its first record; its run is the records
// first .. first + count - 1, sorted by DOS name.
struct DirectoryRecord {
  uint64_t device;
  uint64_t inode;
  uint32_t runFirst;
  uint32_t runCount;
};

}  // namespace

struct AliasTable {
  uint32_t records;
  uint32_t nameBytes;
  uint32_t directories;
  uint32_t bits;        // 0 until the first record: kFirstBits
  uint32_t rebuilding;  // set while the indexes or the counts change
  uint32_t byHost[kSlots];
  uint32_t byDos[kSlots];
  uint32_t byDirectory[kSlots];
  DirectoryRecord directory[kAliasRecords];
  AliasRecord record[kAliasRecords];
  char names[kAliasNameBytes];
};

namespace {

// A multiply carries only upwards, so each step folds the high half back
// down: the slot comes from the low bits.
uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0xFF51AFD7ED558CCDu;
  return h ^ (h >> 32);
}

uint64_t HashBytes(uint64_t h, const char* bytes, size_t length) {
  for (; length >= 8; bytes += 8, length -= 8) {
    uint64_t word;
    memcpy(&word, bytes, 8);
    h = Mix(h, word);
  }
  uint64_t tail = 0;
  memcpy(&tail, bytes, length);
  h = Mix(h, tail ^ (uint64_t{length} << 56));
  h = (h ^ (h >> 29)) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 32);
}

constexpr uint64_t kSeed = 0x243F6A8885A308D3u;

uint64_t DirectoryHash(uint64_t device, uint64_t inode) {
  return Mix(Mix(kSeed, device), inode);
}

uint64_t HostHash(uint32_t directory, std::string_view host) {
  return HashBytes(Mix(kSeed, directory), host.data(), host.size());
}

uint64_t DosHash(uint32_t directory, const char dos[kDosNameBytes]) {
  return HashBytes(Mix(kSeed ^ 1, directory), dos, kDosNameBytes);
}

uint32_t SlotOf(uint32_t number, uint64_t hash) {
  return number | (static_cast<uint32_t>(hash >> 32) & ~kNumberMask);
}

uint32_t Mask(const AliasTable& table) {
  return (1u << (table.bits == 0 ? kFirstBits : table.bits)) - 1;
}

// The number plus one of what the index holds for the hash that `matches`
// accepts (given the number), or 0; *free is the slot where a new one would
// go.
template <typename Matches>
uint32_t Probe(const AliasTable& table, const uint32_t* index, uint64_t hash, Matches matches,
               uint32_t* free) {
  uint32_t check = SlotOf(0, hash);
  uint32_t mask = Mask(table);
  for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
    uint32_t slot = index[i];
    if (slot == 0) {
      *free = i;
      return 0;
    }
    if ((slot & ~kNumberMask) == check && matches((slot & kNumberMask) - 1))
      return slot & kNumberMask;
  }
}

// The directory's number plus one, or 0.
uint32_t FindDirectory(const AliasTable& t, const AliasDirectory& d, uint32_t* free) {
  auto matches = [&](uint32_t n) {
    return t.directory[n].device == d.device && t.directory[n].inode == d.inode;
  };
  return Probe(t, t.byDirectory, DirectoryHash(d.device, d.inode), matches, free);
}

const AliasRecord* ByHost(const AliasTable& t, uint32_t directory, std::string_view host,
                          uint32_t* free) {
  auto matches = [&](uint32_t n) {
    const AliasRecord& r = t.record[n];
    return r.directory == directory && r.hostLength == host.size() &&
           memcmp(t.names + r.hostOffset, host.data(), host.size()) == 0;
  };
  uint32_t number = Probe(t, t.byHost, HostHash(directory, host), matches, free);
  return number == 0 ? nullptr : &t.record[number - 1];
}

bool InRun(const AliasTable& t, uint32_t directory, const char dos[kDosNameBytes]) {
  if (directory >= t.directories)
    return false;
  const DirectoryRecord& dr = t.directory[directory];
  const AliasRecord* first = t.record + dr.runFirst;
  const AliasRecord* last = first + dr.runCount;
  auto less = [](const AliasRecord& r, const char* name) {
    return memcmp(r.dos, name, kDosNameBytes) < 0;
  };
  const AliasRecord* it = std::lower_bound(first, last, dos, less);
  return it != last && memcmp(it->dos, dos, kDosNameBytes) == 0;
}

// True when the DOS name is recorded for the directory; else *free is the
// slot of byDos where it would go.
bool DosTaken(const AliasTable& t, uint32_t directory, const char dos[kDosNameBytes],
              uint32_t* free) {
  if (InRun(t, directory, dos))
    return true;
  auto matches = [&](uint32_t n) {
    return t.record[n].directory == directory && memcmp(t.record[n].dos, dos, kDosNameBytes) == 0;
  };
  return Probe(t, t.byDos, DosHash(directory, dos), matches, free) != 0;
}

// Puts what no index holds yet (its names are unique) into the first free
// slot of its hash.
void Place(uint32_t* index, uint32_t mask, uint64_t hash, uint32_t number) {
  uint32_t i = static_cast<uint32_t>(hash) & mask;
  while (index[i] != 0)
    i = (i + 1) & mask;
  index[i] = SlotOf(number, hash);
}

void Index(AliasTable& t, uint32_t number) {
  const AliasRecord& r = t.record[number - 1];
  uint32_t mask = Mask(t);
  Place(t.byHost, mask, HostHash(r.directory, {t.names + r.hostOffset, r.hostLength}), number);
  const DirectoryRecord& dr = t.directory[r.directory];
  if (number - 1 - dr.runFirst >= dr.runCount)
    Place(t.byDos, mask, DosHash(r.directory, r.dos), number);
}

// Makes the pages of a range the table is about to fill present in one call:
// taking them one fault at a time costs more than the filling, for a large
// directory. Only a hint; the pages come anyway when written.
void Populate(const void* from, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(kPage - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(from) + bytes;
  if (bytes >= 16 * kPage)
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

// Rebuilds the indexes over 2^bits slots from the directories and records.
// A program that dies half way leaves the mark set, and the next use
// rebuilds them again. Only the slots in use so far were ever written.
void Rebuild(AliasTable& t, uint32_t bits) {
  t.rebuilding = 1;
  size_t bytes = (size_t{Mask(t)} + 1) * sizeof(uint32_t);
  memset(t.byHost, 0, bytes);
  memset(t.byDos, 0, bytes);
  memset(t.byDirectory, 0, bytes);
  t.bits = bits;
  uint32_t mask = Mask(t);
  for (uint32_t number = 1; number <= t.directories; ++number) {
    const DirectoryRecord& dr = t.directory[number - 1];
    Place(t.byDirectory, mask, DirectoryHash(dr.device, dr.inode), number);
  }
  for (uint32_t number = 1; number <= t.records; ++number)
    Index(t, number);
  t.rebuilding = 0;
}

uint32_t Bits(const AliasTable& t) {
  return t.bits == 0 ? kFirstBits : t.bits;
}

// Grows the indexes so that they stay at most half full with `more` records
// and one directory more.
void Reserve(AliasTable& t, size_t more) {
  size_t held = std::max<size_t>(t.records + more, t.directories + 1);
  uint32_t bits = Bits(t);
  while (2 * held > (size_t{1} << bits))
    ++bits;
  if (bits != Bits(t))
    Rebuild(t, bits);
}

AliasTable* Usable(const AliasDirectory& d) {
  if (d.table != nullptr && d.table->rebuilding != 0)
    Rebuild(*d.table, d.table->bits);
  return d.table;
}

// The name ends at a dot, a NUL or its size; it has the alias form when '~'
// and one or more digits end it.
bool AliasForm(const char* name, size_t size) {
  size_t end = 0;
  while (end < size && name[end] != '.' && name[end] != '\0')
    ++end;
  size_t digits = end;
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
    --digits;
  return digits < end && digits > 0 && name[digits - 1] == '~';
}

bool Wanted(const DosNamedEntry& e) {
  return !e.remembered && AliasForm(e.dos, kDosNameBytes);
}

}  // namespace

size_t AliasTableBytes() {
  return sizeof(AliasTable);
}

bool AliasRecalled(const AliasDirectory& directory, std::string_view host,
                   char dos[kDosNameBytes]) {
  if (Usable(directory) == nullptr)
    return false;
  const AliasTable& t = *directory.table;
  uint32_t free = 0;
  uint32_t found = FindDirectory(t, directory, &free);
  const AliasRecord* r = found == 0 ? nullptr : ByHost(t, found - 1, host, &free);
  if (r == nullptr)
    return false;
  memcpy(dos, r->dos, kDosNameBytes);
  return true;
}

bool AliasTaken(const AliasDirectory& directory, const char dos[kDosNameBytes]) {
  if (Usable(directory) == nullptr)
    return false;
  uint32_t free = 0;
  uint32_t found = FindDirectory(*directory.table, directory, &free);
  return found != 0 && DosTaken(*directory.table, found - 1, dos, &free);
}

AliasResult AliasRemember(const AliasDirectory& directory, std::string_view host,
                          const char dos[kDosNameBytes]) {
  if (Usable(directory) == nullptr)
    return AliasResult::kRemembered;
  AliasTable& t = *directory.table;
  uint32_t directorySlot = 0, hostSlot = 0, dosSlot = 0, number = 0;
  bool taken = false;
  auto probe = [&] {
    uint32_t found = FindDirectory(t, directory, &directorySlot);
    number = found != 0 ? found - 1 : t.directories;
    taken = DosTaken(t, number, dos, &dosSlot) || ByHost(t, number, host, &hostSlot) != nullptr;
    return found != 0;
  };
  bool known = probe();
  if (taken)
    return AliasResult::kTaken;
  if (t.records >= kAliasRecords || host.size() > kAliasNameBytes - t.nameBytes ||
      (!known && t.directories >= kAliasRecords))
    return AliasResult::kFull;
  uint32_t bits = Bits(t);
  Reserve(t, 1);
  if (Bits(t) != bits)
    probe();
  // The directory, the record and its name are written before the counts
  // take them in, and the counts and indexes change under the rebuilding
  // mark: a program that dies half way leaves unused room, or indexes the
  // next use rebuilds.
  if (!known)
    t.directory[number] = {directory.device, directory.inode, 0, 0};
  AliasRecord& r = t.record[t.records];
  r.hostOffset = t.nameBytes;
  r.directory = number;
  r.hostLength = static_cast<uint8_t>(host.size());
  memcpy(r.dos, dos, kDosNameBytes);
  memcpy(t.names + t.nameBytes, host.data(), host.size());
  t.nameBytes += static_cast<uint32_t>(host.size());
  t.rebuilding = 1;
  if (!known)
    t.byDirectory[directorySlot] =
        SlotOf(++t.directories, DirectoryHash(directory.device, directory.inode));
  uint32_t record = ++t.records;
  t.byHost[hostSlot] = SlotOf(record, HostHash(number, host));
  t.byDos[dosSlot] = SlotOf(record, DosHash(number, dos));
  t.rebuilding = 0;
  return AliasResult::kRemembered;
}

bool AliasRememberNew(const AliasDirectory& directory, const DosNamedEntry* entries, size_t count,
                      const char* names) {
  if (Usable(directory) == nullptr)
    return true;
  AliasTable& t = *directory.table;
  size_t records = 0, nameBytes = 0;
  for (size_t i = 0; i < count; ++i) {
    if (Wanted(entries[i])) {
      ++records;
      nameBytes += entries[i].hostLength;
    }
  }
  if (records == 0)
    return true;
  if (records > kAliasRecords - t.records || nameBytes > kAliasNameBytes - t.nameBytes ||
      t.directories >= kAliasRecords)
    return false;
  Reserve(t, records);
  uint32_t mask = Mask(t);
  Populate(&t.record[t.records], records * sizeof(AliasRecord));
  Populate(t.names + t.nameBytes, nameBytes);
  // Many names touch every page of the index.
  if (records * 64 > size_t{mask} + 1)
    Populate(t.byHost, (size_t{mask} + 1) * sizeof(uint32_t));
  // Everything is written under the rebuilding mark, the directory and the
  // records before the counts take them in: a program that dies half way
  // leaves unused room, or indexes the next use rebuilds from what is
  // counted. The entries come in DOS order, so the records form the
  // directory's run; until the run is set they are records like any other.
  // Their host names lie scattered in the caller's block and their slots
  // anywhere in the index: a name is fetched 2 * kAhead entries ahead, and
  // hashed and its slot fetched kAhead ahead.
  t.rebuilding = 1;
  uint32_t number = t.directories;
  uint32_t first = t.records;
  t.directory[number] = {directory.device, directory.inode, first, 0};
  uint32_t written = first;
  auto host = [names](const DosNamedEntry& e) {
    return std::string_view(names + e.hostOffset, e.hostLength);
  };
  constexpr size_t kAhead = 8;
  uint64_t hashes[kAhead];
  auto look = [&](size_t i) {
    if (i + kAhead < count)
      __builtin_prefetch(names + entries[i + kAhead].hostOffset);
    if (Wanted(entries[i])) {
      hashes[i % kAhead] = HostHash(number, host(entries[i]));
      __builtin_prefetch(&t.byHost[hashes[i % kAhead] & mask], 1);
    }
  };
  for (size_t i = 0; i < std::min(count, kAhead); ++i)
    look(i);
  for (size_t i = 0; i < count; ++i) {
    const DosNamedEntry& e = entries[i];
    if (Wanted(e)) {
      AliasRecord& r = t.record[written++];
      r.hostOffset = t.nameBytes;
      r.directory = number;
      r.hostLength = e.hostLength;
      memcpy(r.dos, e.dos, kDosNameBytes);
      memcpy(t.names + t.nameBytes, names + e.hostOffset, e.hostLength);
      t.nameBytes += e.hostLength;
      Place(t.byHost, mask, hashes[i % kAhead], written);
    }
    if (i + kAhead < count)
      look(i + kAhead);
  }
  uint32_t directorySlot = 0;
  FindDirectory(t, directory, &directorySlot);
  t.byDirectory[directorySlot] =
      SlotOf(++t.directories, DirectoryHash(directory.device, directory.inode));
  t.records = written;
  t.directory[number].runCount = static_cast<uint32_t>(records);
  t.rebuilding = 0;
  return true;
}

bool AliasDirectoryKnown(const AliasDirectory& directory) {
  uint32_t free = 0;
  // Until a directory is known the index is not looked at: its pages stay
  // unread in every program that reads a directory of plain names.
  return Usable(directory) != nullptr && directory.table->directories != 0 &&
         FindDirectory(*directory.table, directory, &free) != 0;
}

bool LooksLikeAlias(std::string_view dosName) {
  return AliasForm(dosName.data(), dosName.size());
}
