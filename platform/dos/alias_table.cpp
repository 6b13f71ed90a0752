#include "platform/dos/alias_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Open-addressing indexes over the records, by host name, by DOS name and by
// directory, each at most half full so every probe ends. A slot holds a
// record's number plus one (0 is free) and, apart, a fragment of its hash, so
// a probe seldom visits a record that is not the one sought. The indexes use
// only their first 2^bits slots, doubled (and rebuilt from the records) as
// the records grow: a page of the session object costs memory and a fault
// the first time it is touched, and slots spread over the whole room would
// touch every page of it for the first large directory. They start at a
// page each: a boot remembers the few aliases on its PATH, each of which
// would otherwise fault in a page of its own in every index.
constexpr uint32_t kSlots = 2 * kAliasRecords;
static_assert((kSlots & (kSlots - 1)) == 0);
constexpr uint32_t kFirstBits = 9;

struct AliasRecord {
  uint64_t device;
  uint64_t inode;
  uint32_t hostOffset;
  uint8_t hostLength;
  char dos[kDosNameBytes];
};

struct Slot {
  uint32_t record;
  uint32_t check;
};

}  // namespace

struct AliasTable {
  uint32_t records;
  uint32_t nameBytes;
  uint32_t bits;        // 0 until the first record: kFirstBits
  uint32_t rebuilding;  // set while the indexes are rebuilt
  Slot byHost[kSlots];
  Slot byDos[kSlots];
  Slot byDirectory[kSlots];  // the first record of each directory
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

uint64_t DirectoryHash(const AliasDirectory& d) {
  return Mix(Mix(0x243F6A8885A308D3u, d.device), d.inode);
}

uint64_t HostHash(const AliasDirectory& d, std::string_view host) {
  return HashBytes(DirectoryHash(d), host.data(), host.size());
}

uint64_t DosHash(const AliasDirectory& d, const char dos[kDosNameBytes]) {
  return HashBytes(DirectoryHash(d) ^ 1, dos, kDosNameBytes);
}

bool InDirectory(const AliasRecord& r, const AliasDirectory& d) {
  return r.device == d.device && r.inode == d.inode;
}

// The record the index holds for the hash that `matches` accepts, or null;
// *free is the slot where a new one would go.
uint32_t Mask(const AliasTable& table) {
  return (1u << (table.bits == 0 ? kFirstBits : table.bits)) - 1;
}

template <typename Matches>
const AliasRecord* Probe(const AliasTable& table, const Slot* index, uint64_t hash, Matches matches,
                         uint32_t* free) {
  uint32_t check = static_cast<uint32_t>(hash >> 32);
  uint32_t mask = Mask(table);
  for (uint32_t i = static_cast<uint32_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = index[i];
    if (slot.record == 0) {
      *free = i;
      return nullptr;
    }
    if (slot.check == check && matches(table.record[slot.record - 1]))
      return &table.record[slot.record - 1];
  }
}

const AliasRecord* ByHost(const AliasDirectory& d, std::string_view host, uint32_t* free) {
  const AliasTable& t = *d.table;
  auto matches = [&](const AliasRecord& r) {
    return InDirectory(r, d) && r.hostLength == host.size() &&
           memcmp(t.names + r.hostOffset, host.data(), host.size()) == 0;
  };
  return Probe(t, t.byHost, HostHash(d, host), matches, free);
}

const AliasRecord* ByDos(const AliasDirectory& d, const char dos[kDosNameBytes], uint32_t* free) {
  auto matches = [&](const AliasRecord& r) {
    return InDirectory(r, d) && memcmp(r.dos, dos, kDosNameBytes) == 0;
  };
  return Probe(*d.table, d.table->byDos, DosHash(d, dos), matches, free);
}

const AliasRecord* FirstOf(const AliasDirectory& d, uint32_t* free) {
  auto matches = [&](const AliasRecord& r) { return InDirectory(r, d); };
  return Probe(*d.table, d.table->byDirectory, DirectoryHash(d), matches, free);
}

// Puts a record that no index holds yet (its names are unique) into the
// first free slot of its hash.
void Place(Slot* index, uint32_t mask, uint64_t hash, uint32_t number) {
  uint32_t i = static_cast<uint32_t>(hash) & mask;
  while (index[i].record != 0)
    i = (i + 1) & mask;
  index[i] = {number, static_cast<uint32_t>(hash >> 32)};
}

void Index(AliasTable& t, uint32_t number) {
  const AliasRecord& r = t.record[number - 1];
  AliasDirectory d{&t, r.device, r.inode};
  std::string_view host(t.names + r.hostOffset, r.hostLength);
  uint32_t mask = Mask(t);
  Place(t.byHost, mask, HostHash(d, host), number);
  Place(t.byDos, mask, DosHash(d, r.dos), number);
  uint32_t directorySlot = 0;
  if (FirstOf(d, &directorySlot) == nullptr)
    t.byDirectory[directorySlot] = {number, static_cast<uint32_t>(DirectoryHash(d) >> 32)};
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

// Rebuilds the indexes over 2^bits slots from the records. A program that
// dies half way leaves the mark set, and the next use rebuilds them again.
void Rebuild(AliasTable& t, uint32_t bits) {
  t.rebuilding = 1;
  t.bits = bits;
  size_t bytes = (size_t{Mask(t)} + 1) * sizeof(Slot);
  memset(t.byHost, 0, bytes);
  memset(t.byDos, 0, bytes);
  memset(t.byDirectory, 0, bytes);
  for (uint32_t number = 1; number <= t.records; ++number)
    Index(t, number);
  t.rebuilding = 0;
}

AliasTable* Usable(const AliasDirectory& d) {
  if (d.table != nullptr && d.table->rebuilding != 0)
    Rebuild(*d.table, d.table->bits);
  return d.table;
}

}  // namespace

size_t AliasTableBytes() {
  return sizeof(AliasTable);
}

bool AliasRecalled(const AliasDirectory& directory, std::string_view host,
                   char dos[kDosNameBytes]) {
  if (Usable(directory) == nullptr)
    return false;
  uint32_t free = 0;
  const AliasRecord* r = ByHost(directory, host, &free);
  if (r == nullptr)
    return false;
  memcpy(dos, r->dos, kDosNameBytes);
  return true;
}

bool AliasTaken(const AliasDirectory& directory, const char dos[kDosNameBytes]) {
  uint32_t free = 0;
  return Usable(directory) != nullptr && ByDos(directory, dos, &free) != nullptr;
}

AliasResult AliasRemember(const AliasDirectory& directory, std::string_view host,
                          const char dos[kDosNameBytes]) {
  if (Usable(directory) == nullptr)
    return AliasResult::kRemembered;
  AliasTable& t = *directory.table;
  uint32_t hostSlot = 0, dosSlot = 0, directorySlot = 0;
  if (ByDos(directory, dos, &dosSlot) != nullptr || ByHost(directory, host, &hostSlot) != nullptr)
    return AliasResult::kTaken;
  if (t.records >= kAliasRecords || host.size() > kAliasNameBytes - t.nameBytes)
    return AliasResult::kFull;
  if (2 * (t.records + 1) > Mask(t) + 1) {
    Rebuild(t, (t.bits == 0 ? kFirstBits : t.bits) + 1);
    ByDos(directory, dos, &dosSlot);
    ByHost(directory, host, &hostSlot);
  }
  bool known = FirstOf(directory, &directorySlot) != nullptr;
  // The record and its name are written before the count takes them in, and
  // the indexes are changed under the rebuilding mark: a program that dies
  // half way leaves an unused record, or indexes the next use rebuilds.
  AliasRecord& r = t.record[t.records];
  r.device = directory.device;
  r.inode = directory.inode;
  r.hostOffset = t.nameBytes;
  r.hostLength = static_cast<uint8_t>(host.size());
  memcpy(r.dos, dos, kDosNameBytes);
  memcpy(t.names + t.nameBytes, host.data(), host.size());
  t.nameBytes += static_cast<uint32_t>(host.size());
  t.rebuilding = 1;
  uint32_t number = ++t.records;
  t.byHost[hostSlot] = {number, static_cast<uint32_t>(HostHash(directory, host) >> 32)};
  t.byDos[dosSlot] = {number, static_cast<uint32_t>(DosHash(directory, dos) >> 32)};
  if (!known)
    t.byDirectory[directorySlot] = {number, static_cast<uint32_t>(DirectoryHash(directory) >> 32)};
  t.rebuilding = 0;
  return AliasResult::kRemembered;
}

bool AliasRememberNew(const AliasDirectory& directory, const DosNamedEntry* entries, size_t count,
                      const char* names) {
  if (Usable(directory) == nullptr)
    return true;
  AliasTable& t = *directory.table;
  auto wanted = [&](const DosNamedEntry& e) {
    return !e.remembered && LooksLikeAlias(DosNameOf(e));
  };
  size_t records = 0, nameBytes = 0;
  for (size_t i = 0; i < count; ++i) {
    if (wanted(entries[i])) {
      ++records;
      nameBytes += entries[i].hostLength;
    }
  }
  if (records > kAliasRecords - t.records || nameBytes > kAliasNameBytes - t.nameBytes)
    return false;
  uint32_t bits = t.bits == 0 ? kFirstBits : t.bits;
  while (2 * (t.records + records) > (size_t{1} << bits))
    ++bits;
  if (bits != (t.bits == 0 ? kFirstBits : t.bits))
    Rebuild(t, bits);
  Populate(&t.record[t.records], records * sizeof(AliasRecord));
  Populate(t.names + t.nameBytes, nameBytes);
  // Many names touch every page of the indexes.
  if (records * 64 > size_t{Mask(t)} + 1) {
    Populate(t.byHost, (size_t{Mask(t)} + 1) * sizeof(Slot));
    Populate(t.byDos, (size_t{Mask(t)} + 1) * sizeof(Slot));
  }
  // Records first, then the indexes; the slots of names a little ahead are
  // fetched early, since each lies somewhere in a large index.
  // As in AliasRemember: records first, then the count, then the indexes
  // under the rebuilding mark.
  uint32_t first = t.records;
  uint32_t written = first;
  std::vector<uint64_t> hashes;
  hashes.reserve(2 * records);
  for (size_t i = 0; i < count; ++i) {
    const DosNamedEntry& e = entries[i];
    if (!wanted(e))
      continue;
    AliasRecord& r = t.record[written++];
    r.device = directory.device;
    r.inode = directory.inode;
    r.hostOffset = t.nameBytes;
    r.hostLength = e.hostLength;
    memcpy(r.dos, e.dos, kDosNameBytes);
    memcpy(t.names + t.nameBytes, names + e.hostOffset, e.hostLength);
    t.nameBytes += e.hostLength;
    hashes.push_back(HostHash(directory, {names + e.hostOffset, e.hostLength}));
    hashes.push_back(DosHash(directory, e.dos));
  }
  if (records == 0)
    return true;
  t.rebuilding = 1;
  t.records = written;
  constexpr size_t kAhead = 8;
  uint32_t mask = Mask(t);
  for (size_t k = 0; k < records; ++k) {
    if (k + kAhead < records) {
      __builtin_prefetch(&t.byHost[hashes[2 * (k + kAhead)] & mask], 1);
      __builtin_prefetch(&t.byDos[hashes[2 * (k + kAhead) + 1] & mask], 1);
    }
    uint32_t number = first + 1 + static_cast<uint32_t>(k);
    Place(t.byHost, mask, hashes[2 * k], number);
    Place(t.byDos, mask, hashes[2 * k + 1], number);
  }
  uint32_t directorySlot = 0;
  FirstOf(directory, &directorySlot);
  t.byDirectory[directorySlot] = {first + 1, static_cast<uint32_t>(DirectoryHash(directory) >> 32)};
  t.rebuilding = 0;
  return true;
}

bool AliasDirectoryKnown(const AliasDirectory& directory) {
  uint32_t free = 0;
  return Usable(directory) != nullptr && FirstOf(directory, &free) != nullptr;
}

bool LooksLikeAlias(std::string_view dosName) {
  std::string_view base = dosName.substr(0, dosName.find('.'));
  size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == base.size())
    return false;
  for (char c : base.substr(tilde + 1))
    if (c < '0' || c > '9')
      return false;
  return true;
}
